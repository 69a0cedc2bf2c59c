// SPDX-License-Identifier: Apache-2.0
// The descriptions of the runtime package's records.
#include "zefra/pkg/runtime/types.h"

namespace zefra::runtime {

// The description is built on the first call and shared afterwards, so its address stays the same
// for the life of the program.
const reflect::Type& zefra_describe(reflect::TypeTag<EmbeddedObject>) {
  static const reflect::Type type = reflect::make_record<EmbeddedObject>(
      kPackage, "EmbeddedObject",
      {reflect::FieldOf<&EmbeddedObject::Object>::make("Object", "", true)});
  return type;
}

const reflect::Type& zefra_describe(reflect::TypeTag<RawExtension>) {
  static const reflect::Type type = reflect::make_record<RawExtension>(
      kPackage, "RawExtension",
      {reflect::FieldOf<&RawExtension::RawJSON>::make("RawJSON", "", false)});
  return type;
}

// Both macros must be set before the include that uses them. types.h declares its records from the
// same types.def, which keeps declarations and definitions in step.
#define ZEFRA_RECORDS "zefra/pkg/runtime/types.def"
#define ZEFRA_RECORDS_PACKAGE "runtime"
#include "zefra/base/reflect/define_records.h"

}  // namespace zefra::runtime
