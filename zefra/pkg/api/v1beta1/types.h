// SPDX-License-Identifier: Apache-2.0
// The records and kinds of the external API version "v1beta1". The entries are in types.def; the
// records it shares with the internal version are in pkg/api/common_types.def. The descriptions
// are compiled once, in types.cc; `os << record` writes a record's YAML form.
#pragma once

#include "zefra/base/reflect/record.h"
#include "zefra/base/yaml/stream.h"
#include "zefra/pkg/util/time.h"
#include "zefra/pkg/util/util.h"

namespace zefra::api::v1beta1 {

using namespace reflect::prelude;

#define ZEFRA_RECORDS "zefra/pkg/api/v1beta1/types.def"
#include "zefra/base/reflect/declare_records.h"

}  // namespace zefra::api::v1beta1
