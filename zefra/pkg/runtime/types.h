// SPDX-License-Identifier: Apache-2.0
// Holders for an API object nested inside another: EmbeddedObject in memory, RawExtension in
// serialized form; PluginBase, the plugin kind a record may embed.
#pragma once

#include <string>
#include <string_view>

#include "zefra/base/reflect/dynamic.h"
#include "zefra/base/reflect/record.h"
#include "zefra/pkg/runtime/interfaces.h"

namespace zefra::runtime {

inline constexpr std::string_view kPackage = "runtime";

// Object is described as a polymorphic holder ("interface"): converted and compared as a whole.
inline const reflect::Type& zefra_describe(reflect::TypeTag<Object>) {
  static const reflect::Type type = [] {
    reflect::Type t;
    reflect::detail::set_common_ops<Object>(t);
    t.kind = reflect::Kind::Interface;
    t.package = kPackage;
    t.name = "Object";
    t.display = "runtime.Object";
    return t;
  }();
  return type;
}

// An API object held in memory inside another object; possibly none.
struct EmbeddedObject {
  runtime::Object Object;  // described as an embedded field
  // Forwards to the held object.
  void IsAnAPIObject() const {
    if (Object) Object.IsAnAPIObject();
  }
};
const reflect::Type& zefra_describe(reflect::TypeTag<EmbeddedObject>);

// The serialized form of a nested API object: JSON (or YAML, when read by the YAML reader) of
// the object, or "null" for none. Reads and writes itself, unchanged.
struct RawExtension {
  reflect::Bytes RawJSON;

  // The stored bytes as the JSON text of the value.
  Result<std::string> MarshalJSON() const;
  // Keeps a copy of the JSON text read.
  VoidResult UnmarshalJSON(std::string_view in);
  // The empty tag and the stored bytes.
  reflect::YamlForm GetYAML() const;
  // "null" for no value, else the YAML writer's rendering of the value. Always accepts; a value
  // the writer cannot render back stops the program.
  bool SetYAML(std::string_view tag, const reflect::Dynamic& value);

  friend bool operator==(const RawExtension& a, const RawExtension& b) {
    return reflect::deep_equal(a, b);
  }
  friend void PrintTo(const RawExtension& v, std::ostream* os) { *os << reflect::go_syntax(v); }
};
const reflect::Type& zefra_describe(reflect::TypeTag<RawExtension>);

// UnmarshalJSON on a possibly null target: fails with
// "runtime.RawExtension: UnmarshalJSON on nil pointer" for nullptr.
VoidResult UnmarshalRawExtension(RawExtension* target, std::string_view in);

// PluginBase, the plugin kind of a record that embeds it, and emptyPlugin, nothing but a plugin
// kind: the source that writes a plugin kind into another object.
#define ZEFRA_RECORDS "zefra/pkg/runtime/types.def"
#include "zefra/base/reflect/declare_records.h"

}  // namespace zefra::runtime
