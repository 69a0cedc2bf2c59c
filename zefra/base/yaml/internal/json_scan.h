// SPDX-License-Identifier: Apache-2.0
// The scanning of JSON text that the JSON event source's two passes share: the one that checks a
// text (and keeps its events or its sequences), and the one that tokenizes a checked text again
// as its events are asked for. Internal to the reader.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "zefra/base/strconv/internal/utf8.h"

namespace zefra::yaml::detail::json_scan {

// How a byte inside a string literal is handled.
enum ByteClass : unsigned char { kText, kQuote, kBackslash, kRefused, kMultibyte };

inline constexpr std::array<unsigned char, 256> kStringBytes = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = kRefused;  // JSON wants them escaped
  for (int c = 0x80; c < 0x100; ++c) table[c] = kMultibyte;
  table['"'] = kQuote;
  table['\\'] = kBackslash;
  return table;
}();

// The first byte from `p` on that needs a look inside a string literal (a quote, a backslash, a
// control byte, DEL or a byte of a multi-byte character), found sixteen bytes at a time where the
// processor has SSE2, then eight at a time in a word; the caller goes on byte by byte where whole
// blocks no longer fit before `end`.
inline const char* skip_plain(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'),
                space = _mm_set1_epi8(' '), del = _mm_set1_epi8(0x7F);
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // As signed bytes, those below a space are the control bytes and every byte from 0x80 up.
    const __m128i look =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                     _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, del)));
    if (const int mask = _mm_movemask_epi8(look)) {
      return p + std::countr_zero(static_cast<unsigned>(mask));
    }
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    // Each byte's high bit flags it. Flags above the lowest one may be false; the lowest one is
    // exact.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    auto zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
    for (std::uint64_t word; end - p >= 8; p += 8) {
      std::memcpy(&word, p, 8);
      const std::uint64_t flags = (word & kHigh) | ((word - kOnes * 0x20) & ~word & kHigh) |
                                  zero(word ^ (kOnes * '"')) | zero(word ^ (kOnes * '\\')) |
                                  zero(word ^ (kOnes * 0x7F));
      if (flags != 0) return p + std::countr_zero(flags) / 8;
    }
  }
  return p;
}

// The first quote or backslash from `p` on, inside a string literal of a validated text, whose
// closing quote lies before `end`: all the rest it has been checked already.
inline const char* string_stop(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (const int mask = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)))) {
      return p + std::countr_zero(static_cast<unsigned>(mask));
    }
  }
#endif
  while (*p != '"' && *p != '\\') ++p;
  return p;
}

// The bytes a number of a validated text is made of.
inline constexpr std::array<bool, 256> kNumberBytes = [] {
  std::array<bool, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  for (char c : {'-', '+', '.', 'e', 'E'}) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

// Skips the whitespace of a validated text up to the token that follows it, counting lines as
// the validation did.
inline const char* skip_space(const char* p, std::uint32_t& line) {
  for (;;) {
    const char c = *p;
    if (static_cast<unsigned char>(c) > ' ') return p;
    if (c == '\n') {
      ++line;
    } else if (c == '\r') {
      ++line;
      if (p[1] == '\n') ++p;
    }
    ++p;
  }
}

}  // namespace zefra::yaml::detail::json_scan
