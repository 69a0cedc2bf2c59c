// SPDX-License-Identifier: Apache-2.0
#include <string>
#include <string_view>

#include "zefra/base/error/error.h"
#include "zefra/base/error/internal/utf8.h"

namespace zefra {

// Walks the message one UTF-8 sequence at a time, so a byte inside a longer character is not taken
// for a control byte. The text is added after whatever `out` already holds, which lets
// result_misused put its prefix on the same line.
void append_terminal_line(std::string& out, std::string_view message) {
  if (message.ends_with('\n')) message.remove_suffix(1);
  const auto* p = reinterpret_cast<const unsigned char*>(message.data());
  const auto* end = p + message.size();
  while (p < end) {
    const int length = detail::utf8_length(p, end);
    if (length == 0) {
      out += "\\x";
      detail::append_lower_hex(out, *p, 2);
      // Only the one byte is skipped, so decoding resumes right after it: E2 82 41 becomes
      // \xe2\x82A.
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
