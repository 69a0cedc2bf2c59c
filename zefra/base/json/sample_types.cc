// SPDX-License-Identifier: Apache-2.0
// The descriptions of the JSON tests' sample records.
#include "zefra/base/json/sample_types.h"

namespace jsample {

// Values that write or read themselves: records without fields, as far as descriptions go.
const zefra::reflect::Type& zefra_describe(zefra::reflect::TypeTag<Raw>) {
  static const zefra::reflect::Type type = zefra::reflect::make_record<Raw>("sample", "Raw", {});
  return type;
}
const zefra::reflect::Type& zefra_describe(zefra::reflect::TypeTag<Sink>) {
  static const zefra::reflect::Type type = zefra::reflect::make_record<Sink>("sample", "Sink", {});
  return type;
}

#define ZEFRA_RECORDS "zefra/base/json/sample_types.def"
#define ZEFRA_RECORDS_PACKAGE "sample"
#include "zefra/base/reflect/define_records.h"

}  // namespace jsample
