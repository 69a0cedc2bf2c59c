/*
 * Decodes UTF-8 one code point at a time and checks whole texts with the same decoder. decode_rune
 * reads at a position the caller holds and moves it forward on every call, so a loop over a text
 * ends even on bad bytes. It reads text[pos] without testing for the end, so callers must stop at
 * text.size(), as valid_utf8 does.
 */
#include "zefra/base/yaml/utf8.h"

namespace zefra::yaml {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

char32_t decode_rune(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char c0 = byte(pos);
  if (c0 < 0x80) {
    ++pos;
    return c0;
  }
  const std::size_t left = text.size() - pos;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII. C3 A9 gives (3
  // << 6) | 0x29, which is U+00E9.
  if (c0 >= 0xC2 && c0 <= 0xDF && left >= 2 && is_continuation(byte(pos + 1))) {
    char32_t r = (static_cast<char32_t>(c0 & 0x1F) << 6) | (byte(pos + 1) & 0x3F);
    pos += 2;
    return r;
  }
  if (c0 >= 0xE0 && c0 <= 0xEF && left >= 3) {
    const unsigned char c1 = byte(pos + 1), c2 = byte(pos + 2);
    // Second-byte limits exclude overlong forms (E0) and surrogates (ED).
    const unsigned char lo = c0 == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = c0 == 0xED ? 0x9F : 0xBF;
    if (c1 >= lo && c1 <= hi && is_continuation(c2)) {
      char32_t r = (static_cast<char32_t>(c0 & 0x0F) << 12) |
                   (static_cast<char32_t>(c1 & 0x3F) << 6) | (c2 & 0x3F);
      pos += 3;
      return r;
    }
  }
  if (c0 >= 0xF0 && c0 <= 0xF4 && left >= 4) {
    const unsigned char c1 = byte(pos + 1), c2 = byte(pos + 2), c3 = byte(pos + 3);
    // After F0 a second byte below 90 would be overlong, and after F4 one above 8F would pass
    // U+10FFFF.
    const unsigned char lo = c0 == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = c0 == 0xF4 ? 0x8F : 0xBF;
    if (c1 >= lo && c1 <= hi && is_continuation(c2) && is_continuation(c3)) {
      char32_t r = (static_cast<char32_t>(c0 & 0x07) << 18) |
                   (static_cast<char32_t>(c1 & 0x3F) << 12) |
                   (static_cast<char32_t>(c2 & 0x3F) << 6) | (c3 & 0x3F);
      pos += 4;
      return r;
    }
  }
  // Sequences cut off by the end of the text land here too.
  ++pos;
  return kReplacement;
}

bool valid_utf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Plain ASCII runs are the common case.
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    if (decode_rune(text, pos) == kReplacement && pos - start == 1) {
      // U+FFFD itself is three bytes long; a one-byte advance means an invalid byte.
      return false;
    }
  }
  return true;
}

}  // namespace zefra::yaml
