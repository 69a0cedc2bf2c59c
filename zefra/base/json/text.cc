// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/json/internal/text.h"

#include <cstdint>
#include <cstring>

#include "zefra/base/json/json.h"
#include "zefra/base/json/internal/syntax.h"
#include "zefra/base/strconv/internal/strconv.h"
#include "zefra/base/strconv/internal/utf8.h"

namespace zefra::json {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// 1 for ASCII bytes the writer escapes, 2 for bytes that start a multi-byte sequence (or are not
// valid UTF-8), 0 for bytes copied as they are.
constexpr auto kEscapeClass = [] {
  struct Table {
    std::uint8_t v[256] = {};
  } t;
  for (int c = 0; c < 0x20; ++c) t.v[c] = 1;
  for (unsigned char c : {'"', '\\', '<', '>', '&'}) t.v[c] = 1;
  for (int c = 0x80; c < 0x100; ++c) t.v[c] = 2;
  return t;
}();

}  // namespace

namespace detail {

char* write_quoted(char* dst, std::string_view text) {
  *dst++ = '"';
  dst = write_escaped(dst, text);
  *dst++ = '"';
  return dst;
}

std::size_t escaped_piece(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  // A byte that continues a character is never where a piece ends, unless the four before it
  // continue one too: then no character that started before them can reach past the end.
  std::size_t end = limit;
  const auto continues = [&](std::size_t i) {
    return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
  };
  while (end > limit - 4 && continues(end)) --end;
  return continues(end) ? limit : end;
}

char* write_escaped(char* dst, std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  const auto* run = p;
  auto flush = [&] {
    const auto n = static_cast<std::size_t>(p - run);
    if (n != 0) std::memcpy(dst, run, n);
    dst += n;
  };
  while (p != end) {
    const unsigned char c = *p;
    const std::uint8_t cls = kEscapeClass.v[c];
    if (cls == 0) {
      ++p;
      continue;
    }
    int n = 0;
    bool separator = false;  // U+2028 or U+2029
    if (cls == 2) {
      n = strconv::utf8_length(p, end);
      separator = n == 3 && c == 0xE2 && p[1] == 0x80 && (p[2] & 0xFE) == 0xA8;
      if (n != 0 && !separator) {
        p += n;  // copied with the run
        continue;
      }
    }
    flush();
    if (cls == 1) {
      *dst++ = '\\';
      switch (c) {
        case '"':
          *dst++ = '"';
          break;
        case '\\':
          *dst++ = '\\';
          break;
        case '\n':
          *dst++ = 'n';
          break;
        case '\r':
          *dst++ = 'r';
          break;
        default:
          std::memcpy(dst, "u00", 3);
          dst[3] = kHex[c >> 4];
          dst[4] = kHex[c & 0xF];
          dst += 5;
      }
      run = ++p;
    } else if (separator) {
      std::memcpy(dst, p[2] == 0xA8 ? "\\u2028" : "\\u2029", 6);
      dst += 6;
      p += 3;
      run = p;
    } else {
      std::memcpy(dst, "\\ufffd", 6);
      dst += 6;
      run = ++p;
    }
  }
  flush();
  return dst;
}

}  // namespace detail

void append_quoted(std::string& out, std::string_view text) {
  constexpr std::size_t kPiece = 16 * 1024;
  out += '"';
  while (!text.empty()) {
    const std::size_t n = detail::escaped_piece(text, kPiece);
    const std::size_t old = out.size();
    out.resize(old + detail::escaped_size_bound(n));
    char* end = detail::write_escaped(out.data() + old, text.substr(0, n));
    out.resize(static_cast<std::size_t>(end - out.data()));
    text.remove_prefix(n);
  }
  out += '"';
}

std::string quote(std::string_view text) {
  std::string out;
  append_quoted(out, text);
  return out;
}

namespace detail {

namespace {

// The four hex digits of a \u escape at p ("\uXXXX"), or -1 when p holds no such escape.
long read_u4(const char* p, const char* end) {
  if (end - p < 6 || p[0] != '\\' || p[1] != 'u') return -1;
  return strconv::hex4(p + 2, end);
}

}  // namespace

void skip_string(const char*& p) {
  ++p;
  while (*p != '"') p += *p == '\\' ? 2 : 1;
  ++p;
}

std::string_view read_string(const char*& p, std::string& scratch) {
  const char* start = ++p;
  // Fast path: plain ASCII without escapes is its own content.
  while (static_cast<unsigned char>(*p) < 0x80 && *p != '"' && *p != '\\') ++p;
  if (*p == '"') {
    ++p;
    return {start, static_cast<std::size_t>(p - 1 - start)};
  }
  scratch.assign(start, static_cast<std::size_t>(p - start));
  // The literal is valid, so its closing quote exists; find the end for the UTF-8 checks.
  const char* end = p;
  while (*end != '"') end += *end == '\\' ? 2 : 1;
  while (p != end) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\\') {
      const char e = p[1];
      p += 2;
      switch (e) {
        case 'b':
          scratch.push_back('\b');
          break;
        case 'f':
          scratch.push_back('\f');
          break;
        case 'n':
          scratch.push_back('\n');
          break;
        case 'r':
          scratch.push_back('\r');
          break;
        case 't':
          scratch.push_back('\t');
          break;
        case 'u': {
          std::uint32_t r = static_cast<std::uint32_t>(read_u4(p - 2, end));
          p += 4;
          if (r >= 0xD800 && r < 0xE000) {
            // A high surrogate followed by a low one is one code point; anything else is U+FFFD
            // and the following escape is read on its own.
            const long low = read_u4(p, end);
            if (r < 0xDC00 && low >= 0xDC00 && low < 0xE000) {
              r = 0x10000 + ((r - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
              p += 6;
            } else {
              r = strconv::kReplacementRune;
            }
          }
          strconv::append_utf8(scratch, r);
          break;
        }
        default:  // '"', '\\', '/'
          scratch.push_back(e);
      }
    } else if (c < 0x80) {
      const char* run = p;
      while (p != end && static_cast<unsigned char>(*p) < 0x80 && *p != '\\') ++p;
      scratch.append(run, static_cast<std::size_t>(p - run));
    } else {
      const int n = strconv::utf8_length(reinterpret_cast<const unsigned char*>(p),
                                         reinterpret_cast<const unsigned char*>(end));
      if (n == 0) {
        strconv::append_utf8(scratch, strconv::kReplacementRune);
        ++p;
      } else {
        scratch.append(p, static_cast<std::size_t>(n));
        p += n;
      }
    }
  }
  p = end + 1;
  return scratch;
}

}  // namespace detail
}  // namespace zefra::json
