// SPDX-License-Identifier: Apache-2.0
// Text forms shared across the system: the double-quoted form used wherever a message quotes a
// value, and the decimal and boolean parsers whose error texts appear verbatim in messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zefra/base/error/error.h"

namespace zefra::strconv {

// Appends `value` as `digits` lower-case hex digits (leading zeros kept), the form of every
// \x, \u and \U escape.
void append_hex(std::string& out, std::uint32_t value, int digits);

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
