// SPDX-License-Identifier: Apache-2.0
// The v1beta1 records as their entries file lists them, and the v1beta1 kinds in the order they
// are registered.
#pragma once

#include "zefra/pkg/api/internal/kind_list.h"
#include "zefra/pkg/api/v1beta1/types.h"

namespace zefra::api::v1beta1 {

#define ZEFRA_RECORDS "zefra/pkg/api/v1beta1/types.def"
#define ZEFRA_ENTRIES Entries
#include "zefra/pkg/api/internal/expand_entries.h"

using Kinds = KindsOf<Entries>;

}  // namespace zefra::api::v1beta1
