#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "zefra/base/strconv/strconv.h"

namespace zefra::strconv {
namespace {

struct RuneRange {
  char32_t first;
  char32_t last;
};

constexpr RuneRange kPrintable[] = {
#include "zefra/base/strconv/printable_table.inc"
};

constexpr char kHexDigits[] = "0123456789abcdef";

// One step of UTF-8 decoding. Anything that is not a shortest-form encoding of a scalar value
// (stray continuation bytes, overlong forms, surrogates, values past U+10FFFF, truncated
// sequences) decodes as a single invalid byte, so each such byte is escaped on its own.
struct Decoded {
  char32_t rune;
  std::size_t width;
  bool valid;
};

Decoded decode(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(0);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t width = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  char32_t rune = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    width = 2;
    rune = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    width = 3;
    rune = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;   // overlong
    if (b0 == 0xED) high = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    width = 4;
    rune = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;   // overlong
    if (b0 == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return {0xFFFD, 1, false};
  }
  if (s.size() < width) return {0xFFFD, 1, false};
  for (std::size_t i = 1; i < width; ++i) {
    const unsigned char b = byte(i);
    const unsigned char lo = i == 1 ? low : 0x80;
    const unsigned char hi = i == 1 ? high : 0xBF;
    if (b < lo || b > hi) return {0xFFFD, 1, false};
    rune = (rune << 6) | (b & 0x3F);
  }
  return {rune, width, true};
}

void append_hex(std::string& out, std::uint32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out += kHexDigits[(value >> shift) & 0xF];
}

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
  const auto* it =
      std::upper_bound(std::begin(kPrintable), std::end(kPrintable), rune,
                       [](char32_t r, const RuneRange& range) { return r < range.first; });
  return it != std::begin(kPrintable) && rune <= std::prev(it)->last;
}

std::string quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  while (!text.empty()) {
    const Decoded d = decode(text);
    if (!d.valid) {
      out += "\\x";
      append_hex(out, static_cast<unsigned char>(text[0]), 2);
    } else if (d.rune == '"' || d.rune == '\\') {
      out += '\\';
      out += static_cast<char>(d.rune);
    } else if (is_print(d.rune)) {
      out.append(text.substr(0, d.width));
    } else {
      append_escaped_rune(out, d.rune);
    }
    text.remove_prefix(d.width);
  }
  out += '"';
  return out;
}

}  // namespace zefra::strconv
