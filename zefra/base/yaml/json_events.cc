// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/yaml/internal/json_events.h"
#include "zefra/base/yaml/internal/json_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zefra/base/json/internal/syntax.h"
#include "zefra/base/json/internal/text.h"
#include "zefra/base/memory/internal/huge_pages.h"
#include "zefra/base/strconv/internal/strconv.h"
#include "zefra/base/strconv/internal/utf8.h"

namespace zefra::yaml::detail {

using namespace json_scan;

// What the tokenizer does with the events of a text: keep them all (Keeper), or only what
// a later tokenizing needs to size and skip sequences (Sequences).

// Every event, compact, the texts of strings with escapes decoded among the kept texts.
class Keeper {
 public:
  Keeper(std::string_view text, EventTape& tape) : begin_(text.data()), tape_(tape) {}

  void open(EventType type, std::uint32_t line) {
    opened_.push_back(tape_.size);
    emit(type, nullptr, 0, false, line);
  }
  // A start event's size counts the events up to and including its collection's end.
  void close(EventType type, const char* /*bracket*/, std::uint32_t line) {
    tape_.events[opened_.back()].size = static_cast<std::uint32_t>(tape_.size - opened_.back());
    opened_.pop_back();
    emit(type, nullptr, 0, false, line);
  }
  void scalar(const char* value, std::size_t size, bool plain, std::uint32_t line) {
    emit(EventType::Scalar, value, size, plain, line);
  }
  void escaped(const char* quote, std::uint32_t line) {
    const char* from = quote;
    const std::string_view text = json::detail::read_string(from, scratch_);
    const std::size_t at = tape_.texts.size();
    tape_.texts.append(text);
    tape_.push(PreparedEvent{static_cast<std::uint32_t>(at),
                             static_cast<std::uint32_t>(text.size()), line, EventType::Scalar,
                             false, true, false});
  }

 private:
  // An event whose text, if any, lies in the input.
  void emit(EventType type, const char* value, std::size_t size, bool plain, std::uint32_t line) {
    const auto offset = static_cast<std::uint32_t>(value == nullptr ? 0 : value - begin_);
    tape_.push(
        PreparedEvent{offset, static_cast<std::uint32_t>(size), line, type, plain, false, false});
  }

  const char* const begin_;
  EventTape& tape_;
  std::vector<std::size_t> opened_;  // the start event of each open collection
  std::string scratch_;
};

// Where each sequence ends and how many nodes it holds, sixteen bytes per sequence.
class Sequences {
 public:
  Sequences(std::string_view text, std::vector<JsonSequence>& out)
      : begin_(text.data()), out_(out) {
    open_.reserve(static_cast<std::size_t>(kMaxDepth) + 1);
    open_.push_back(Open{kMapping, 0});  // the root's, which counts nothing anyone asks for
  }

  void open(EventType type, std::uint32_t /*line*/) {
    ++open_.back().count;
    if (type == EventType::MappingStart) {
      open_.push_back(Open{kMapping, 0});
      return;
    }
    open_.push_back(Open{static_cast<std::uint32_t>(out_.size()), 0});
    out_.emplace_back();
  }
  void close(EventType /*type*/, const char* bracket, std::uint32_t line) {
    const Open& o = open_.back();
    if (o.index != kMapping) {
      out_[o.index] = JsonSequence{static_cast<std::uint32_t>(bracket - begin_), line,
                                   static_cast<std::uint32_t>(out_.size() - o.index - 1), o.count};
    }
    open_.pop_back();
  }
  void scalar(const char* /*value*/, std::size_t /*size*/, bool /*plain*/, std::uint32_t /*line*/) {
    ++open_.back().count;
  }
  void escaped(const char* /*quote*/, std::uint32_t /*line*/) { ++open_.back().count; }

 private:
  static constexpr std::uint32_t kMapping = 0xFFFFFFFFu;
  struct Open {
    std::uint32_t index;  // in out_, or kMapping
    std::uint32_t count;  // nodes so far
  };
  const char* const begin_;
  std::vector<JsonSequence>& out_;
  std::vector<Open> open_;
};

namespace {

// Takes a text or declines it, by the rules in json_events.h, handing the events of a text it
// takes to `Sink` as it goes.
template <class Sink>
class JsonTokenizer {
 public:
  JsonTokenizer(std::string_view text, Sink& sink)
      : p_(text.data()), end_(text.data() + text.size()), sink_(sink) {}
  bool run() {
    if (!space()) return false;
    for (;;) {
      // A value starts at p_.
      if (p_ == end_) return false;
      const char c = *p_;
      if (c == '{' || c == '[') {
        if (stack_.size() >= static_cast<std::size_t>(kMaxDepth)) return false;
        sink_.open(c == '{' ? EventType::MappingStart : EventType::SequenceStart, line_);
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
  void close() {
    sink_.close(stack_.back() == '{' ? EventType::MappingEnd : EventType::SequenceEnd, p_, line_);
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

  // A member's key and its ":", on the key's line as libyaml wants it. libyaml also forgets a key
  // whose ":" comes more than 1024 characters after its start; JSON has no such limit, and the
  // JSON writer writes such keys, so a JSON text's keys are taken at any length.
  bool key() {
    if (p_ == end_ || *p_ != '"') return false;
    const std::uint32_t line = line_;
    if (!string()) return false;
    if (!space() || line_ != line || p_ == end_ || *p_ != ':') return false;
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
        sink_.scalar(start, static_cast<std::size_t>(p_ - start), true, line_);
        return true;
    }
  }

  bool word(std::string_view w) {
    if (static_cast<std::size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w)
      return false;
    sink_.scalar(p_, w.size(), true, line_);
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
  // the JSON reader's routine (once this scan has made sure it decodes them as libyaml would).
  bool string() {
    const char* const quote = p_;
    const char* const start = p_ + 1;
    // The usual string: plain ASCII up to its closing quote. Locals keep the scan in registers.
    const char* const end = end_;
    const char* p = skip_plain(start, end);
    while (p != end && kStringBytes[static_cast<unsigned char>(*p)] == kText) ++p;
    if (p != end && *p == '"') {
      p_ = p + 1;
      sink_.scalar(start, static_cast<std::size_t>(p - start), false, line_);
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
          if (length == 0) return false;
          p_ += length;
        }
      }
    }
  closed:
    const std::size_t size = static_cast<std::size_t>(p_ - start);
    ++p_;
    if (escaped) {
      sink_.escaped(quote, line_);
    } else {
      sink_.scalar(start, size, false, line_);
    }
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
        const long unit = strconv::hex4(p_ + 2, end_);
        if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
        p_ += 6;
        if (unit < 0xD800 || unit > 0xDBFF) return true;
        if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u') return false;
        const long low = strconv::hex4(p_ + 2, end_);
        if (low < 0xDC00 || low > 0xDFFF) return false;
        p_ += 6;
        return true;
      }
      default:
        return false;
    }
  }

  const char* p_;
  const char* const end_;
  std::uint32_t line_ = 1;
  std::vector<char> stack_;  // '{' or '[' per open collection
  Sink& sink_;
};

}  // namespace

bool CheckedJson::validate(std::string_view text) {
  sequences_.clear();
  if (text.size() >= 0xFFFFFFFFu) return false;
  // Room for a text of API objects without regrowth: they hold about one sequence per hundred
  // and fifty bytes. Room not used is never touched.
  sequences_.reserve(text.size() / 64 + 16);
  memory::advise_huge_pages(sequences_.data(), sequences_.capacity() * sizeof(JsonSequence));
  Sequences sink(text, sequences_);
  return JsonTokenizer(text, sink).run();
}

bool KeptJson::read(std::string_view text) {
  tape_.size = 0;
  tape_.texts.clear();
  if (text.size() >= 0xFFFFFFFFu) return false;
  // Room for a text of API objects without regrowth: they hold about one event per six bytes.
  const std::size_t guess = text.size() / 5 + 16;
  if (tape_.capacity < guess) tape_.reserve(guess);
  Keeper sink(text, tape_);
  return JsonTokenizer(text, sink).run();
}

}  // namespace zefra::yaml::detail
