// SPDX-License-Identifier: Apache-2.0
// The one place where the descriptions of the v1beta1 records are compiled.
#include "zefra/pkg/api/v1beta1/types.h"

namespace zefra::api::v1beta1 {

#define ZEFRA_RECORDS "zefra/pkg/api/v1beta1/types.def"
#define ZEFRA_RECORDS_PACKAGE "v1beta1"
#include "zefra/base/reflect/define_records.h"

}  // namespace zefra::api::v1beta1
