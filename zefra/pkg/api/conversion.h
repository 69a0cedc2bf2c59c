// SPDX-License-Identifier: Apache-2.0
// Conversion functions between the internal records themselves: a manifest, a pod and their
// lists become bound pods and back.
#pragma once

#include <vector>

#include "zefra/pkg/conversion/converter.h"

namespace zefra::api {

// In registration order: ContainerManifest to BoundPod, BoundPod to ContainerManifest,
// ContainerManifestList to BoundPods, BoundPods to ContainerManifestList, Pod to BoundPod.
std::vector<conversion::ConversionFunc> ConversionFuncs();

}  // namespace zefra::api
