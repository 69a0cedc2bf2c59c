// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/runtime/scheme.h"

#include "zefra/pkg/conversion/panic.h"
#include "zefra/pkg/runtime/embedded.h"

namespace zefra::runtime {

// Checks run from the outside in, since each needs the one before: an empty value has no type to
// dereference, and only a pointer's pointee is asked for its api_object mark.
Result<Object> Object::from(reflect::Any pointer) {
  if (pointer.empty()) return make_error("<nil> is not an API object");
  const reflect::Type& type = *pointer.type();
  if (type.kind != reflect::Kind::Pointer || !type.elem().api_object) {
    return make_error(type.display + " is not an API object");
  }
  return Object(std::move(pointer));
}

// The embedded-object functions just capture a reference to this scheme here; they call New and
// the encoding or decoding operations on it later, when a conversion runs.
Scheme::Scheme() {
  // Copy relies on this value: it encodes to "" and lets Decode return the internal type.
  raw_.InternalVersion = "";
  raw_.MetaFactory = std::make_shared<conversion::SimpleMetaFactory>(
      "APIVersion", "Kind", std::vector<std::string>{"TypeMeta"});
  // Registering typed functions cannot fail.
  (void)raw_.AddConversionFuncs(
      {embeddedObjectToRawExtension(*this), rawExtensionToEmbeddedObject(*this)});
}

void Scheme::AddKnownTypes(std::string_view version, const std::vector<Object>& types) {
  std::vector<reflect::Any> objects;
  objects.reserve(types.size());
  for (const Object& obj : types) objects.push_back(obj.any());
  raw_.AddKnownTypes(version, objects);
}

void Scheme::AddKnownTypeWithName(std::string_view version, std::string_view kind,
                                  const Object& obj) {
  raw_.AddKnownTypeWithName(version, kind, obj.any());
}

std::map<std::string, const reflect::Type*> Scheme::KnownTypes(std::string_view version) const {
  return raw_.KnownTypes(version);
}

Result<conversion::VersionKind> Scheme::ObjectVersionAndKind(const Object& obj) const {
  return raw_.ObjectVersionAndKind(obj.any());
}

void Scheme::Log(conversion::DebugLogger* logger) { raw_.Log(logger); }

VoidResult Scheme::AddConversionFuncs(std::vector<conversion::ConversionFunc> conversionFuncs) {
  return raw_.AddConversionFuncs(std::move(conversionFuncs));
}

VoidResult Scheme::Convert(const Object& in, const Object& out) const {
  return raw_.Convert(in.any(), out.any());
}

Result<std::string> Scheme::EncodeToVersion(const Object& obj, std::string_view destVersion) const {
  return raw_.EncodeToVersion(obj.any(), destVersion);
}

Result<std::string> Scheme::encode_read_only(const Object& obj,
                                             std::string_view destVersion) const {
  // Into another version the object is only the conversion's source, which is read, and an
  // unregistered one is refused before it is read. Into its own version the encoder writes
  // apiVersion and kind into the object it writes (and empties them after), so it writes a copy.
  auto versionKind = ObjectVersionAndKind(obj);
  // With destVersion "v1", an object registered under "v1" goes on to be copied, while one under
  // "v2" is encoded directly. A failed lookup also leaves here, so the caller gets
  // EncodeToVersion's own error.
  if (!versionKind || versionKind->version != destVersion) return EncodeToVersion(obj, destVersion);
  // The copy has the same version and kind as obj, so the later encoding writes the envelope into
  // the copy instead of obj.
  ZEFRA_ASSIGN_OR_RETURN(auto copy, New(versionKind->version, versionKind->kind));
  ZEFRA_TRY(Convert(obj, copy));
  return EncodeToVersion(copy, destVersion);
}

VoidResult Scheme::DecodeInto(std::string_view data, const Object& obj) const {
  return raw_.DecodeInto(data, obj.any());
}

// Object::from also checks the result because raw() lets callers register types that never passed
// through an Object.
Result<Object> Scheme::New(std::string_view versionName, std::string_view typeName) const {
  ZEFRA_ASSIGN_OR_RETURN(auto obj, raw_.NewObject(versionName, typeName));
  return Object::from(std::move(obj));
}

Result<Object> Scheme::Decode(std::string_view data) const {
  ZEFRA_ASSIGN_OR_RETURN(auto obj, raw_.Decode(data));
  return Object::from(std::move(obj));
}

// The result is built from text alone, so it shares no memory with obj, and whatever the encoding
// omits is lost.
Result<Object> Scheme::Copy(const Object& obj) const {
  ZEFRA_ASSIGN_OR_RETURN(auto data, EncodeToVersion(obj, ""));
  return Decode(data);
}

Object Scheme::CopyOrDie(const Object& obj) const {
  auto copy = Copy(obj);
  // Panic must not return, because the next line dereferences the result unconditionally.
  if (!copy) conversion::Panic(copy.error().message);
  return std::move(*copy);
}

}  // namespace zefra::runtime
