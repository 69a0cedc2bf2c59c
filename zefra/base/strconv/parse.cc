// SPDX-License-Identifier: Apache-2.0
#include <cstdint>
#include <limits>
#include <string>

#include "zefra/base/strconv/internal/strconv.h"

namespace zefra::strconv {
namespace {

// Parses whole texts as integers or booleans and builds the error messages for those that do not
// fit. Both integer parsers hand their digits to read_digits and turn its outcome into a value or
// an error; parse_int first takes off the sign and afterwards checks the signed limits. Errors
// quote the text as the caller passed it, sign included.
Error syntax_error(std::string_view function, std::string_view text) {
  return make_error("strconv." + std::string(function) + ": parsing " + quote(text) +
                    ": invalid syntax");
}

Error range_error(std::string_view function, std::string_view text) {
  return make_error("strconv." + std::string(function) + ": parsing " + quote(text) +
                    ": value out of range");
}

enum class DigitsOutcome { kOk, kSyntax, kRange };

// Reads base-10 digits left to right; the first fault found decides the outcome, so an overflow
// is reported even when a bad character follows it.
DigitsOutcome read_digits(std::string_view digits, std::uint64_t& value) {
  // Makes an empty text, and a sign with nothing after it, a syntax error.
  if (digits.empty()) return DigitsOutcome::kSyntax;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return DigitsOutcome::kSyntax;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, because unsigned arithmetic would wrap silently. With value
    // 1844674407370955161 a next digit of 5 just reaches the maximum, while 6 lowers the bound to
    // 1844674407370955160 and is out of range.
    if (value > (kMax - digit) / 10) return DigitsOutcome::kRange;
    value = value * 10 + digit;
  }
  return DigitsOutcome::kOk;
}

}  // namespace

// A sign is a syntax error here, even "+".
Result<std::uint64_t> parse_uint(std::string_view text) {
  std::uint64_t value = 0;
  switch (read_digits(text, value)) {
    case DigitsOutcome::kOk:
      return value;
    case DigitsOutcome::kSyntax:
      return syntax_error("ParseUint", text);
    case DigitsOutcome::kRange:
      return range_error("ParseUint", text);
  }
  return syntax_error("ParseUint", text);
}

Result<std::int64_t> parse_int(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    // Only one sign is removed, so "+-5" fails on the second.
    digits.remove_prefix(1);
  }
  std::uint64_t magnitude = 0;
  switch (read_digits(digits, magnitude)) {
    case DigitsOutcome::kOk:
      break;
    case DigitsOutcome::kSyntax:
      return syntax_error("ParseInt", text);
    case DigitsOutcome::kRange:
      return range_error("ParseInt", text);
  }
  constexpr auto kMaxPositive =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (!negative) {
    if (magnitude > kMaxPositive) return range_error("ParseInt", text);
    return static_cast<std::int64_t>(magnitude);
  }
  // The negative side reaches one further: magnitude 9223372036854775808 is accepted with a minus
  // sign and refused without one.
  if (magnitude > kMaxPositive + 1) return range_error("ParseInt", text);
  // Negate in unsigned arithmetic so that the minimum value does not overflow.
  return static_cast<std::int64_t>(0 - magnitude);
}

// Matches whole spellings only: mixed case such as "tRUE" or surrounding spaces give a syntax
// error.
Result<bool> parse_bool(std::string_view text) {
  if (text == "1" || text == "t" || text == "T" || text == "TRUE" || text == "true" ||
      text == "True") {
    return true;
  }
  if (text == "0" || text == "f" || text == "F" || text == "FALSE" || text == "false" ||
      text == "False") {
    return false;
  }
  return syntax_error("ParseBool", text);
}

}  // namespace zefra::strconv
