// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/api/v1beta1/conversion.h"

#include <string>

#include "zefra/base/strconv/strconv.h"
#include "zefra/pkg/api/types.h"
#include "zefra/pkg/api/v1beta1/types.h"

namespace zefra::api::v1beta1 {

using conversion::Func;
using conversion::Scope;

std::vector<conversion::ConversionFunc> ConversionFuncs() {
  return {
      Func([](const api::TypeMeta* in, TypeMeta* out, Scope&) -> VoidResult {
        out->APIVersion = in->APIVersion;
        out->Kind = in->Kind;
        out->Namespace = in->Namespace;
        out->ID = in->Name;
        out->UID = in->UID;
        out->CreationTimestamp = in->CreationTimestamp;
        out->SelfLink = in->SelfLink;
        out->Annotations = in->Annotations;
        if (!in->ResourceVersion.empty()) {
          ZEFRA_ASSIGN_OR_RETURN(auto version, strconv::parse_uint(in->ResourceVersion));
          out->ResourceVersion = version;
        }
        return {};
      }),
      Func([](const TypeMeta* in, api::TypeMeta* out, Scope&) -> VoidResult {
        out->APIVersion = in->APIVersion;
        out->Kind = in->Kind;
        out->Namespace = in->Namespace;
        out->Name = in->ID;
        out->UID = in->UID;
        out->CreationTimestamp = in->CreationTimestamp;
        out->SelfLink = in->SelfLink;
        out->Annotations = in->Annotations;
        if (in->ResourceVersion != 0) out->ResourceVersion = std::to_string(in->ResourceVersion);
        return {};
      }),
      Func([](const api::EnvVar* in, EnvVar* out, Scope&) -> VoidResult {
        out->Value = in->Value;
        out->Key = in->Name;
        out->Name = in->Name;
        return {};
      }),
      Func([](const EnvVar* in, api::EnvVar* out, Scope&) -> VoidResult {
        out->Value = in->Value;
        out->Name = !in->Name.empty() ? in->Name : in->Key;
        return {};
      }),
      Func([](const api::VolumeMount* in, VolumeMount* out, Scope&) -> VoidResult {
        out->Name = in->Name;
        out->ReadOnly = in->ReadOnly;
        out->MountPath = in->MountPath;
        out->Path = in->MountPath;
        out->MountType = "";
        return {};
      }),
      Func([](const VolumeMount* in, api::VolumeMount* out, Scope&) -> VoidResult {
        out->Name = in->Name;
        out->ReadOnly = in->ReadOnly;
        out->MountPath = !in->MountPath.empty() ? in->MountPath : in->Path;
        return {};
      }),
      Func([](const api::MinionList* in, MinionList* out, Scope& s) -> VoidResult {
        ZEFRA_TRY(s.Convert(&in->TypeMeta, &out->TypeMeta, 0));
        ZEFRA_TRY(s.Convert(&in->Items, &out->Items, 0));
        out->Minions = out->Items;
        return {};
      }),
      Func([](const MinionList* in, api::MinionList* out, Scope& s) -> VoidResult {
        ZEFRA_TRY(s.Convert(&in->TypeMeta, &out->TypeMeta, 0));
        // Items win when both carry nodes.
        if (in->Items && !in->Items->empty()) return s.Convert(&in->Items, &out->Items, 0);
        return s.Convert(&in->Minions, &out->Items, 0);
      }),
  };
}

}  // namespace zefra::api::v1beta1
