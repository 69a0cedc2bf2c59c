// SPDX-License-Identifier: Apache-2.0
// The descriptions of the two sample versions.
#include "zefra/pkg/conversion/testing_types.h"

namespace ext {
#define ZEFRA_RECORDS "zefra/pkg/conversion/testing_ext.def"
#define ZEFRA_RECORDS_PACKAGE "ext"
#include "zefra/base/reflect/define_records.h"
}  // namespace ext

namespace internal {
#define ZEFRA_RECORDS "zefra/pkg/conversion/testing_internal.def"
#define ZEFRA_RECORDS_PACKAGE "internal"
#include "zefra/base/reflect/define_records.h"
}  // namespace internal
