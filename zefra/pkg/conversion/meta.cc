// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/conversion/meta.h"

#include "zefra/base/reflect/record.h"
#include "zefra/base/reflect/values.h"
#include "zefra/base/yaml/reader.h"

namespace zefra::conversion {
namespace {

// The records are expanded here, ahead of read_envelope, because that function creates an
// `envelope` by value and so needs the complete type.
#define ZEFRA_RECORDS "zefra/pkg/conversion/internal/envelope.def"
#include "zefra/base/reflect/declare_records.h"
#define ZEFRA_RECORDS "zefra/pkg/conversion/internal/envelope.def"
#define ZEFRA_RECORDS_PACKAGE "conversion"
#include "zefra/base/reflect/define_records.h"

// Sets a string field found by name; `found` tells whether the record has it.
Result<bool> set_string_field(const reflect::Type& record, void* value, std::string_view name,
                              std::string_view text) {
  // A missing field is reported as false, not as an error, so UpdateVersionAndKind can insist on
  // the kind and let the version be absent.
  auto path = reflect::find_field(record, name);
  if (!path) return false;
  const reflect::Type& type = path->field->type();
  // Checked before ops.text is used to write the text. A field that exists with another kind is an
  // error even where its absence would be accepted.
  if (type.kind != reflect::Kind::String) {
    return make_error("couldn't set " + std::string(name) + " field in " +
                      reflect::go_syntax(record, value) + ": it holds a " + type.display +
                      ", not a string");
  }
  *type.ops.text(reflect::locate_field(record, value, *path, true)) = std::string(text);
  return true;
}

// Reads the envelope keys from `data`, a text or a prepared document.
template <class Data>
Result<VersionKind> read_envelope(const Data& data) {
  envelope e;
  if (auto read = yaml::unmarshal(data, e); !read) {
    return make_error("couldn't get version/kind: " + read.error().message);
  }
  return VersionKind{std::move(e.APIVersion), std::move(e.Kind)};
}

}  // namespace

SimpleMetaFactory DefaultMetaFactory() { return SimpleMetaFactory("APIVersion", "Kind", {}); }

// Lets a factory that overrides only Interpret work with Scheme::decode, at the price of reading
// the text a second time.
Result<VersionKind> MetaFactory::InterpretDocument(const yaml::Document& data) const {
  return Interpret(data.text());
}

Result<VersionKind> SimpleMetaFactory::Interpret(std::string_view data) const {
  return read_envelope(data);
}

Result<VersionKind> SimpleMetaFactory::InterpretDocument(const yaml::Document& data) const {
  return read_envelope(data);
}

VoidResult SimpleMetaFactory::Update(std::string_view version, std::string_view kind,
                                     const reflect::Any& obj) const {
  return UpdateVersionAndKind(BaseFields, VersionField, version, KindField, kind, obj);
}

Result<reflect::Any> EnforcePtr(const reflect::Any& obj) {
  // Must come first, since the next line dereferences the type.
  if (obj.empty()) return make_error("expected pointer, but got nil");
  const reflect::Type& type = *obj.type();
  if (type.kind != reflect::Kind::Pointer) {
    return make_error("expected pointer, but got " + std::string(type.name));
  }
  void* pointee = type.ops.deref(obj.get());
  if (pointee == nullptr) {
    return make_error("expected non-nil pointer, but got " + reflect::go_syntax(type, obj.get()));
  }
  // The shared_ptr aliasing constructor points at the pointee but shares the reference count of
  // obj's storage. The result therefore keeps alive the storage holding the pointer, and stays
  // valid only while that pointer still leads to the same pointee.
  return reflect::Any(type.elem(), std::shared_ptr<void>(obj.storage(), pointee));
}

VoidResult UpdateVersionAndKind(const std::vector<std::string>& baseFields,
                                std::string_view versionField, std::string_view version,
                                std::string_view kindField, std::string_view kind,
                                const reflect::Any& obj) {
  ZEFRA_ASSIGN_OR_RETURN(auto v, EnforcePtr(obj));
  const reflect::Type* type = v.type();
  void* at = v.get();
  if (type->kind != reflect::Kind::Record) {
    return make_error("expected struct, but got " + std::string(reflect::kind_name(type->kind)) +
                      ": " + std::string(type->name) + " (" + reflect::go_syntax(*type, at) + ")");
  }
  // Each name is looked up in the record reached so far: with {"A", "B"}, B is sought inside A, or
  // in the starting record if A is not found. `at` and `type` must advance together, and the
  // location is computed while `type` still describes the outer record.
  for (const std::string& name : baseFields) {
    auto path = reflect::find_field(*type, name);
    if (!path) continue;
    at = reflect::locate_field(*type, at, *path, true);
    type = &path->field->type();
  }
  // The kind goes first, so an object without that field fails with its version untouched.
  ZEFRA_ASSIGN_OR_RETURN(auto kind_set, set_string_field(*type, at, kindField, kind));
  if (!kind_set) {
    return make_error("couldn't find " + std::string(kindField) + " field in " +
                      reflect::go_syntax(*type, at));
  }
  // Only an error is passed on; the false for a missing version field is dropped. If the version
  // field is not a string, this fails with the kind already written.
  ZEFRA_TRY(set_string_field(*type, at, versionField, version));
  return {};
}

}  // namespace zefra::conversion
