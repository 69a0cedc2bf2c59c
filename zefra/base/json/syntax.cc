// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/json/internal/syntax.h"

#include <cstring>

#include "zefra/base/strconv/internal/strconv.h"
#include "zefra/base/strconv/internal/utf8.h"

namespace zefra::json::detail {

// Checks JSON text and rewrites text that has passed the check. check_valid runs a Checker over
// the input and returns the first error, with the offending byte rendered by quote_char.
// append_compact and append_laid_out do no checking and rely on valid input to stay within bounds;
// the second also expects whitespace to be gone already. Its line breaks and indentation come from
// a Newlines object that can be reused between calls.
std::string quote_char(unsigned char c) {
  if (c == '\'') return R"('\'')";
  if (c == '"') return R"('"')";
  // The byte read as the code point U+00XX, quoted the usual way, in single quotes.
  std::string rune;
  strconv::append_utf8(rune, c);
  std::string quoted = strconv::quote(rune);
  // Only the delimiters change: the double quotes around the quoted text are dropped and single
  // quotes take their place.
  return "'" + quoted.substr(1, quoted.size() - 2) + "'";
}

namespace {

Error unexpected_end() { return make_error("unexpected end of JSON input"); }
Error invalid(unsigned char c, std::string_view context) {
  return make_error("invalid character " + quote_char(c) + " " + std::string(context));
}

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_hex(unsigned char c) { return strconv::hex_digit(c) >= 0; }

// One pass over the text with an explicit stack of open containers, so nesting depth costs no
// native stack.
class Checker {
 public:
  // Keeps pointers into the text, which must outlive the checker. Bytes are read as unsigned so
  // that those from 0x80 up do not compare as negative and fail the control byte test in string().
  explicit Checker(std::string_view text)
      : p_(reinterpret_cast<const unsigned char*>(text.data())), end_(p_ + text.size()) {}

  // Alternates between expecting a value and expecting what may follow one. For [1] the bracket is
  // pushed and a value is still wanted, 1 ends that, the closing bracket pops the stack, and the
  // empty stack at the end of the text means success.
  VoidResult run() {
    bool want_value = true;  // else: a value just ended
    for (;;) {
      skip_space();
      if (want_value) {
        if (p_ == end_) return unexpected_end();
        ZEFRA_TRY(value(want_value));
        continue;
      }
      if (stack_.empty()) {
        if (p_ != end_) return invalid(*p_, "after top-level value");
        return {};
      }
      if (p_ == end_) return unexpected_end();
      const unsigned char c = *p_;
      if (stack_.back() == '{') {
        if (c == ',') {
          ++p_;
          // The key and its colon are consumed before a value is wanted again, so {"a":1,} fails
          // here: a closing brace cannot start a key.
          ZEFRA_TRY(key());
          want_value = true;
        } else if (c == '}') {
          ++p_;
          stack_.pop_back();
        } else {
          return invalid(c, "after object key:value pair");
        }
      } else {
        if (c == ',') {
          ++p_;
          // A value must now follow, so [1,] is refused when value() meets the bracket.
          want_value = true;
        } else if (c == ']') {
          ++p_;
          stack_.pop_back();
        } else {
          return invalid(c, "after array element");
        }
      }
    }
  }

 private:
  void skip_space() {
    while (p_ != end_ && is_space(*p_)) ++p_;
  }

  VoidResult push(char open) {
    // Tested before the push, so exactly kMaxDepth containers may be open and the next one fails.
    if (stack_.size() >= static_cast<std::size_t>(kMaxDepth))
      return make_error("json: exceeded max depth");
    stack_.push_back(open);
    return {};
  }

  // A value starts at p_. Scalars are consumed whole; an opened container either closes at once
  // or leaves want_value set for its first element.
  VoidResult value(bool& want_value) {
    const unsigned char c = *p_;
    switch (c) {
      case '{':
        ++p_;
        ZEFRA_TRY(push('{'));
        skip_space();
        if (p_ == end_) return unexpected_end();
        if (*p_ == '}') {
          ++p_;
          stack_.pop_back();
          want_value = false;
          return {};
        }
        ZEFRA_TRY(key());
        want_value = true;
        return {};
      case '[':
        ++p_;
        ZEFRA_TRY(push('['));
        skip_space();
        if (p_ == end_) return unexpected_end();
        // An empty array has to be closed here, because run() would otherwise insist on a first
        // element.
        if (*p_ == ']') {
          ++p_;
          stack_.pop_back();
          want_value = false;
        } else {
          want_value = true;
        }
        return {};
      case '"':
        want_value = false;
        return string();
      case 't':
        want_value = false;
        return literal("true");
      case 'f':
        want_value = false;
        return literal("false");
      case 'n':
        want_value = false;
        return literal("null");
      default:
        if (c == '-' || is_digit(c)) {
          want_value = false;
          return number();
        }
        return invalid(c, "looking for beginning of value");
    }
  }

  // An object key and its colon; p_ is where the key should start (whitespace allowed).
  VoidResult key() {
    skip_space();
    if (p_ == end_) return unexpected_end();
    if (*p_ != '"') return invalid(*p_, "looking for beginning of object key string");
    ZEFRA_TRY(string());
    skip_space();
    if (p_ == end_) return unexpected_end();
    if (*p_ != ':') return invalid(*p_, "after object key");
    ++p_;
    return {};
  }

  // Bytes from 0x80 up pass without a UTF-8 check; read_string replaces malformed ones when it
  // decodes.
  VoidResult string() {
    ++p_;  // opening quote
    for (;;) {
      // Plain bytes in bulk: anything but the quote, the backslash and control bytes.
      while (p_ != end_ && *p_ != '"' && *p_ != '\\' && *p_ >= 0x20) ++p_;
      if (p_ == end_) return unexpected_end();
      const unsigned char c = *p_++;
      if (c == '"') return {};
      if (c < 0x20) return invalid(c, "in string literal");
      // Backslash.
      if (p_ == end_) return unexpected_end();
      const unsigned char e = *p_++;
      if (e == 'u') {
        // Digits are tested one by one so that the error names the exact byte. Surrogate pairing
        // is not checked.
        for (int i = 0; i < 4; ++i) {
          if (p_ == end_) return unexpected_end();
          if (!is_hex(*p_)) return invalid(*p_, "in \\u hexadecimal character escape");
          ++p_;
        }
      } else if (std::strchr("\"\\/bfnrt", e) == nullptr || e == 0) {
        // strchr also matches the terminator of its search string, which is why a zero byte needs
        // its own test to land here.
        return invalid(e, "in string escape code");
      }
    }
  }

  // The caller has matched the first letter, so comparison starts at the second. For trux the
  // error names x and says that e was expected.
  VoidResult literal(std::string_view word) {
    ++p_;
    for (std::size_t i = 1; i < word.size(); ++i, ++p_) {
      if (p_ == end_) return unexpected_end();
      if (*p_ != static_cast<unsigned char>(word[i])) {
        return invalid(*p_, "in literal " + std::string(word) + " (expecting " +
                                quote_char(static_cast<unsigned char>(word[i])) + ")");
      }
    }
    return {};
  }

  VoidResult number() {
    if (*p_ == '-') {
      ++p_;
      if (p_ == end_) return unexpected_end();
      if (!is_digit(*p_)) return invalid(*p_, "in numeric literal");
    }
    if (*p_ == '0') {
      // A leading zero stands alone. In 01 the number ends after the 0, and run() then reports the
      // 1 as an invalid character after the value.
      ++p_;
    } else {
      while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (p_ == end_) return unexpected_end();
      if (!is_digit(*p_)) return invalid(*p_, "after decimal point in numeric literal");
      while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_) return unexpected_end();
      if (!is_digit(*p_)) return invalid(*p_, "in exponent of numeric literal");
      while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    return {};
  }

  const unsigned char* p_;
  const unsigned char* end_;
  std::string stack_;  // '{' or '[' per open container
};

}  // namespace

VoidResult check_valid(std::string_view text) { return Checker(text).run(); }

namespace {
constexpr char kHex[] = "0123456789abcdef";
}

// Drops whitespace outside strings and escapes the characters that are risky inside HTML or
// JavaScript. Unchanged bytes are copied in bulk: run marks the first byte not yet written, and
// flush copies from there up to a given point.
void append_compact(std::string& out, std::string_view valid) {
  const auto* p = reinterpret_cast<const unsigned char*>(valid.data());
  const auto* end = p + valid.size();
  const auto* run = p;
  bool in_string = false;
  auto flush = [&](const unsigned char* to) {
    out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(to - run));
  };
  while (p != end) {
    const unsigned char c = *p;
    if (c == '<' || c == '>' || c == '&') {
      flush(p);
      const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
      out.append(esc, 6);
      run = ++p;
    } else if (c == 0xE2 && end - p >= 3 && p[1] == 0x80 && (p[2] & 0xFE) == 0xA8) {
      // U+2028 and U+2029 are E2 80 A8 and E2 80 A9, which differ only in the lowest bit that the
      // mask ignores.
      flush(p);
      out.append(p[2] == 0xA8 ? "\\u2028" : "\\u2029");
      p += 3;
      run = p;
    } else if (in_string) {
      if (c == '\\') {
        p += 2;  // the escaped byte can be neither a quote ending the string nor one of the above
      } else {
        if (c == '"') in_string = false;
        ++p;
      }
    } else if (is_space(c)) {
      // The run ends before the space and the next one starts after it, so the space is never
      // copied.
      flush(p);
      run = ++p;
    } else {
      if (c == '"') in_string = true;
      ++p;
    }
  }
  flush(end);
}

// text_ holds a comma, a line feed, the prefix and then repeated indents. head_ is the offset
// where the indents begin: 4 for a two-byte prefix.
Newlines::Newlines(std::string_view prefix, std::string_view indent)
    : text_(",\n"), indent_(indent), head_(2 + prefix.size()) {
  text_.append(prefix);
  for (int i = 0; i < 16; ++i) text_.append(indent_);
}

// Adds whole indents, so the text may end up longer than want.
void Newlines::grow(std::size_t want) {
  while (text_.size() < want) text_.append(indent_);
}

// depth is the level of the line on which the text starts. From 0, {"a":[1]} breaks to level 1
// after the brace, 2 after the bracket, then 1 and 0 before the closing ones.
void append_laid_out(std::string& out, std::string_view compact, Newlines& newlines, int depth) {
  const char* p = compact.data();
  const char* end = p + compact.size();
  while (p != end) {
    const char c = *p++;
    switch (c) {
      case '"': {
        // Copy the string whole; escaped bytes never end it.
        const char* start = p - 1;
        while (*p != '"') p += *p == '\\' ? 2 : 1;
        ++p;
        out.append(start, static_cast<std::size_t>(p - start));
        break;
      }
      case '{':
      case '[':
        out.push_back(c);
        // Empty containers stay on one line as {} or []. Looking at the next byte is in bounds
        // because valid text closes every container.
        if (*p == '}' || *p == ']') {
          out.push_back(*p++);
        } else {
          out.append(newlines.line(++depth));
        }
        break;
      case '}':
      case ']':
        out.append(newlines.line(--depth));
        out.push_back(c);
        break;
      case ',':
        // The comma is not pushed here, since it comes with the line break from the start of the
        // Newlines text.
        out.append(newlines.line(depth, true));
        break;
      case ':':
        out.append(": ");
        break;
      default:
        out.push_back(c);
    }
  }
}

}  // namespace zefra::json::detail
