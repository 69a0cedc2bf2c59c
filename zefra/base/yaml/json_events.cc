#include "zefra/base/yaml/json_events.h"

#include <array>
#include <cstddef>

#include "zefra/base/json/syntax.h"
#include "zefra/base/json/text.h"

namespace zefra::yaml::detail {
namespace {

// How a byte inside a string literal is handled.
enum ByteClass : unsigned char { kText, kQuote, kBackslash, kRefused, kMultibyte };

constexpr std::array<unsigned char, 256> kStringBytes = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = kRefused;  // JSON wants them escaped
  table[0x7F] = kRefused;                               // libyaml refuses DEL
  for (int c = 0x80; c < 0x100; ++c) table[c] = kMultibyte;
  table['"'] = kQuote;
  table['\\'] = kBackslash;
  return table;
}();

// libyaml takes C1 controls (and NEL as a line break), U+2028 and U+2029 as line breaks, a
// byte-order mark specially, and refuses U+FFFE and U+FFFF: leave those to it.
bool libyaml_takes_plainly(const unsigned char* p, int length) {
  if (length == 2) return !(p[0] == 0xC2 && p[1] < 0xA0);
  if (length == 3) {
    if (p[0] == 0xE2) return !(p[1] == 0x80 && (p[2] == 0xA8 || p[2] == 0xA9));
    if (p[0] == 0xEF) return !(p[1] == 0xBB && p[2] == 0xBF) && !(p[1] == 0xBF && p[2] >= 0xBE);
  }
  return true;
}

int hex_digit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of the four hex digits at `p`, or -1.
long hex4(const char* p, const char* end) {
  if (end - p < 4) return -1;
  long unit = 0;
  for (int i = 0; i < 4; ++i) {
    const int d = hex_digit(static_cast<unsigned char>(p[i]));
    if (d < 0) return -1;
    unit = unit * 16 + d;
  }
  return unit;
}

// Simple keys: libyaml forgets a key that started more than this many characters before its ":".
constexpr std::ptrdiff_t kMaxKeySpan = 1024;

class Tokenizer {
 public:
  Tokenizer(std::string_view text, std::vector<JsonEvent>& out, std::string& decoded,
            std::string& scratch)
      : begin_(text.data()),
        p_(text.data()),
        end_(text.data() + text.size()),
        out_(out),
        decoded_(decoded),
        scratch_(scratch) {}

  bool run() {
    if (!space()) return false;
    for (;;) {
      // A value starts at p_.
      if (p_ == end_) return false;
      const char c = *p_;
      if (c == '{' || c == '[') {
        if (stack_.size() >= static_cast<std::size_t>(kMaxDepth)) return false;
        emit(c == '{' ? EventType::MappingStart : EventType::SequenceStart);
        stack_.push_back(c);
        ++p_;
        if (!space() || p_ == end_) return false;
        if (*p_ != (c == '{' ? '}' : ']')) {
          if (c == '{' && !key()) return false;
          continue;
        }
        close();
      } else if (!scalar()) {
        return false;
      }
      // After a value: separators and closing brackets up to the next value or the end.
      for (;;) {
        if (!space()) return false;
        if (stack_.empty()) return p_ == end_;
        if (p_ == end_) return false;
        const char open = stack_.back();
        if (*p_ == ',') {
          ++p_;
          if (!space()) return false;
          if (open == '{' && !key()) return false;
          break;
        }
        if (*p_ != (open == '{' ? '}' : ']')) return false;
        close();
      }
    }
  }

 private:
  void emit(EventType type, const char* value = nullptr, std::size_t size = 0,
            bool plain = false) {
    out_.push_back(JsonEvent{value, static_cast<std::uint32_t>(size), line_, type, plain});
  }

  void close() {
    emit(stack_.back() == '{' ? EventType::MappingEnd : EventType::SequenceEnd);
    stack_.pop_back();
    ++p_;
  }

  // Skips whitespace, counting lines as libyaml does ("\r\n", "\r" and "\n" each end one).
  // Outside collections libyaml refuses tabs in some places; they are left to it everywhere.
  bool space() {
    while (p_ != end_) {
      const char c = *p_;
      if (c == ' ') {
        ++p_;
      } else if (c == '\n') {
        ++line_;
        ++p_;
      } else if (c == '\r') {
        ++line_;
        ++p_;
        if (p_ != end_ && *p_ == '\n') ++p_;
      } else if (c == '\t' && !stack_.empty()) {
        ++p_;
      } else {
        return c != '\t';
      }
    }
    return true;
  }

  // A member's key and its ":", which libyaml finds only on the key's line and near its start.
  bool key() {
    if (p_ == end_ || *p_ != '"') return false;
    const char* start = p_;
    const std::uint32_t line = line_;
    if (!string()) return false;
    if (!space() || line_ != line || p_ == end_ || *p_ != ':') return false;
    if (p_ - start > kMaxKeySpan) return false;
    ++p_;
    return space();
  }

  bool scalar() {
    const char* start = p_;
    switch (*p_) {
      case '"':
        return string();
      case 't':
        return word("true");
      case 'f':
        return word("false");
      case 'n':
        return word("null");
      default:
        if (!number()) return false;
        emit(EventType::Scalar, start, static_cast<std::size_t>(p_ - start), true);
        return true;
    }
  }

  bool word(std::string_view w) {
    if (static_cast<std::size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w)
      return false;
    emit(EventType::Scalar, p_, w.size(), true);
    p_ += w.size();
    return true;
  }

  bool digits() {
    const char* from = p_;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    return p_ != from;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  bool number() {
    if (*p_ == '-') ++p_;
    if (p_ == end_) return false;
    if (*p_ == '0') {
      ++p_;
    } else if (*p_ < '1' || *p_ > '9' || !digits()) {
      return false;
    }
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (!digits()) return false;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digits()) return false;
    }
    return true;
  }

  // A string literal at p_. Texts without escapes are their own value; others are decoded by
  // the JSON reader's routine once this scan has made sure it decodes them as libyaml would.
  bool string() {
    const char* const quote = p_;
    const char* const start = ++p_;
    while (p_ != end_ && kStringBytes[static_cast<unsigned char>(*p_)] == kText) ++p_;
    bool escaped = false;
    for (;;) {
      if (p_ == end_) return false;
      switch (kStringBytes[static_cast<unsigned char>(*p_)]) {
        case kText:
          ++p_;
          break;
        case kQuote:
          goto closed;
        case kBackslash:
          escaped = true;
          if (!escape()) return false;
          break;
        case kRefused:
          return false;
        default: {
          const auto* at = reinterpret_cast<const unsigned char*>(p_);
          const int length =
              json::detail::utf8_length(at, reinterpret_cast<const unsigned char*>(end_));
          if (length == 0 || !libyaml_takes_plainly(at, length)) return false;
          p_ += length;
        }
      }
    }
  closed:
    const std::size_t size = static_cast<std::size_t>(p_ - start);
    ++p_;
    if (!escaped) {
      emit(EventType::Scalar, start, size);
      return true;
    }
    // Decoded texts are never longer than their literals, so room for the whole input keeps
    // every earlier view valid.
    const auto whole = static_cast<std::size_t>(end_ - begin_);
    if (decoded_.capacity() < whole) decoded_.reserve(whole);  // only before the first one
    const char* from = quote;
    const std::string_view text = json::detail::read_string(from, scratch_);
    const std::size_t at = decoded_.size();
    decoded_.append(text);
    emit(EventType::Scalar, decoded_.data() + at, text.size());
    return true;
  }

  // An escape at p_ that JSON and libyaml both take, decoding to the same character; UTF-16
  // surrogates only as a high one directly followed by a low one, which the reader joins.
  bool escape() {
    if (end_ - p_ < 2) return false;
    switch (p_[1]) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        p_ += 2;
        return true;
      case 'u': {
        const long unit = hex4(p_ + 2, end_);
        if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
        p_ += 6;
        if (unit < 0xD800 || unit > 0xDBFF) return true;
        if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u') return false;
        const long low = hex4(p_ + 2, end_);
        if (low < 0xDC00 || low > 0xDFFF) return false;
        p_ += 6;
        return true;
      }
      default:
        return false;
    }
  }

  const char* const begin_;
  const char* p_;
  const char* const end_;
  std::uint32_t line_ = 1;
  std::vector<char> stack_;  // '{' or '[' per open collection
  std::vector<JsonEvent>& out_;
  std::string& decoded_;
  std::string& scratch_;
};

}  // namespace

bool JsonEvents::read(std::string_view text) {
  events_.clear();
  decoded_.clear();
  if (text.size() >= 0xFFFFFFFFu) return false;
  // A rough guess that spares most regrowth: texts of API objects hold about one event per
  // dozen bytes.
  events_.reserve(text.size() / 12 + 16);
  return Tokenizer(text, events_, decoded_, scratch_).run();
}

}  // namespace zefra::yaml::detail
