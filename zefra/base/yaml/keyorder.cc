// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/yaml/internal/keyorder.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>

#include "zefra/base/strconv/internal/utf8.h"

namespace zefra::yaml {
namespace {

// Sorts text keys by code point classes rather than bytes. Keys are decoded from UTF-8 first, then
// a pair is decided at its first differing code point: by letter against non-letter, then by
// digit-run value, run length and finally code point. The list form decodes each key once and
// sorts positions, so the comparisons reuse the decoded text. Beyond ASCII, the letter and digit
// tests search range tables, which must be sorted and free of overlaps.
struct CodeRange {
  char32_t lo, hi;
};

#include "zefra/base/yaml/internal/keyorder_tables.inc"

template <std::size_t N>
bool in_ranges(const CodeRange (&ranges)[N], char32_t c) {
  const CodeRange* end = ranges + N;
  // Finds the first range that starts after c, so only the range before it can contain c; if there
  // is none before it, c lies below the whole table.
  const CodeRange* it =
      std::upper_bound(ranges, end, c, [](char32_t v, const CodeRange& r) { return v < r.lo; });
  return it != ranges && c <= (it - 1)->hi;
}

bool is_letter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return in_ranges(kLetterRanges, c);
}

bool is_digit(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  return in_ranges(kDigitRanges, c);
}

std::u32string decode(std::string_view text) {
  std::u32string runes;
  // A code point takes at least one byte, so the byte count is enough room.
  runes.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) runes.push_back(strconv::decode_rune(text, pos));
  return runes;
}

// The digit run starting at `i`: its end and its value. Values wrap around on overflow, as
// 64-bit two's complement arithmetic does; a non-ASCII digit counts its distance from "0".
std::size_t digit_run(const std::u32string& s, std::size_t i, std::int64_t& value) {
  std::uint64_t v = 0;
  for (; i < s.size() && is_digit(s[i]); ++i) {
    v = v * 10 + static_cast<std::uint64_t>(static_cast<std::int64_t>(s[i]) - '0');
  }
  value = static_cast<std::int64_t>(v);
  return i;
}

bool runes_less(const std::u32string& a, const std::u32string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    const bool al = is_letter(a[i]);
    const bool bl = is_letter(b[i]);
    if (al && bl) return a[i] < b[i];
    // Exactly one of the two is a letter here, and the non-letter sorts first.
    if (al || bl) return bl;
    std::int64_t an = 0, bn = 0;
    // A code point that is not a digit gives an empty run with value 0 and end i. For "a1" and
    // "a01" both values are 1, but the runs end at 2 and 3, so "a1" comes first.
    const std::size_t ae = digit_run(a, i, an);
    const std::size_t be = digit_run(b, i, bn);
    if (an != bn) return an < bn;
    if (ae != be) return ae < be;
    return a[i] < b[i];
  }
  return a.size() < b.size();
}

}  // namespace

bool natural_less(std::string_view a, std::string_view b) {
  return runes_less(decode(a), decode(b));
}

// Returns positions into keys, not the keys themselves; identical keys keep their input order.
std::vector<std::size_t> natural_order(const std::vector<std::string_view>& keys) {
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (keys.size() < 2) return order;
  std::vector<std::u32string> decoded;
  decoded.reserve(keys.size());
  for (std::string_view k : keys) decoded.push_back(decode(k));
  // A merge sort stays within bounds even if unusual digit runs make the order inconsistent.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    return runes_less(decoded[x], decoded[y]);
  });
  return order;
}

}  // namespace zefra::yaml
