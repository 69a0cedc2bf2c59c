// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/strconv/internal/unicode_case.h"

#include <algorithm>
#include <cstdint>

#include "zefra/base/strconv/internal/ascii.h"
#include "zefra/base/strconv/internal/utf8.h"

namespace zefra::strconv {
namespace {

// first, first + stride, ... up to last map to themselves plus delta.
struct UpperRun {
  char32_t first;
  char32_t last;
  char32_t stride;
  std::int32_t delta;
};

constexpr UpperRun kUpperRuns[] = {
#include "zefra/base/strconv/internal/upper_table.inc"
};

}  // namespace

char32_t simple_upper(char32_t rune) {
  const UpperRun* run = std::lower_bound(
      std::begin(kUpperRuns), std::end(kUpperRuns), rune,
      [](const UpperRun& candidate, char32_t value) { return candidate.last < value; });
  if (run == std::end(kUpperRuns) || rune < run->first || (rune - run->first) % run->stride != 0)
    return rune;
  return static_cast<char32_t>(static_cast<std::int32_t>(rune) + run->delta);
}

std::string to_upper(std::string_view text) {
  std::string upper;
  upper.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {  // protocols are ASCII nearly always
      upper.push_back(ascii_upper(text[pos++]));
      continue;
    }
    const std::size_t start = pos;
    const char32_t rune = decode_rune(text, pos);
    const char32_t mapped = simple_upper(rune);
    // A byte that starts no valid sequence decodes to U+FFFD, which has no upper case, so it
    // is copied here as it is.
    if (mapped == rune) {
      upper.append(text, start, pos - start);
    } else {
      append_utf8(upper, mapped);
    }
  }
  return upper;
}

}  // namespace zefra::strconv
