// SPDX-License-Identifier: Apache-2.0
// The event source for a text that is not taken as JSON: libyaml's parser, with aliases expanded
// (within a budget, so that a small text cannot expand into a huge one), nesting bounded, and
// JSON string escapes that libyaml refuses (UTF-16 surrogate pairs) taken in. Internal to the
// reader.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zefra/base/error/error.h"
#include "zefra/base/yaml/internal/events.h"

namespace zefra::yaml::detail {

class ParsedEvents {
 public:
  explicit ParsedEvents(std::string_view text);
  ~ParsedEvents();
  ParsedEvents(const ParsedEvents&) = delete;
  ParsedEvents& operator=(const ParsedEvents&) = delete;

  VoidResult begin_document(bool& found);
  VoidResult next(Event& out);
  VoidResult end_document();

  // The 1-based column, in characters of the text, where the last event read starts, or where
  // the error last met lies.
  std::size_t column() const;

 private:
  struct Stored {
    EventType type;
    std::string value;
    std::string tag;
    bool plain;
    std::size_t line;
    std::size_t column;
  };
  struct Recording {
    std::string anchor;
    std::size_t begin;  // first event on the tape
    int depth;          // collection depth before the anchored node began
  };
  struct Parser;

  VoidResult pull_raw(Event& out, std::string_view& anchor, std::string_view& alias);
  VoidResult after_event(const Event& event, std::string_view anchor, bool replayed);
  Error syntax_error();
  // Notes where libyaml's 0-based mark lies.
  void mark(std::size_t line, std::size_t column) {
    line_ = line + 1;
    column_ = column + 1;
  }

  std::size_t text_size_ = 0;
  std::string fixed_text_;  // the input with surrogate pairs rewritten, when it needed that
  std::vector<std::size_t> joined_;  // where in fixed_text_ a pair became one character
  std::size_t line_ = 0;             // 1-based, of the last event read or the error met
  std::size_t column_ = 0;           // in fixed_text_ when there is one
  std::unique_ptr<Parser> parser_;
  int depth_ = 0;

  // Events of anchored nodes, alias expansions included, kept for replaying at their aliases.
  std::deque<Stored> tape_;
  std::vector<Recording> recording_;
  std::map<std::string, std::pair<std::size_t, std::size_t>, std::less<>> anchors_;
  std::size_t replay_at_ = 0;
  std::size_t replay_end_ = 0;
  std::size_t parsed_events_ = 0;
  std::size_t replayed_events_ = 0;
};

}  // namespace zefra::yaml::detail
