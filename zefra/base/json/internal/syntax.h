// SPDX-License-Identifier: Apache-2.0
// JSON syntax shared by the writer and the reader: the validity check with its error texts and
// the compaction and layout of text that is already known to be valid.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "zefra/base/error/error.h"

namespace zefra::json::detail {

// Deeper nesting than this is refused rather than risking the reader's stack.
inline constexpr int kMaxDepth = 10000;

inline bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Checks that `text` is exactly one JSON value with optional whitespace around it. Errors:
// "unexpected end of JSON input", "invalid character 'x' <context>", "json: exceeded max depth".
VoidResult check_valid(std::string_view text);

// The character as syntax errors show it: 'x', '\'', '"', '\n', '\x00', 'é' (a byte as U+00XX).
std::string quote_char(unsigned char c);

// Appends valid JSON text without whitespace between tokens; "<", ">", "&", U+2028 and U+2029
// become \u escapes, inside strings and out.
void append_compact(std::string& out, std::string_view valid);

// Line breaks of the indented layout: a line feed, the prefix and `depth` indent units, after a
// comma when asked.
class Newlines {
 public:
  Newlines(std::string_view prefix, std::string_view indent);
  std::string_view line(int depth, bool after_comma = false) {
    const std::size_t want = head_ + indent_.size() * static_cast<std::size_t>(depth);
    if (text_.size() < want) grow(want);
    return after_comma ? std::string_view(text_.data(), want)
                       : std::string_view(text_.data() + 1, want - 1);
  }

 private:
  void grow(std::size_t want);
  std::string text_;  // ",\n" + prefix + indent * n, grown on demand
  std::string indent_;
  std::size_t head_;  // length of ",\n" + prefix
};

// Appends compact, valid JSON text laid out from nesting level `depth`.
void append_laid_out(std::string& out, std::string_view compact, Newlines& newlines, int depth);

}  // namespace zefra::json::detail
