// SPDX-License-Identifier: Apache-2.0
// The one place where the descriptions of the internal records are compiled.
#include "zefra/pkg/api/types.h"

namespace zefra::api {

#define ZEFRA_RECORDS "zefra/pkg/api/types.def"
#define ZEFRA_RECORDS_PACKAGE "api"
#include "zefra/base/reflect/define_records.h"

}  // namespace zefra::api
