// SPDX-License-Identifier: Apache-2.0
// Upper case by the project's own Unicode tables (the version named in upper_table.inc), so the
// result is the same on every host, whatever its locale settings and C library.
#pragma once

#include <string>
#include <string_view>

namespace zefra::strconv {

// The simple (one code point for one) upper case of `rune` from UnicodeData.txt, or `rune` when
// it has none: ǆ and the title case ǅ give Ǆ, ß stays ß.
char32_t simple_upper(char32_t rune);

// The text with every code point replaced by its simple upper case. Bytes that are not part of
// valid UTF-8 (overlong forms, surrogates, values past U+10FFFF, cut-short sequences) are kept as
// they are, one at a time.
std::string to_upper(std::string_view text);

}  // namespace zefra::strconv
