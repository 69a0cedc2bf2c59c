// SPDX-License-Identifier: Apache-2.0
// The internal records as their entries file lists them, and the internal kinds in the order
// they are registered.
#pragma once

#include "zefra/pkg/api/internal/kind_list.h"
#include "zefra/pkg/api/types.h"

namespace zefra::api {

#define ZEFRA_RECORDS "zefra/pkg/api/types.def"
#define ZEFRA_ENTRIES Entries
#include "zefra/pkg/api/internal/expand_entries.h"

using Kinds = KindsOf<Entries>;

}  // namespace zefra::api
