// SPDX-License-Identifier: Apache-2.0
// A message shown to a person as one line that cannot drive a terminal. Messages often carry
// text that someone else chose (an engine's error body, a name read from data), so whatever they
// hold, the line stays one line and its bytes are shown, never obeyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zefra {

namespace detail {

// Length of the valid UTF-8 sequence at p (1 to 4), or 0 when p does not start one within
// [p, end): the shortest form of a Unicode scalar value, so overlong forms, surrogates and values
// past U+10FFFF are not valid. p < end.
inline int utf8_length(const unsigned char* p, const unsigned char* end) {
  const unsigned char c = p[0];
  if (c < 0x80) return 1;
  auto cont = [&](std::ptrdiff_t i, unsigned char lo, unsigned char hi) {
    return p + i < end && p[i] >= lo && p[i] <= hi;
  };
  if (c >= 0xC2 && c <= 0xDF) return cont(1, 0x80, 0xBF) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;  // E0 80..9F would be overlong
    const unsigned char hi = c == 0xED ? 0x9F : 0xBF;  // ED A0..BF would be a surrogate
    return cont(1, lo, hi) && cont(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;  // F0 80..8F would be overlong
    const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;  // F4 90.. would pass U+10FFFF
    return cont(1, lo, hi) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

inline void append_lower_hex(std::string& out, std::uint32_t value, int digits) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out += kHexDigits[(value >> shift) & 0xF];
}

}  // namespace detail

// Appends `message` as one line followed by a line feed. The message's own final line feed ends
// the line; every other line feed is written \n, a carriage return \r, other control bytes but
// tab, DEL and bytes that are not valid UTF-8 \xNN (lower-case hex), and the C1 controls U+0080
// to U+009F \u00NN. Everything else is kept as it stands, backslashes included: an engine's JSON
// error body stays readable as the engine wrote it, and a backslash drives no terminal (so a
// literal "\n" in a body reads like an escaped line feed; the line stays one line either way).
inline void append_terminal_line(std::string& out, std::string_view message) {
  if (message.ends_with('\n')) message.remove_suffix(1);
  const auto* p = reinterpret_cast<const unsigned char*>(message.data());
  const auto* end = p + message.size();
  while (p < end) {
    const int length = detail::utf8_length(p, end);
    if (length == 0) {
      out += "\\x";
      detail::append_lower_hex(out, *p, 2);
      ++p;
      continue;
    }
    if (length == 1) {
      const unsigned char c = *p;
      if (c == '\n') {
        out += "\\n";
      } else if (c == '\r') {
        out += "\\r";
      } else if ((c < 0x20 && c != '\t') || c == 0x7f) {
        out += "\\x";
        detail::append_lower_hex(out, c, 2);
      } else {
        out += static_cast<char>(c);
      }
    } else if (length == 2 && p[0] == 0xc2 && p[1] < 0xa0) {
      // U+0080 to U+009F is encoded as C2 80 to C2 9F.
      out += "\\u";
      detail::append_lower_hex(out, p[1], 4);
    } else {
      out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
    }
    p += length;
  }
  out += '\n';
}

}  // namespace zefra
