// SPDX-License-Identifier: Apache-2.0
// The YAML writer: renders any described value as one YAML document. Records write the members
// their yaml tags name, in declaration order; text is quoted only where reading it back plain
// would give something else; maps are written in natural key order; value types with their own
// YAML form (GetYAML) write that form instead. The text ends with a line feed and carries no
// document markers.
#pragma once

#include <string>

#include "zefra/base/error/error.h"
#include "zefra/base/reflect/describe.h"
#include "zefra/base/reflect/dynamic.h"

namespace zefra::yaml {

// Renders `value`, which must be a value of `type`. Errors: "YAML error: ..." for failures of
// the writer itself, and the defect texts of record types whose tags the writer cannot use
// ("Unsupported flag %q in tag %q of type %s", "Option ,inline needs a struct value field",
// "Duplicated key '<key>' in struct <type>"). Nothing is returned on failure.
Result<std::string> marshal(const reflect::Type& type, const void* value);

template <class T>
Result<std::string> marshal(const T& value) {
  return marshal(reflect::type_of<T>(), &value);
}

// Renders a self-describing value. Mapping entries are written in natural key order (numbers
// by value, text by natural_less), as the writer orders any map.
Result<std::string> marshal_dynamic(const reflect::Dynamic& value);

}  // namespace zefra::yaml
