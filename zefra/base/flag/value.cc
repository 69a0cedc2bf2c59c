// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/flag/value.h"

#include "zefra/base/strconv/internal/strconv.h"

namespace zefra::flag {

// Each setter turns option text into its typed value: for a bool, an integer or a duration,
// parsing comes before the assignment, so a rejected text returns early and changes nothing, while
// a string accepts whatever it is given.
VoidResult BoolValue::set(std::string_view text) {
  ZEFRA_ASSIGN_OR_RETURN(auto parsed, strconv::parse_bool(text));
  value_ = parsed;
  return {};
}

VoidResult StringValue::set(std::string_view text) {
  value_ = std::string(text);
  return {};
}

VoidResult IntValue::set(std::string_view text) {
  ZEFRA_ASSIGN_OR_RETURN(auto parsed, strconv::parse_int(text));
  value_ = parsed;
  return {};
}

VoidResult DurationValue::set(std::string_view text) {
  ZEFRA_ASSIGN_OR_RETURN(auto parsed, time::parse_duration(text));
  value_ = parsed;
  return {};
}

}  // namespace zefra::flag
