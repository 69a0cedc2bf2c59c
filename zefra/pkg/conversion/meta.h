// SPDX-License-Identifier: Apache-2.0
// Version and kind: read from serialized data (the top-level keys "apiVersion" and "kind") and
// written into objects (two string fields of the record, possibly inside an embedded record).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "zefra/base/error/error.h"
#include "zefra/base/reflect/any.h"

namespace zefra::yaml {
class Document;
}  // namespace zefra::yaml

namespace zefra::conversion {

struct VersionKind {
  std::string version;
  std::string kind;
  bool operator==(const VersionKind&) const = default;
};

class MetaFactory {
 public:
  virtual ~MetaFactory() = default;
  // Version and kind named by serialized data.
  virtual Result<VersionKind> Interpret(std::string_view data) const = 0;
  // The same for data prepared for reading (yaml::Document), so a decoder that reads the data
  // whole afterwards tokenizes it once; by default Interpret of its text.
  virtual Result<VersionKind> InterpretDocument(const yaml::Document& data) const;
  // Writes version and kind into the record that `obj` points to.
  virtual VoidResult Update(std::string_view version, std::string_view kind,
                            const reflect::Any& obj) const = 0;
};

class SimpleMetaFactory : public MetaFactory {
 public:
  SimpleMetaFactory(std::string version_field, std::string kind_field,
                    std::vector<std::string> base_fields)
      : VersionField(std::move(version_field)),
        KindField(std::move(kind_field)),
        BaseFields(std::move(base_fields)) {}

  // Reads the keys "apiVersion" and "kind" with the YAML reader (so JSON and YAML both work);
  // the factory's own fields play no part.
  Result<VersionKind> Interpret(std::string_view data) const override;
  Result<VersionKind> InterpretDocument(const yaml::Document& data) const override;
  VoidResult Update(std::string_view version, std::string_view kind,
                    const reflect::Any& obj) const override;

  // Record fields written by Update: the version, the kind, and the path of fields leading from
  // the object's record to the record holding both.
  std::string VersionField;
  std::string KindField;
  std::vector<std::string> BaseFields;
};

// The factory of a new scheme: fields "APIVersion" and "Kind" on the record itself.
SimpleMetaFactory DefaultMetaFactory();

// Sets the field `kindField` (required) and `versionField` (when present) of the record that
// `obj` points to, after following `baseFields` (names that are not found are skipped).
VoidResult UpdateVersionAndKind(const std::vector<std::string>& baseFields,
                                std::string_view versionField, std::string_view version,
                                std::string_view kindField, std::string_view kind,
                                const reflect::Any& obj);

// The value a pointer-typed `obj` points to, as a value sharing its ownership. Fails with
// "expected pointer, but got <short type name>" for anything but a non-null pointer.
Result<reflect::Any> EnforcePtr(const reflect::Any& obj);

}  // namespace zefra::conversion
