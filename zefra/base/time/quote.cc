// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/time/internal/quote.h"

namespace zefra::time {

std::string quote(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (char ch : text) {
    // A plain char may be signed; as unsigned, bytes from 0x80 up pass the range test and index
    // kHex correctly.
    const auto byte = static_cast<unsigned char>(ch);
    // UTF-8 is escaped byte by byte: "µ" (U+00B5) becomes \xc2\xb5.
    if (byte < 0x20 || byte >= 0x7f) {
      out += "\\x";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xf]);
      continue;
    }
    if (ch == '"' || ch == '\\') out.push_back('\\');
    out.push_back(ch);
  }
  out.push_back('"');
  return out;
}

}  // namespace zefra::time
