// SPDX-License-Identifier: Apache-2.0
// The internal version of every API record: the form in which objects are held inside the
// system. It mirrors v1beta1 record for record; the entries are in types.def, the list shared
// with v1beta1 in common_types.def. The descriptions are compiled once, in types.cc;
// `os << record` writes a record's YAML form.
#pragma once

#include "zefra/base/reflect/record.h"
#include "zefra/base/yaml/stream.h"
#include "zefra/pkg/util/time.h"
#include "zefra/pkg/util/util.h"

namespace zefra::api {

using namespace reflect::prelude;

#define ZEFRA_RECORDS "zefra/pkg/api/types.def"
#include "zefra/base/reflect/declare_records.h"

}  // namespace zefra::api
