// SPDX-License-Identifier: Apache-2.0
// The YAML reader's view of its input: a pull stream of node events for the first document of a
// text, with aliases expanded (within a budget, so a small text cannot expand into a huge one),
// nesting bounded, and JSON string escapes that libyaml refuses (UTF-16 surrogate pairs) taken
// in. Errors carry the reader's "yaml: line N: ..." texts. The events come from libyaml's parser,
// or, for a text that is plain JSON, from a JSON tokenizer that yields the very same events (kept
// from its one run over the text, or tokenized as they are asked for from a text it validated),
// or from a document's events kept from an earlier reading (json_events.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zefra/base/error/error.h"
#include "zefra/base/yaml/events.h"
#include "zefra/base/yaml/json_pull.h"

namespace zefra::yaml::detail {

class EventStream {
 public:
  // With `json_fast_path` false, libyaml reads every text (so tests can compare the two).
  explicit EventStream(std::string_view text, bool json_fast_path = true);
  // The events of `text` prepared already (they must outlive the stream), or libyaml's parser
  // over the text when `prepared` is null.
  EventStream(std::string_view text, const PreparedEvents* prepared);
  ~EventStream();
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  // Moves to the first document. Sets `found` false when the text holds none (empty text, only
  // comments).
  VoidResult begin_document(bool& found);

  // The next node event of the document. The texts it refers to stay valid until the next call.
  VoidResult next(Event& out) {
    if (prepared_next_ != nullptr) {
      // Prepared events have their aliases expanded and their depth checked already: they pass
      // as they are. The reader never asks past the root node's end, which is the last event,
      // unless the first reading stopped at an error there.
      if (prepared_next_ == prepared_stop_) return stop_error();
      const PreparedEvent& e = *prepared_next_++;
      out.type = e.type;
      out.value =
          std::string_view((e.decoded ? prepared_texts_ : prepared_text_) + e.offset, e.size);
      out.tag = e.tagged ? tag_of(e) : std::string_view();
      out.plain = e.plain;
      out.line = e.line;
      return {};
    }
    if (json_.active()) {
      json_.next(out);
      return {};
    }
    return next_parsed(out);
  }

  // Passes over the rest of a collection whose start event was the last one read, when the
  // events are prepared ones; false when the caller must read them.
  bool skip_collection() {
    if (json_.active()) {
      json_.skip_collection();
      return true;
    }
    if (prepared_next_ == nullptr) return false;
    const PreparedEvent* start = prepared_next_ - 1;
    prepared_next_ = start + start->size + 1;
    return true;
  }

  // The number of nodes in the sequence whose start event was the last one read, when the events
  // are prepared ones; 0 when unknown.
  std::size_t sequence_length() const {
    if (json_.active()) return json_.sequence_length();
    if (prepared_next_ == nullptr) return 0;
    const PreparedEvent* const end = prepared_next_ - 1 + prepared_next_[-1].size;
    std::size_t length = 0;
    for (const PreparedEvent* e = prepared_next_; e < end; ++length) {
      e += e->type == EventType::Scalar ? 1 : e->size + 1;
    }
    return length;
  }

  // Ends the document whose root node has been read completely. Later documents are ignored, but
  // what directly follows the first one must be well-formed, so trailing garbage is reported.
  VoidResult end_document();

 private:
  struct Stored {
    EventType type;
    std::string value;
    std::string tag;
    bool plain;
    std::size_t line;
  };
  struct Recording {
    std::string anchor;
    std::size_t begin;  // first event on the tape
    int depth;          // collection depth before the anchored node began
  };
  struct Parser;

  VoidResult next_parsed(Event& out);
  Error stop_error() const;
  std::string_view tag_of(const PreparedEvent& e) const;
  VoidResult pull_raw(Event& out, std::string_view& anchor, std::string_view& alias);
  VoidResult after_event(const Event& event, std::string_view anchor, bool replayed);
  Error syntax_error() const;

  void start_parser(std::string_view text);
  void use_prepared(std::string_view text, const PreparedEvents* prepared);

  std::size_t text_size_ = 0;
  // Either prepared events (owned, of a JSON text, or borrowed from a document), tokenized
  // afresh from a validated JSON text or kept ones, or libyaml's parser over the text.
  std::unique_ptr<PreparedEvents> owned_prepared_;
  JsonPull json_;
  const PreparedEvents* prepared_ = nullptr;
  const PreparedEvent* prepared_next_ = nullptr;
  const PreparedEvent* prepared_stop_ = nullptr;  // where the recorded reading met its error
  const char* prepared_text_ = nullptr;
  const char* prepared_texts_ = nullptr;
  std::string fixed_text_;  // the input with surrogate pairs rewritten, when it needed that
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

// The short form of a tag for messages: "tag:yaml.org,2002:int" becomes "!!int".
std::string short_tag(std::string_view tag);

}  // namespace zefra::yaml::detail
