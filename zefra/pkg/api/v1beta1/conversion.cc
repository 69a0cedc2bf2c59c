// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/api/v1beta1/conversion.h"

#include <string>

#include "zefra/base/strconv/internal/strconv.h"
#include "zefra/pkg/api/types.h"
#include "zefra/pkg/api/v1beta1/types.h"

namespace zefra::api::v1beta1 {

using conversion::conversion_func;
using conversion::Scope;

// Supplies the conversions, in both directions, for the records whose internal and v1beta1 forms
// differ in field names or shape: TypeMeta, EnvVar, VolumeMount and MinionList. Going out, a value
// that v1beta1 holds under two names is written to both; coming in, one name is preferred and the
// other is the fallback. The list conversions hand their parts back to the scope, so they rely on
// the TypeMeta pair being registered with it.
std::vector<conversion::ConversionFunc> ConversionFuncs() {
  return {
      conversion_func([](const api::TypeMeta* in, TypeMeta* out, Scope&) -> VoidResult {
        out->APIVersion = in->APIVersion;
        out->Kind = in->Kind;
        out->Namespace = in->Namespace;
        out->ID = in->Name;
        out->UID = in->UID;
        out->CreationTimestamp = in->CreationTimestamp;
        out->SelfLink = in->SelfLink;
        out->Annotations = in->Annotations;
        // An empty version leaves the target's number untouched. "42" becomes 42, and a text that
        // is no unsigned number fails the conversion after the fields above have been copied.
        if (!in->ResourceVersion.empty()) {
          ZEFRA_ASSIGN_OR_RETURN(auto version, strconv::parse_uint(in->ResourceVersion));
          out->ResourceVersion = version;
        }
        return {};
      }),
      conversion_func([](const TypeMeta* in, api::TypeMeta* out, Scope&) -> VoidResult {
        out->APIVersion = in->APIVersion;
        out->Kind = in->Kind;
        out->Namespace = in->Namespace;
        out->Name = in->ID;
        out->UID = in->UID;
        out->CreationTimestamp = in->CreationTimestamp;
        out->SelfLink = in->SelfLink;
        out->Annotations = in->Annotations;
        // Zero stands for no version, so it stays empty. An internal "0" therefore comes back as
        // an empty text after a round trip.
        if (in->ResourceVersion != 0) out->ResourceVersion = std::to_string(in->ResourceVersion);
        return {};
      }),
      conversion_func([](const api::EnvVar* in, EnvVar* out, Scope&) -> VoidResult {
        out->Value = in->Value;
        // Key and Name both carry the name, so a v1beta1 reader of either field finds it.
        out->Key = in->Name;
        out->Name = in->Name;
        return {};
      }),
      conversion_func([](const EnvVar* in, api::EnvVar* out, Scope&) -> VoidResult {
        out->Value = in->Value;
        // Name wins when both are set: Name "A" with Key "B" gives "A", and an empty Name gives
        // "B".
        out->Name = !in->Name.empty() ? in->Name : in->Key;
        return {};
      }),
      conversion_func([](const api::VolumeMount* in, VolumeMount* out, Scope&) -> VoidResult {
        out->Name = in->Name;
        out->ReadOnly = in->ReadOnly;
        out->MountPath = in->MountPath;
        out->Path = in->MountPath;
        // Clears whatever the target held, as nothing from the internal mount is carried over to
        // this field.
        out->MountType = "";
        return {};
      }),
      conversion_func([](const VolumeMount* in, api::VolumeMount* out, Scope&) -> VoidResult {
        out->Name = in->Name;
        out->ReadOnly = in->ReadOnly;
        // Path is used only when MountPath is empty, and MountType is not read.
        out->MountPath = !in->MountPath.empty() ? in->MountPath : in->Path;
        return {};
      }),
      conversion_func([](const api::MinionList* in, MinionList* out, Scope& s) -> VoidResult {
        ZEFRA_TRY(s.Convert(&in->TypeMeta, &out->TypeMeta, 0));
        ZEFRA_TRY(s.Convert(&in->Items, &out->Items, 0));
        // Copied after Items has been converted, so both lists hold the same nodes.
        out->Minions = out->Items;
        return {};
      }),
      conversion_func([](const MinionList* in, api::MinionList* out, Scope& s) -> VoidResult {
        ZEFRA_TRY(s.Convert(&in->TypeMeta, &out->TypeMeta, 0));
        // Items win when both carry nodes.
        if (in->Items && !in->Items->empty()) return s.Convert(&in->Items, &out->Items, 0);
        // Reached when Items is absent or present but empty, so an empty Items does not hide nodes
        // given in Minions.
        return s.Convert(&in->Minions, &out->Items, 0);
      }),
  };
}

}  // namespace zefra::api::v1beta1
