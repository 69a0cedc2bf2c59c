// SPDX-License-Identifier: Apache-2.0
// Quoting must round-trip. Error texts quote with strconv::quote (and time::quote): reading the
// escapes back must give exactly the bytes that were quoted, and nothing unprintable may remain.
// JSON strings: json::unquote(json::quote(s)) gives s for valid UTF-8, and valid UTF-8 with each
// invalid byte replaced by U+FFFD otherwise, which then round-trips exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "zefra/base/json/json.h"
#include "zefra/base/strconv/internal/strconv.h"
#include "zefra/base/time/internal/quote.h"

namespace {

// Takes any input as raw bytes, runs it through three quoters and aborts on a broken property,
// which the fuzzer reports as a crash. For the two Go-style quoters, check_printable_quote reads
// the literal back with unquote_go, a decoder built here from hex and append_utf8, so a mistake
// shared by a library's writer and reader cannot hide. The JSON pair is tested against itself,
// with valid_utf8 deciding whether the bytes must come back unchanged. No state is kept between
// runs.
void check(bool condition) {
  if (!condition) std::abort();
}

// Expects a code point up to 0x10FFFF that is no surrogate; unquote_go checks this first. U+00E9
// gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void append_utf8(std::string& out, std::uint32_t r) {
  if (r < 0x80) {
    out += static_cast<char>(r);
  } else if (r < 0x800) {
    out += static_cast<char>(0xC0 | (r >> 6));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    out += static_cast<char>(0xE0 | (r >> 12));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (r >> 18));
    out += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  }
}

// Callers pass at most eight digits, so v cannot overflow 32 bits.
std::optional<std::uint32_t> hex(std::string_view digits) {
  std::uint32_t v = 0;
  for (char c : digits) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return v;
}

// Reads a double-quoted literal with the escapes of Go's %q, independently of the writer.
std::optional<std::string> unquote_go(std::string_view q) {
  // A lone quote would pass as both front and back, and the size minus 2 below would wrap.
  if (q.size() < 2 || q.front() != '"' || q.back() != '"') return std::nullopt;
  q = q.substr(1, q.size() - 2);
  std::string out;
  for (size_t i = 0; i < q.size(); ++i) {
    char c = q[i];
    if (c == '"') return std::nullopt;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i == q.size()) return std::nullopt;
    const char e = q[i];
    // Pairs of escape letter and resulting byte: a match counts only at an even position, so a raw
    // control byte after the backslash is refused.
    const std::string_view simple = "a\ab\bf\fn\nr\rt\tv\v\\\\\"\"";
    if (auto at = simple.find(e); at != std::string_view::npos && at % 2 == 0) {
      out += simple[at + 1];
      continue;
    }
    size_t width = e == 'x' ? 2 : e == 'u' ? 4 : e == 'U' ? 8 : 0;
    if (width == 0 || q.size() - i - 1 < width) return std::nullopt;
    auto v = hex(q.substr(i + 1, width));
    if (!v) return std::nullopt;
    if (e == 'x') {
      out += static_cast<char>(*v);
    } else {
      if (*v > 0x10FFFF || (*v >= 0xD800 && *v < 0xE000)) return std::nullopt;
      append_utf8(out, *v);
    }
    // Lands on the last digit; the loop's ++i then steps past it.
    i += width;
  }
  return out;
}

bool valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    std::uint32_t r = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c >> 6) != 2) return false;
      r = (r << 6) | (c & 0x3F);
    }
    // Smallest value allowed per length n, which refuses overlong forms: C0 80 decodes to 0, below
    // 0x80.
    const std::uint32_t min[] = {0, 0, 0x80, 0x800, 0x10000};
    if (r < min[n] || r > 0x10FFFF || (r >= 0xD800 && r < 0xE000)) return false;
    i += n;
  }
  return true;
}

void check_printable_quote(std::string_view text, const std::string& quoted) {
  for (char c : quoted) check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
  auto back = unquote_go(quoted);
  check(back.has_value() && *back == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  check_printable_quote(text, zefra::strconv::quote(text));
  const std::string time_quoted = zefra::time::quote(text);
  check_printable_quote(text, time_quoted);
  // Stricter than the shared check: time::quote must also escape everything outside ASCII.
  for (char c : time_quoted) check(static_cast<unsigned char>(c) < 0x7f);

  const std::string literal = zefra::json::quote(text);
  auto back = zefra::json::unquote(literal);
  check(back.ok());
  if (valid_utf8(text)) check(*back == text);
  check(valid_utf8(*back));
  // The first trip may replace invalid bytes, so exactness is demanded from its result onward.
  auto again = zefra::json::unquote(zefra::json::quote(*back));
  check(again.ok() && *again == *back);
  return 0;
}
