// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/api/conversion.h"

#include "zefra/pkg/api/types.h"

namespace zefra::api {

using conversion::conversion_func;
using conversion::Scope;

// Builds the table of converters that copy manifest fields to and from bound pods. The list and
// pod converters pass their inner value back to the scope, so they depend on the matching element
// converter being registered as well, and an error there ends the outer conversion at once. Fields
// that a converter does not name are not assigned by it.
std::vector<conversion::ConversionFunc> ConversionFuncs() {
  return {
      conversion_func([](const ContainerManifest* in, BoundPod* out, Scope&) -> VoidResult {
        out->Spec.Containers = in->Containers;
        out->Spec.Volumes = in->Volumes;
        out->Spec.RestartPolicy = in->RestartPolicy;
        out->TypeMeta.Name = in->ID;
        out->TypeMeta.UID = in->UUID;
        return {};
      }),
      conversion_func([](const BoundPod* in, ContainerManifest* out, Scope&) -> VoidResult {
        out->Containers = in->Spec.Containers;
        out->Volumes = in->Spec.Volumes;
        out->RestartPolicy = in->Spec.RestartPolicy;
        // The incoming version is not stored in a bound pod, so a "v1beta1" manifest comes back
        // from a round trip as "v1beta2".
        out->Version = "v1beta2";
        out->ID = in->TypeMeta.Name;
        out->UUID = in->TypeMeta.UID;
        return {};
      }),
      conversion_func([](const ContainerManifestList* in, BoundPods* out, Scope& s) -> VoidResult {
        ZEFRA_TRY(s.Convert(&in->Items, &out->Items, 0));
        if (out->Items) {
          // Each pod gets the list's version; the BoundPods record's own field is not set.
          for (BoundPod& pod : *out->Items)
            pod.TypeMeta.ResourceVersion = in->TypeMeta.ResourceVersion;
        }
        return {};
      }),
      conversion_func([](const BoundPods* in, ContainerManifestList* out, Scope& s) -> VoidResult {
        ZEFRA_TRY(s.Convert(&in->Items, &out->Items, 0));
        out->TypeMeta.ResourceVersion = in->TypeMeta.ResourceVersion;
        return {};
      }),
      conversion_func([](const Pod* in, BoundPod* out, Scope& s) -> VoidResult {
        // Must come first: it sets Name and UID from the manifest, which the lines below then
        // overwrite.
        ZEFRA_TRY(s.Convert(&in->DesiredState.Manifest, out, 0));
        // The pod's own identity replaces the manifest's.
        out->TypeMeta.UID = in->TypeMeta.UID;
        out->TypeMeta.Name = in->TypeMeta.Name;
        out->TypeMeta.Namespace = in->TypeMeta.Namespace;
        out->TypeMeta.CreationTimestamp = in->TypeMeta.CreationTimestamp;
        return {};
      }),
  };
}

}  // namespace zefra::api
