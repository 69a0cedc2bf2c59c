// SPDX-License-Identifier: Apache-2.0
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "zefra/base/error/internal/utf8.h"
#include "zefra/base/strconv/internal/strconv.h"
#include "zefra/base/strconv/internal/utf8.h"

namespace zefra::strconv {
namespace {

// Turns arbitrary bytes into double-quoted text. quote() takes one decoding step at a time and
// escapes a stray byte, puts a backslash before a quote mark or backslash, copies the source
// bytes, or falls back to append_escaped_rune. is_print() decides on copying by a search over
// inclusive ranges, so the table must be sorted and free of overlaps.
struct RuneRange {
  char32_t first;
  char32_t last;
};

constexpr RuneRange kPrintable[] = {
#include "zefra/base/strconv/internal/printable_table.inc"
};

void append_escaped_rune(std::string& out, char32_t rune) {
  switch (rune) {
    case '\a':
      out += "\\a";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\v':
      out += "\\v";
      return;
    default:
      break;
  }
  if (rune < 0x20 || rune == 0x7F) {
    out += "\\x";
    append_hex(out, rune, 2);
  } else if (rune < 0x10000) {
    out += "\\u";
    append_hex(out, rune, 4);
  } else {
    out += "\\U";
    append_hex(out, rune, 8);
  }
}

}  // namespace

bool is_print(char32_t rune) {
  // Finds the first range starting after rune; only the one before it can hold rune, and begin
  // means there is none.
  const auto* it =
      std::upper_bound(std::begin(kPrintable), std::end(kPrintable), rune,
                       [](char32_t r, const RuneRange& range) { return r < range.first; });
  return it != std::begin(kPrintable) && rune <= std::prev(it)->last;
}

std::string quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t rune = decode_rune(text, pos);
    // Each byte that is not part of valid UTF-8 decodes on its own; a real U+FFFD is longer.
    if (rune == kReplacementRune && pos - start == 1) {
      out += "\\x";
      // Without the cast, 0xFF in a signed char would widen to 0xFFFFFFFF.
      append_hex(out, static_cast<unsigned char>(text[start]), 2);
    } else if (rune == '"' || rune == '\\') {
      // Both are printable, so this test has to come before is_print.
      out += '\\';
      out += static_cast<char>(rune);
    } else if (is_print(rune)) {
      out.append(text.substr(start, pos - start));
    } else {
      append_escaped_rune(out, rune);
    }
  }
  out += '"';
  return out;
}

}  // namespace zefra::strconv
