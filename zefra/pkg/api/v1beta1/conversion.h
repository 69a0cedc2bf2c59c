// SPDX-License-Identifier: Apache-2.0
// Conversion functions between the v1beta1 records and the internal ones where the two versions
// differ: TypeMeta, EnvVar, VolumeMount and MinionList. Every other record converts field by
// field.
#pragma once

#include <vector>

#include "zefra/pkg/conversion/converter.h"

namespace zefra::api::v1beta1 {

// In registration order: TypeMeta both ways, EnvVar both ways, VolumeMount both ways,
// MinionList both ways (internal to v1beta1 first in each pair).
std::vector<conversion::ConversionFunc> ConversionFuncs();

}  // namespace zefra::api::v1beta1
