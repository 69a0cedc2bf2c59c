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
ZEFRA_DECLARE_DESCRIPTION(EmbeddedObject)
#define ZEFRA_RUNTIME_EMBEDDED_OBJECT_FIELDS(FIELD, EMBED) \
  EMBED(Object, "", ::zefra::runtime::Object)
struct EmbeddedObject {
  ZEFRA_FIELDS(ZEFRA_RUNTIME_EMBEDDED_OBJECT_FIELDS)
  // Forwards to the held object.
  void IsAnAPIObject() const {
    if (Object) Object.IsAnAPIObject();
  }
};
ZEFRA_DESCRIBE(EmbeddedObject, ZEFRA_RUNTIME_EMBEDDED_OBJECT_FIELDS)

// The serialized form of a nested API object: JSON (or YAML, when read by the YAML reader) of
// the object, or "null" for none. Reads and writes itself, unchanged.
ZEFRA_DECLARE_DESCRIPTION(RawExtension)
#define ZEFRA_RUNTIME_RAW_EXTENSION_FIELDS(FIELD, EMBED) FIELD(RawJSON, "", ::zefra::reflect::Bytes)
struct RawExtension {
  ZEFRA_FIELDS(ZEFRA_RUNTIME_RAW_EXTENSION_FIELDS)

  // The stored bytes as the JSON text of the value.
  Result<std::string> MarshalJSON() const;
  // Keeps a copy of the JSON text read.
  VoidResult UnmarshalJSON(std::string_view in);
  // The empty tag and the stored bytes.
  reflect::YamlForm GetYAML() const;
  // "null" for no value, else the YAML writer's rendering of the value. Always accepts; a value
  // the writer cannot render back stops the program.
  bool SetYAML(std::string_view tag, const reflect::Dynamic& value);

  ZEFRA_RECORD_OPERATORS(RawExtension)
};
ZEFRA_DESCRIBE(RawExtension, ZEFRA_RUNTIME_RAW_EXTENSION_FIELDS)

// UnmarshalJSON on a possibly null target: fails with
// "runtime.RawExtension: UnmarshalJSON on nil pointer" for nullptr.
VoidResult UnmarshalRawExtension(RawExtension* target, std::string_view in);

// The plugin kind of a record that embeds it.
#define ZEFRA_RUNTIME_PLUGIN_BASE_FIELDS(FIELD, EMBED) \
  FIELD(Kind, "json:\"kind,omitempty\" yaml:\"kind,omitempty\"", std::string)
ZEFRA_RECORD(PluginBase, ZEFRA_RUNTIME_PLUGIN_BASE_FIELDS)

// Nothing but a plugin kind: the source that writes a plugin kind into another object.
#define ZEFRA_RUNTIME_EMPTY_PLUGIN_FIELDS(FIELD, EMBED) \
  EMBED(PluginBase, "json:\",inline\" yaml:\",inline\"", ::zefra::runtime::PluginBase)
ZEFRA_RECORD(emptyPlugin, ZEFRA_RUNTIME_EMPTY_PLUGIN_FIELDS)

}  // namespace zefra::runtime
