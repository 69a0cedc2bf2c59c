// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/log/fatal.h"

#include <unistd.h>

#include <cstdio>

#include "zefra/base/io/write_all.h"
#include "zefra/base/strconv/internal/strconv.h"
#include "zefra/base/strconv/internal/utf8.h"

namespace zefra::log {
namespace {

// The message as one line that cannot drive a terminal: line feeds and carriage returns become
// \n and \r; other C0 controls but tab, DEL and bytes that are not valid UTF-8 become \xNN;
// C1 controls (U+0080 to U+009F, CSI among them) become \u00NN. Everything else is kept as it
// stands, backslashes included: an engine's JSON error body stays readable as the engine wrote
// it, and a backslash drives no terminal. A literal "\n" in a body therefore reads like an
// escaped line feed; the line stays one line either way.
void append_terminal_safe(std::string& out, std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const int length = strconv::utf8_length(p, end);
    if (length == 0) {
      out += "\\x";
      strconv::append_hex(out, *p, 2);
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
        strconv::append_hex(out, c, 2);
      } else {
        out += static_cast<char>(c);
      }
    } else if (length == 2 && p[0] == 0xc2 && p[1] < 0xa0) {
      // U+0080 to U+009F is encoded as C2 80 to C2 9F.
      out += "\\u";
      strconv::append_hex(out, p[1], 4);
    } else {
      out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
    }
    p += length;
  }
}

}  // namespace

std::string fatal_line(std::string_view message, const std::tm& local_time) {
  char stamp[64];
  // Out-of-range fields (a year past 9999) widen the text rather than truncate it.
  const int n = std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d ",
                              local_time.tm_year + 1900, local_time.tm_mon + 1, local_time.tm_mday,
                              local_time.tm_hour, local_time.tm_min, local_time.tm_sec);
  std::string line(stamp, n > 0 ? static_cast<std::size_t>(n) : 0);
  // A message's own final line feed ends the line; any other becomes visible.
  if (message.ends_with('\n')) message.remove_suffix(1);
  append_terminal_safe(line, message);
  line += '\n';
  return line;
}

std::string fatal_line(std::string_view message) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return fatal_line(message, local);
}

void write_fatal_line(std::string_view message) {
  // The result is not examined: with standard error gone there is nowhere left to report to.
  static_cast<void>(io::write_all(STDERR_FILENO, fatal_line(message)));
}

}  // namespace zefra::log
