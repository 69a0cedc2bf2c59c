// SPDX-License-Identifier: Apache-2.0
// The UTF-8 and hex pieces that the one-line form of a message is made of, shared with strconv's
// quoting so that both agree on what valid UTF-8 is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

}  // namespace zefra
