// SPDX-License-Identifier: Apache-2.0
// Text forms shared across the system: the double-quoted form used wherever a message quotes a
// value, and the decimal and boolean parsers whose error texts appear verbatim in messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zefra/base/error/error.h"
#include "zefra/base/error/internal/utf8.h"

namespace zefra::strconv {

// Appends `value` as `digits` lower-case hex digits (leading zeros kept), the form of every
// \x, \u and \U escape.
inline void append_hex(std::string& out, std::uint32_t value, int digits) {
  zefra::detail::append_lower_hex(out, value, digits);
}

// The value of one hex digit of either case, or -1.
constexpr int hex_digit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of the four hex digits at `p` (those of a \u escape), or -1 when fewer than four
// lie before `end` or one of them is no hex digit.
inline long hex4(const char* p, const char* end) {
  if (end - p < 4) return -1;
  long unit = 0;
  for (int i = 0; i < 4; ++i) {
    const int d = hex_digit(static_cast<unsigned char>(p[i]));
    if (d < 0) return -1;
    unit = unit * 16 + d;
  }
  return unit;
}

// Double-quoted text with `"` and `\` escaped; \a \b \f \n \r \t \v for those controls; other
// control bytes and DEL as \xNN; printable Unicode kept as UTF-8; other code points as \uNNNN or
// \UNNNNNNNN; every byte that is not part of valid UTF-8 as \xNN. Hex digits are lower case.
std::string quote(std::string_view text);

// Whether quote() keeps the code point as it is: letters, marks, numbers, punctuation, symbols
// and the ASCII space.
bool is_print(char32_t rune);

// Base-10 integer with an optional leading "+" or "-". Errors:
//   strconv.ParseInt: parsing "<quoted text>": invalid syntax
//   strconv.ParseInt: parsing "<quoted text>": value out of range
Result<std::int64_t> parse_int(std::string_view text);

// Base-10 digits only, up to 18446744073709551615. Errors as parse_int with "strconv.ParseUint".
Result<std::uint64_t> parse_uint(std::string_view text);

// "1", "t", "T", "TRUE", "true", "True" and "0", "f", "F", "FALSE", "false", "False". Error:
//   strconv.ParseBool: parsing "<quoted text>": invalid syntax
Result<bool> parse_bool(std::string_view text);

}  // namespace zefra::strconv
