// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/yaml/internal/parsed_events.h"

#include <yaml.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "zefra/base/strconv/internal/strconv.h"
#include "zefra/base/strconv/internal/utf8.h"

namespace zefra::yaml::detail {
namespace {

// Alias expansion may add this much, plus ten times the text's size, counted in events and
// bytes of scalar text replayed. Ordinary documents stay far below; "billion laughs" texts hit it
// after a few kilobytes of expansion.
constexpr std::size_t kAliasAllowanceBase = 10000;
constexpr std::size_t kAliasAllowanceFactor = 10;

// The code unit of "\uXXXX" at `at` (which points at the backslash), or -1.
long escaped_unit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  return strconv::hex4(text.data() + at + 2, text.data() + text.size());
}

// The bytes of the line break that starts at `at` in YAML's reading (CR LF, CR, LF, NEL, LS,
// PS), or 0.
std::size_t line_break_size(std::string_view text, std::size_t at) {
  const std::string_view rest = text.substr(at);
  if (rest.substr(0, 2) == "\r\n") return 2;
  if (rest[0] == '\r' || rest[0] == '\n') return 1;
  if (rest.substr(0, 2) == "\xC2\x85") return 2;
  if (rest.substr(0, 3) == "\xE2\x80\xA8" || rest.substr(0, 3) == "\xE2\x80\xA9") return 3;
  return 0;
}

bool is_high_surrogate(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Character ranges [begin, end) of the double-quoted scalars of `text`, as libyaml's scanner
// sees them; nullopt when the text does not scan.
std::optional<std::vector<std::pair<std::size_t, std::size_t>>> double_quoted_ranges(
    const std::string& text) {
  yaml_parser_t parser;
  if (!yaml_parser_initialize(&parser)) return std::nullopt;
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                               text.size());
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  bool ok = true;
  for (;;) {
    yaml_token_t token;
    if (!yaml_parser_scan(&parser, &token)) {
      ok = false;
      break;
    }
    const yaml_token_type_t type = token.type;
    if (type == YAML_SCALAR_TOKEN && token.data.scalar.style == YAML_DOUBLE_QUOTED_SCALAR_STYLE) {
      ranges.emplace_back(token.start_mark.index, token.end_mark.index);
    }
    yaml_token_delete(&token);
    if (type == YAML_STREAM_END_TOKEN || type == YAML_NO_TOKEN) break;
  }
  yaml_parser_delete(&parser);
  if (!ok) return std::nullopt;
  return ranges;
}

// JSON writes characters beyond U+FFFF as a pair of UTF-16 escapes ("\ud83d\ude00"), which
// YAML's double-quoted form does not accept. Returns the text with each such pair inside a
// double-quoted scalar replaced by the character itself, or nullopt when nothing needs it;
// `joined` gets where each such character starts in the text returned.
// Escapes elsewhere (plain or single-quoted text, where a backslash is an ordinary character)
// are left alone; so are unpaired surrogates, which libyaml then reports.
std::optional<std::string> join_surrogate_pairs(std::string_view text,
                                                std::vector<std::size_t>& joined) {
  bool candidate = false;
  for (std::size_t at = text.find('\\'); at != std::string_view::npos;
       at = text.find('\\', at + 1)) {
    if (is_high_surrogate(escaped_unit(text, at))) {
      candidate = true;
      break;
    }
  }
  if (!candidate) return std::nullopt;
  // UTF-16 input is decoded by libyaml itself; positions below are for UTF-8 only.
  if (text.size() >= 2 &&
      ((text[0] == '\xFE' && text[1] == '\xFF') || (text[0] == '\xFF' && text[1] == '\xFE'))) {
    return std::nullopt;
  }

  // Find the double-quoted scalars on a copy whose surrogate escapes are made harmless: hex
  // digits replace hex digits, which changes no token boundary anywhere.
  std::string probe(text);
  for (std::size_t at = probe.find('\\'); at != std::string::npos; at = probe.find('\\', at + 1)) {
    const long unit = escaped_unit(probe, at);
    if (unit >= 0xD800 && unit <= 0xDFFF) probe.replace(at + 2, 4, "0041");
  }
  auto ranges = double_quoted_ranges(probe);
  if (!ranges || ranges->empty()) return std::nullopt;

  // libyaml counts positions in characters, after a byte order mark.
  std::size_t byte = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  std::size_t character = 0;
  auto advance_to = [&](std::size_t target) {
    while (byte < text.size() && character < target) {
      ++byte;
      while (byte < text.size() && (static_cast<unsigned char>(text[byte]) & 0xC0) == 0x80) ++byte;
      ++character;
    }
  };

  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (const auto& [begin, end] : *ranges) {
    advance_to(begin);
    const std::size_t from = byte;
    advance_to(end);
    const std::size_t to = byte;
    out.append(text.substr(copied, from - copied));
    for (std::size_t i = from; i < to;) {
      if (text[i] != '\\' || i + 1 >= to) {
        out.push_back(text[i++]);
        continue;
      }
      const long high = escaped_unit(text, i);
      const long low = i + 12 <= to ? escaped_unit(text, i + 6) : -1;
      if (is_high_surrogate(high) && is_low_surrogate(low)) {
        joined.push_back(out.size());
        strconv::append_utf8(
            out, static_cast<char32_t>(0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00)));
        i += 12;
      } else {
        out.append(text.substr(i, 2));  // any other escape, kept whole
        i += 2;
      }
    }
    copied = to;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace

struct ParsedEvents::Parser {
  yaml_parser_t parser;
  yaml_event_t event;
  bool live = false;
  bool ready = false;
  explicit Parser(std::string_view text) {
    ready = yaml_parser_initialize(&parser) != 0;
    if (ready) {
      yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                                   text.size());
    }
  }
  ~Parser() {
    release();
    if (ready) yaml_parser_delete(&parser);
  }
  void release() {
    if (live) yaml_event_delete(&event);
    live = false;
  }
  bool parse() {
    release();
    if (!ready || !yaml_parser_parse(&parser, &event)) return false;
    live = true;
    return true;
  }
};

ParsedEvents::ParsedEvents(std::string_view text) {
  if (auto fixed = join_surrogate_pairs(text, joined_)) {
    fixed_text_ = std::move(*fixed);
    text = fixed_text_;
  }
  text_size_ = text.size();
  parser_ = std::make_unique<Parser>(text);
}

ParsedEvents::~ParsedEvents() = default;

Error ParsedEvents::syntax_error() {
  if (!parser_->ready) return make_error("yaml: out of memory");
  const yaml_parser_t& p = parser_->parser;
  if (p.error == YAML_MEMORY_ERROR) return make_error("yaml: out of memory");
  if (p.problem == nullptr) return make_error("yaml: unknown problem parsing YAML content");
  if (p.error == YAML_READER_ERROR) {
    return make_error("yaml: " + std::string(p.problem) + " at byte " +
                      std::to_string(p.problem_offset));
  }
  mark(p.problem_mark.line, p.problem_mark.column);
  return make_error("yaml: line " + std::to_string(line_) + ": " + std::string(p.problem));
}

// libyaml counts the columns of the text it reads; a surrogate pair it was given as one
// character stood as the twelve of its two escapes in the text.
std::size_t ParsedEvents::column() const {
  if (joined_.empty() || column_ == 0) return column_;
  constexpr std::size_t kPairShrinks = 11;
  const std::string_view text = fixed_text_;
  std::size_t column = column_;
  std::size_t line = 1, at_column = 1, at = 0;
  for (std::size_t joined : joined_) {
    while (at < joined) {
      const std::size_t size = line_break_size(text, at);
      if (size > 0) {
        ++line;
        at_column = 1;
        at += size;
        continue;
      }
      at_column += (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
      ++at;
    }
    if (line == line_ && at_column < column_) column += kPairShrinks;
  }
  return column;
}

VoidResult ParsedEvents::begin_document(bool& found) {
  found = false;
  if (!parser_->parse()) return syntax_error();
  if (parser_->event.type == YAML_STREAM_START_EVENT && !parser_->parse()) return syntax_error();
  found = parser_->event.type == YAML_DOCUMENT_START_EVENT;
  return {};
}

VoidResult ParsedEvents::end_document() {
  if (!parser_->parse()) return syntax_error();
  if (parser_->event.type != YAML_DOCUMENT_END_EVENT) {
    mark(parser_->event.start_mark.line, parser_->event.start_mark.column);
    return make_error("yaml: line " + std::to_string(line_) +
                      ": did not find expected end of document");
  }
  if (!parser_->parse()) return syntax_error();
  parser_->release();
  return {};
}

VoidResult ParsedEvents::pull_raw(Event& out, std::string_view& anchor, std::string_view& alias) {
  if (!parser_->parse()) return syntax_error();
  ++parsed_events_;
  const yaml_event_t& e = parser_->event;
  auto text = [](const yaml_char_t* s) {
    return s == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(s));
  };
  out = Event{};
  mark(e.start_mark.line, e.start_mark.column);
  out.line = line_;
  switch (e.type) {
    case YAML_SCALAR_EVENT:
      out.type = EventType::Scalar;
      out.value = std::string_view(reinterpret_cast<const char*>(e.data.scalar.value),
                                   e.data.scalar.length);
      out.tag = text(e.data.scalar.tag);
      out.plain = e.data.scalar.style == YAML_PLAIN_SCALAR_STYLE && out.tag.empty();
      anchor = text(e.data.scalar.anchor);
      return {};
    case YAML_SEQUENCE_START_EVENT:
      out.type = EventType::SequenceStart;
      out.tag = text(e.data.sequence_start.tag);
      anchor = text(e.data.sequence_start.anchor);
      return {};
    case YAML_MAPPING_START_EVENT:
      out.type = EventType::MappingStart;
      out.tag = text(e.data.mapping_start.tag);
      anchor = text(e.data.mapping_start.anchor);
      return {};
    case YAML_SEQUENCE_END_EVENT:
      out.type = EventType::SequenceEnd;
      return {};
    case YAML_MAPPING_END_EVENT:
      out.type = EventType::MappingEnd;
      return {};
    case YAML_ALIAS_EVENT:
      alias = text(e.data.alias.anchor);
      return {};
    default:
      return make_error("yaml: line " + std::to_string(out.line) + ": unexpected end of document");
  }
}

VoidResult ParsedEvents::after_event(const Event& event, std::string_view anchor, bool replayed) {
  const int depth_before = depth_;
  if (event.type == EventType::SequenceStart || event.type == EventType::MappingStart) {
    if (++depth_ > kMaxDepth) {
      return make_error("yaml: line " + std::to_string(event.line) + ": exceeded max depth of " +
                        std::to_string(kMaxDepth));
    }
  } else if (event.type == EventType::SequenceEnd || event.type == EventType::MappingEnd) {
    --depth_;
  }
  if (!anchor.empty() && !replayed) {
    recording_.push_back(Recording{std::string(anchor), tape_.size(), depth_before});
  }
  if (recording_.empty()) return {};

  tape_.push_back(Stored{event.type, std::string(event.value), std::string(event.tag), event.plain,
                         event.line, column_});
  const Recording& top = recording_.back();
  const bool complete = event.type == EventType::Scalar ? top.begin == tape_.size() - 1
                                                        : (event.type == EventType::SequenceEnd ||
                                                           event.type == EventType::MappingEnd) &&
                                                              depth_ == top.depth;
  if (complete) {
    anchors_.insert_or_assign(top.anchor, std::make_pair(top.begin, tape_.size()));
    recording_.pop_back();
  }
  return {};
}

VoidResult ParsedEvents::next(Event& out) {
  for (;;) {
    if (replay_at_ < replay_end_) {
      const Stored& s = tape_[replay_at_++];
      replayed_events_ += 1 + s.value.size();
      if (replayed_events_ > kAliasAllowanceBase + kAliasAllowanceFactor * text_size_) {
        return make_error("yaml: document contains excessive aliasing");
      }
      out = Event{s.type, s.value, s.tag, s.plain, s.line};
      line_ = s.line;
      column_ = s.column;
      return after_event(out, {}, true);
    }
    std::string_view anchor, alias;
    ZEFRA_TRY(pull_raw(out, anchor, alias));
    if (alias.empty()) return after_event(out, anchor, false);

    auto found = anchors_.find(alias);
    if (found == anchors_.end()) {
      for (const Recording& r : recording_) {
        if (r.anchor == alias) {
          return make_error("yaml: line " + std::to_string(out.line) + ": anchor '" +
                            std::string(alias) + "' value contains itself");
        }
      }
      return make_error("yaml: line " + std::to_string(out.line) + ": unknown anchor '" +
                        std::string(alias) + "' referenced");
    }
    replay_at_ = found->second.first;
    replay_end_ = found->second.second;
  }
}

}  // namespace zefra::yaml::detail
