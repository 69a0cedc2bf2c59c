// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/yaml/json_events.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "zefra/base/json/syntax.h"
#include "zefra/base/json/text.h"
#include "zefra/base/strconv/utf8.h"

namespace zefra::yaml::detail {
namespace {

// How a byte inside a string literal is handled.
enum ByteClass : unsigned char { kText, kQuote, kBackslash, kRefused, kMultibyte };

constexpr std::array<unsigned char, 256> kStringBytes = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = kRefused;  // JSON wants them escaped
  table[0x7F] = kRefused;                              // libyaml refuses DEL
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

// The first byte from `p` on that needs a look inside a string literal (a quote, a backslash, a
// control byte, DEL or a byte of a multi-byte character), found sixteen bytes at a time where the
// processor has SSE2, then eight at a time in a word; the caller goes on byte by byte where whole
// blocks no longer fit before `end`.
inline const char* skip_plain(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'),
                space = _mm_set1_epi8(' '), del = _mm_set1_epi8(0x7F);
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // As signed bytes, those below a space are the control bytes and every byte from 0x80 up.
    const __m128i look =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                     _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, del)));
    if (const int mask = _mm_movemask_epi8(look)) {
      return p + std::countr_zero(static_cast<unsigned>(mask));
    }
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    // Each byte's high bit flags it. Flags above the lowest one may be false; the lowest one is
    // exact.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    auto zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
    for (std::uint64_t word; end - p >= 8; p += 8) {
      std::memcpy(&word, p, 8);
      const std::uint64_t flags = (word & kHigh) | ((word - kOnes * 0x20) & ~word & kHigh) |
                                  zero(word ^ (kOnes * '"')) | zero(word ^ (kOnes * '\\')) |
                                  zero(word ^ (kOnes * 0x7F));
      if (flags != 0) return p + std::countr_zero(flags) / 8;
    }
  }
  return p;
}

}  // namespace

class JsonTokenizer {
 public:
  JsonTokenizer(std::string_view text, PreparedEvents& events)
      : begin_(text.data()),
        p_(text.data()),
        end_(text.data() + text.size()),
        events_(events),
        decoded_(events.decoded_),
        scratch_(events.scratch_) {}

  bool run() {
    if (!space()) return false;
    for (;;) {
      // A value starts at p_.
      if (p_ == end_) return false;
      const char c = *p_;
      if (c == '{' || c == '[') {
        if (stack_.size() >= static_cast<std::size_t>(kMaxDepth)) return false;
        opened_.push_back(events_.size_);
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
  // An event whose text, if any, lies in the input.
  void emit(EventType type, const char* value = nullptr, std::size_t size = 0, bool plain = false) {
    const auto offset = static_cast<std::uint32_t>(value == nullptr ? 0 : value - begin_);
    events_.push(
        PreparedEvent{offset, static_cast<std::uint32_t>(size), line_, type, plain, false, false});
  }

  // A start event's size counts the events up to and including its collection's end.
  void close() {
    events_.events_[opened_.back()].size =
        static_cast<std::uint32_t>(events_.size_ - opened_.back());
    opened_.pop_back();
    emit(stack_.back() == '{' ? EventType::MappingEnd : EventType::SequenceEnd);
    stack_.pop_back();
    ++p_;
  }

  // Skips whitespace, counting lines as libyaml does ("\r\n", "\r" and "\n" each end one).
  // Outside collections libyaml refuses tabs in some places; they are left to it everywhere.
  bool space() {
    if (p_ != end_ && static_cast<unsigned char>(*p_) > ' ') return true;  // the usual case
    const char* p = p_;
    bool ok = true;
    while (p != end_) {
      const char c = *p;
      if (c == ' ') {
        ++p;
      } else if (c == '\n') {
        ++line_;
        ++p;
      } else if (c == '\r') {
        ++line_;
        ++p;
        if (p != end_ && *p == '\n') ++p;
      } else if (c == '\t' && !stack_.empty()) {
        ++p;
      } else {
        ok = c != '\t';
        break;
      }
    }
    p_ = p;
    return ok;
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
    const char* const start = p_ + 1;
    // The usual string: plain ASCII up to its closing quote. Locals keep the scan in registers.
    const char* const end = end_;
    const char* p = skip_plain(start, end);
    while (p != end && kStringBytes[static_cast<unsigned char>(*p)] == kText) ++p;
    if (p != end && *p == '"') {
      p_ = p + 1;
      emit(EventType::Scalar, start, static_cast<std::size_t>(p - start));
      return true;
    }
    p_ = p;
    return string_rest(quote, start);
  }

  // The rest of a string literal that holds escapes or multi-byte characters.
  bool string_rest(const char* quote, const char* start) {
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
          const int length = strconv::utf8_length(at, reinterpret_cast<const unsigned char*>(end_));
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
    const char* from = quote;
    const std::string_view text = json::detail::read_string(from, scratch_);
    const std::size_t at = decoded_.size();
    decoded_.append(text);
    events_.push(PreparedEvent{static_cast<std::uint32_t>(at),
                               static_cast<std::uint32_t>(text.size()), line_, EventType::Scalar,
                               false, true, false});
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
  std::vector<char> stack_;          // '{' or '[' per open collection
  std::vector<std::size_t> opened_;  // the start event of each open collection
  PreparedEvents& events_;
  std::string& decoded_;
  std::string& scratch_;
};

void PreparedEvents::grow() {
  const std::size_t capacity = capacity_ > 0 ? capacity_ * 2 : 256;
  auto bigger = std::make_unique_for_overwrite<PreparedEvent[]>(capacity);
  if (size_ > 0) std::memcpy(bigger.get(), events_.get(), size_ * sizeof(PreparedEvent));
  events_ = std::move(bigger);
  capacity_ = capacity;
}

void PreparedEvents::clear() {
  size_ = 0;
  decoded_.clear();
  tags_.clear();
  found_ = true;
  error_stage_ = Stage::None;
  error_ = {};
}

std::string_view PreparedEvents::tag(const PreparedEvent& e) const {
  const auto index = static_cast<std::uint32_t>(&e - events_.get());
  const auto at = std::lower_bound(tags_.begin(), tags_.end(), index,
                                   [](const Tag& t, std::uint32_t i) { return t.event < i; });
  return std::string_view(decoded_.data() + at->offset, at->size);
}

bool PreparedEvents::read(std::string_view text) {
  clear();
  if (text.size() >= 0xFFFFFFFFu) return false;
  // Room for a text of API objects without regrowth: they hold about one event per six bytes.
  const std::size_t guess = text.size() / 5 + 16;
  if (capacity_ < guess) {
    events_ = std::make_unique_for_overwrite<PreparedEvent[]>(guess);
    capacity_ = guess;
  }
  return JsonTokenizer(text, *this).run();
}

}  // namespace zefra::yaml::detail
