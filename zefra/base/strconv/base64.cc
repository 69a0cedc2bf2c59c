// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/strconv/internal/base64.h"

namespace zefra::strconv {
namespace {

// Converts between bytes and padded base64 text. The encoder packs three bytes into four digits
// and pads a remainder of one or two bytes; the line-cutting variant encodes everything first and
// then slices the result. The decoder collects six bits per digit, writes three bytes for each
// full group of four and settles a padded group after the loop. digit_value is the inverse of this
// table, so the two must change together.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int digit_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

void append_base64(std::string& out, std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  out.reserve(out.size() + (n + 2) / 3 * 4);
  for (; n >= 3; n -= 3, p += 3) {
    // For "Man" v is 0x4D616E, whose four groups of six bits are 19, 22, 5 and 46, giving "TWFu".
    const unsigned v = (p[0] << 16) | (p[1] << 8) | p[2];
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  // Missing low bits are filled with zeros: "M" gives "TQ==" and "Ma" gives "TWE=".
  if (n == 1) {
    out.push_back(kAlphabet[p[0] >> 2]);
    out.push_back(kAlphabet[(p[0] & 3) << 4]);
    out.append("==");
  } else if (n == 2) {
    out.push_back(kAlphabet[p[0] >> 2]);
    out.push_back(kAlphabet[((p[0] & 3) << 4) | (p[1] >> 4)]);
    out.push_back(kAlphabet[(p[1] & 15) << 2]);
    out.push_back('=');
  }
}

void append_base64_lines(std::string& out, std::string_view bytes, std::size_t width) {
  std::string encoded;
  append_base64(encoded, bytes);
  if (encoded.size() < width) {
    out += encoded;
    return;
  }
  // width must not be zero, or at would never advance. Eight characters with width 6 give lines of
  // 6 and 2, as append stops at the end of the text.
  for (std::size_t at = 0; at < encoded.size(); at += width) {
    out.append(encoded, at, width);
    out.push_back('\n');
  }
}

Result<std::string> decode_base64(std::string_view text, std::string_view ignored) {
  std::string out;
  unsigned acc = 0;
  int have = 0;     // sextets in acc
  int padding = 0;  // '=' seen
  std::size_t quantum_start = 0;
  auto fail = [](std::size_t at) {
    return make_error("illegal base64 data at input byte " + std::to_string(at));
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // No digit of the alphabet is a space or a control byte.
    if (c <= ' ' && ignored.find(static_cast<char>(c)) != std::string_view::npos) continue;
    if (have == 0 && padding == 0) quantum_start = i;
    if (padding > 0) {
      // Only the second '=' of "xx==" may follow a padding byte.
      if (c != '=' || have != 2 || padding != 1) return fail(i);
      ++padding;
      continue;
    }
    if (c == '=') {
      // One digit carries six bits, less than a byte, so padding needs at least two digits before
      // it.
      if (have < 2) return fail(i);
      ++padding;
      continue;
    }
    const int v = digit_value(c);
    if (v < 0) return fail(i);
    acc = (acc << 6) | static_cast<unsigned>(v);
    if (++have == 4) {
      out.push_back(static_cast<char>(acc >> 16));
      out.push_back(static_cast<char>(acc >> 8));
      out.push_back(static_cast<char>(acc));
      acc = 0;
      have = 0;
    }
  }
  if (padding > 0) {
    // Digits and padding must fill a group: "TQ=" has 2 + 1 and fails.
    if (have + padding != 4) return fail(text.size());
    // Two digits hold 12 bits, of which the low 4 are filler; three hold 18, with 2 of filler. The
    // filler is dropped without being checked.
    if (have == 2) {
      out.push_back(static_cast<char>(acc >> 4));
    } else {
      out.push_back(static_cast<char>(acc >> 10));
      out.push_back(static_cast<char>(acc >> 2));
    }
  } else if (have != 0) {
    // Without padding the last group must be full. "TWFuT" reports byte 4, where the group starts,
    // and "TWFuTW" reports byte 6.
    return fail(quantum_start + static_cast<std::size_t>(have) - (have == 1 ? 1 : 0));
  }
  return out;
}

}  // namespace zefra::strconv
