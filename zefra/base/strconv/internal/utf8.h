// SPDX-License-Identifier: Apache-2.0
// UTF-8 as every layer reads and writes it. Valid means the shortest form of a Unicode scalar
// value: overlong forms, surrogates (U+D800 to U+DFFF) and values past U+10FFFF are not valid.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "zefra/base/error/internal/utf8.h"

namespace zefra::strconv {

// Stands for what cannot be decoded.
inline constexpr char32_t kReplacementRune = 0xFFFD;

// Length of the valid sequence at p (1 to 4), or 0 when p does not start one within [p, end).
// p < end. The same function the one-line form of messages uses, inline for the readers' loops.
using zefra::detail::utf8_length;

// Decodes the code point at `pos` and advances `pos` past it. A byte that does not start a
// valid sequence yields kReplacementRune and advances by one byte. pos < text.size().
char32_t decode_rune(std::string_view text, std::size_t& pos);

// Whether the whole text is valid UTF-8.
bool valid_utf8(std::string_view text);

// Appends the encoding of `rune`, which is at most U+10FFFF (surrogates are encoded as they are;
// callers that must not produce them replace them first).
void append_utf8(std::string& out, char32_t rune);

}  // namespace zefra::strconv
