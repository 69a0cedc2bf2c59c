#include "zefra/base/flag/value.h"

#include "zefra/base/strconv/strconv.h"

namespace zefra::flag {

VoidResult BoolValue::set(std::string_view text) {
  auto parsed = strconv::parse_bool(text);
  if (!parsed) return std::move(parsed).error();
  value_ = *parsed;
  return {};
}

VoidResult StringValue::set(std::string_view text) {
  value_ = std::string(text);
  return {};
}

VoidResult IntValue::set(std::string_view text) {
  auto parsed = strconv::parse_int(text);
  if (!parsed) return std::move(parsed).error();
  value_ = *parsed;
  return {};
}

VoidResult DurationValue::set(std::string_view text) {
  auto parsed = time::parse_duration(text);
  if (!parsed) return std::move(parsed).error();
  value_ = *parsed;
  return {};
}

}  // namespace zefra::flag
