// The description of the platform's plain time value (zefra::time::Time), for records that hold
// one directly, such as container start and finish times and an image's creation time. It is a
// record of package "time" with no fields of its own: the JSON hooks write and read it as RFC 3339
// text with fraction, the YAML reader reads it from such text in a string scalar (any other text
// is refused as before: "cannot unmarshal !!str `...` into time.Time"), and the YAML writer,
// finding no members, writes it as "{}".
#pragma once

#include "zefra/base/reflect/describe.h"
#include "zefra/base/time/time.h"

namespace zefra::time {

// Found by argument-dependent lookup from reflect::type_of<zefra::time::Time>().
const reflect::Type& zefra_describe(reflect::TypeTag<Time>);

}  // namespace zefra::time
