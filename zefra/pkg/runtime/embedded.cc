// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/runtime/embedded.h"

#include "zefra/base/yaml/reader.h"

#include "zefra/pkg/runtime/scheme.h"
#include "zefra/pkg/runtime/types.h"

namespace zefra::runtime {
namespace {

using conversion::Scope;

// Field matching that writes a plugin kind into whatever record embeds a PluginBase and leaves
// every other record alone.
constexpr conversion::FieldMatchingFlags kPluginFlags =
    conversion::WalkSourceFields | conversion::SkipMissingFields | conversion::SkipTypeNameCheck;

struct Versions {
  std::string in;
  std::string out;
};
// The versions of the conversion in progress.
Versions fromScope(const Scope& s) {
  if (s.Meta() == nullptr) return {};
  return {s.Meta()->SrcVersion, s.Meta()->DestVersion};
}

VoidResult set_plugin_kind(Scope& s, std::string kind, const Object& obj) {
  emptyPlugin plugin;
  plugin.PluginBase.Kind = std::move(kind);
  return s.Convert(conversion::ptr_to(plugin), obj.any(), kPluginFlags);
}

}  // namespace

conversion::ConversionFunc embeddedObjectToRawExtension(const Scheme& scheme) {
  return conversion::conversion_func(
      [&scheme](const EmbeddedObject* in, RawExtension* out, Scope& s) -> VoidResult {
        if (!in->Object) {
          out->RawJSON = "null";
          return {};
        }
        std::string outVersion = fromScope(s).out;
        ZEFRA_ASSIGN_OR_RETURN(auto versionKind, scheme.ObjectVersionAndKind(in->Object));
        const std::string& kind = versionKind.kind;
        ZEFRA_ASSIGN_OR_RETURN(auto outObj, scheme.New(outVersion, kind));
        ZEFRA_TRY(s.Convert(in->Object.any(), outObj.any(), 0));
        ZEFRA_TRY(set_plugin_kind(s, kind, outObj));
        ZEFRA_ASSIGN_OR_RETURN(auto data, scheme.EncodeToVersion(outObj, outVersion));
        out->RawJSON = std::move(data);
        return {};
      });
}

conversion::ConversionFunc rawExtensionToEmbeddedObject(const Scheme& scheme) {
  return conversion::conversion_func(
      [&scheme](const RawExtension* in, EmbeddedObject* out, Scope& s) -> VoidResult {
        if (in->RawJSON == "null") {
          out->Object = Object();
          return {};
        }
        Versions versions = fromScope(s);
        // The data is tokenized once for both reads: its kind, then the object.
        const yaml::Document document(in->RawJSON);
        ZEFRA_ASSIGN_OR_RETURN(auto dataVersionKind, scheme.raw().DataVersionAndKind(document));
        const std::string& kind = dataVersionKind.kind;
        ZEFRA_ASSIGN_OR_RETURN(auto inObj, scheme.New(versions.in, kind));
        ZEFRA_TRY(scheme.raw().DecodeInto(document, inObj.any()));
        ZEFRA_ASSIGN_OR_RETURN(auto outObj, scheme.New(versions.out, kind));
        ZEFRA_TRY(scheme.Convert(inObj, outObj));
        // Objects in memory carry no kind, a plugin kind included.
        ZEFRA_TRY(set_plugin_kind(s, "", outObj));
        out->Object = std::move(outObj);
        return {};
      });
}

}  // namespace zefra::runtime
