// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/conversion/scheme.h"

#include "zefra/pkg/conversion/panic.h"

namespace zefra::conversion {

using reflect::Any;
using reflect::Kind;
using reflect::Type;

// Keeps the tables that tie versions and kind names to record types, and answers creation, lookup
// and conversion requests from them. Registration goes through add_known_type, which updates four
// maps together and then invalidates the converter. Conversion looks up both objects' versions,
// packs them into a Meta and hands the work to the converter. The converter calls back into
// nameFunc through the captured `this`, so the scheme must stay at one address while its converter
// is in use.
Scheme::Scheme() : MetaFactory(std::make_shared<SimpleMetaFactory>(DefaultMetaFactory())) {
  converter.set_name_func([this](const Type& type) { return nameFunc(type); });
}

// The view points into the stored kind strings or the type itself, so registering another kind for
// the same type can invalidate it.
std::string_view Scheme::nameFunc(const Type& type) const {
  auto it = typeToKind.find(&type);
  if (it != typeToKind.end() && !it->second.empty()) return it->second.front();
  return type.name;
}

void Scheme::Log(DebugLogger* logger) { converter.Debug = logger; }

void Scheme::AddKnownTypes(std::string_view version, const std::vector<Any>& types) {
  // Creates the version even when `types` is empty and leaves an existing version's kinds alone.
  // add_known_type dereferences its lookup of this entry without a check.
  versionMap.try_emplace(std::string(version));
  for (const Any& obj : types) {
    if (obj.empty() || obj.type()->kind != Kind::Pointer ||
        obj.type()->elem().kind != Kind::Record) {
      Panic("All types must be pointers to structs.");
    }
    add_known_type(version, obj.type()->elem().name, obj);
  }
}

void Scheme::AddKnownTypeWithName(std::string_view version, std::string_view kind, const Any& obj) {
  versionMap.try_emplace(std::string(version));
  if (obj.empty() || obj.type()->kind != Kind::Pointer || obj.type()->elem().kind != Kind::Record) {
    Panic("All types must be pointers to structs.");
  }
  add_known_type(version, kind, obj);
}

void Scheme::add_known_type(std::string_view version, std::string_view kind, const Any& obj) {
  const Type* type = &obj.type()->elem();
  // A later type under the same kind replaces the earlier one here, while typeToKind below
  // appends: a type registered as "Item" and then "Alias" holds both, and front() stays "Item".
  versionMap.find(version)->second.insert_or_assign(std::string(kind), type);
  typeToVersion.insert_or_assign(type, std::string(version));
  typeToKind[type].emplace_back(kind);
  pointer_types_.insert_or_assign(type, obj.type());
  converter.invalidate();  // the name rule may now name this type differently
}

std::map<std::string, const Type*> Scheme::KnownTypes(std::string_view version) const {
  auto it = versionMap.find(version);
  if (it == versionMap.end()) return {};
  return it->second;
}

Result<Any> Scheme::NewObject(std::string_view versionName, std::string_view typeName) const {
  auto version = versionMap.find(versionName);
  if (version == versionMap.end()) {
    return make_error("No version '" + std::string(versionName) + "'");
  }
  // The inner map has no transparent comparator, unlike the outer one, so its key must be built as
  // a string.
  auto kind = version->second.find(std::string(typeName));
  if (kind == version->second.end()) {
    return make_error("No type '" + std::string(typeName) + "' for version '" +
                      std::string(versionName) + "'");
  }
  // at() finds an entry for each type in versionMap, because add_known_type fills both maps.
  const Type& pointer = *pointer_types_.at(kind->second);
  Any obj = Any::make(pointer);
  pointer.ops.make_pointee(obj.get());
  return obj;
}

VoidResult Scheme::AddConversionFuncs(std::vector<ConversionFunc> conversionFuncs) {
  for (ConversionFunc& fn : conversionFuncs) ZEFRA_TRY(converter.Register(std::move(fn)));
  return {};
}

VoidResult Scheme::convert(const Any& in, const Any& out) const {
  std::string inVersion = "unknown";
  std::string outVersion = "unknown";
  // A failed lookup is not an error here; the version simply stays "unknown".
  if (auto vk = ObjectVersionAndKind(in)) inVersion = std::move(vk->version);
  if (auto vk = ObjectVersionAndKind(out)) outVersion = std::move(vk->version);
  Meta meta = generateConvertMeta(inVersion, outVersion);
  return converter.Convert(in, out, 0, &meta);
}

Result<VersionKind> Scheme::ObjectVersionAndKind(const Any& obj) const {
  // EnforcePtr yields the pointee, so its type is the record type that keys both maps.
  ZEFRA_ASSIGN_OR_RETURN(auto v, EnforcePtr(obj));
  const Type* type = v.type();
  auto version = typeToVersion.find(type);
  auto kinds = typeToKind.find(type);
  if (version == typeToVersion.end() || kinds == typeToKind.end() || kinds->second.empty()) {
    return make_error("Unregistered type: " + type->display);
  }
  return VersionKind{version->second, kinds->second.front()};
}

Result<VersionKind> Scheme::DataVersionAndKind(std::string_view data) const {
  return MetaFactory->Interpret(data);
}

Result<VersionKind> Scheme::DataVersionAndKind(const yaml::Document& data) const {
  return MetaFactory->InterpretDocument(data);
}

VoidResult Scheme::SetVersionAndKind(std::string_view version, std::string_view kind,
                                     const Any& obj) const {
  return MetaFactory->Update(version, kind, obj);
}

Result<Any> Scheme::maybeCopy(const Any& obj) const {
  // A pointer is passed on without copying the record, so the result still refers to the caller's
  // object.
  if (obj.empty() || obj.type()->kind == Kind::Pointer) return obj;
  const Type& type = *obj.type();
  auto pointer = pointer_types_.find(&type);
  if (pointer == pointer_types_.end()) {
    return make_error("type " + type.display +
                      " is not registered and it will be impossible to Decode it, therefore "
                      "Encode will refuse to encode it.");
  }
  Any copy = Any::make(*pointer->second);
  // make_pointee returns the new record's address, which assign then fills from the value.
  type.ops.assign(pointer->second->ops.make_pointee(copy.get()), obj.get());
  return copy;
}

}  // namespace zefra::conversion
