// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/strconv/internal/utf8.h"

namespace zefra::strconv {

// Reads, checks and writes UTF-8. decode_rune and valid_utf8 both let utf8_length judge the
// sequence at a pointer, so they agree on what is valid. decode_rune moves pos past what it read,
// a single byte when the sequence is invalid, so a caller looping while pos is below the text size
// always reaches the end.
char32_t decode_rune(std::string_view text, std::size_t& pos) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
  const auto* end = reinterpret_cast<const unsigned char*>(text.data()) + text.size();
  switch (utf8_length(p, end)) {
    case 1:
      pos += 1;
      return p[0];
    case 2:
      pos += 2;
      // For C3 A9 the masks keep 0x03 and 0x29, and 0x03 << 6 | 0x29 is U+00E9.
      return (static_cast<char32_t>(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    case 3:
      pos += 3;
      return (static_cast<char32_t>(p[0] & 0x0F) << 12) |
             (static_cast<char32_t>(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    case 4:
      pos += 4;
      return (static_cast<char32_t>(p[0] & 0x07) << 18) |
             (static_cast<char32_t>(p[1] & 0x3F) << 12) |
             (static_cast<char32_t>(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    default:
      pos += 1;
      return kReplacementRune;
  }
}

bool valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p != end) {
    if (*p < 0x80) {  // plain ASCII runs are the common case
      ++p;
      continue;
    }
    const int n = utf8_length(p, end);
    // Length 0 marks an invalid sequence; without this return p would stand still and the loop
    // would not end.
    if (n == 0) return false;
    p += n;
  }
  return true;
}

// Picks the length by size alone, so the caller must not pass surrogates or values past U+10FFFF.
void append_utf8(std::string& out, char32_t rune) {
  if (rune < 0x80) {
    out.push_back(static_cast<char>(rune));
  } else if (rune < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (rune >> 6)));
    out.push_back(static_cast<char>(0x80 | (rune & 0x3F)));
  } else if (rune < 0x10000) {
    // U+2603 splits into 0x2, 0x18 and 0x03, giving E2 98 83.
    out.push_back(static_cast<char>(0xE0 | (rune >> 12)));
    out.push_back(static_cast<char>(0x80 | ((rune >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (rune & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (rune >> 18)));
    out.push_back(static_cast<char>(0x80 | ((rune >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((rune >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (rune & 0x3F)));
  }
}

}  // namespace zefra::strconv
