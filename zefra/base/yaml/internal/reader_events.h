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
#include <memory>
#include <string>
#include <string_view>

#include "zefra/base/error/error.h"
#include "zefra/base/yaml/internal/events.h"
#include "zefra/base/yaml/internal/json_events.h"
#include "zefra/base/yaml/internal/json_pull.h"
#include "zefra/base/yaml/internal/kept_replay.h"
#include "zefra/base/yaml/internal/parsed_events.h"

namespace zefra::yaml::detail {

// One reading's events, from the one source that its text was given when the stream was made:
// kept events replayed (a JSON text tokenized once, or a text libyaml read once), a checked JSON
// text tokenized again as it is read, or libyaml's parser.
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
  // Inlined in the reader's loops, which call it once per node.
  [[gnu::always_inline]] VoidResult next(Event& out) {
    // Kept events are the common case and the cheapest: they are tested first.
    if (source_ == Source::Kept) [[likely]]
      return kept_.next(out);
    if (source_ == Source::Pulled) {
      pulled_.next(out);
      return {};
    }
    return parsed_->next(out);
  }

  // Passes over the rest of a collection whose start event was the last one read, when the
  // source can; false when the caller must read its events.
  bool skip_collection() {
    switch (source_) {
      case Source::Kept:
        kept_.skip_collection();
        return true;
      case Source::Pulled:
        pulled_.skip_collection();
        return true;
      case Source::Parsed:
        break;
    }
    return false;
  }

  // The number of nodes in the sequence whose start event was the last one read, when the source
  // knows it; 0 when unknown.
  std::size_t sequence_length() const {
    switch (source_) {
      case Source::Kept:
        return kept_.sequence_length();
      case Source::Pulled:
        return pulled_.sequence_length();
      case Source::Parsed:
        break;
    }
    return 0;
  }

  // Ends the document whose root node has been read completely. Later documents are ignored, but
  // what directly follows the first one must be well-formed, so trailing garbage is reported.
  VoidResult end_document();

 private:
  enum class Source : std::uint8_t { Kept, Pulled, Parsed };

  void use_prepared(std::string_view text, const PreparedEvents& prepared);

  Source source_ = Source::Parsed;
  std::unique_ptr<PreparedEvents> owned_prepared_;  // a text's own, when not a document's
  const PreparedEvents* prepared_ = nullptr;        // kept or checked, with the first outcome
  KeptReplay kept_;
  JsonPull pulled_;
  std::unique_ptr<ParsedEvents> parsed_;
};

// The short form of a tag for messages: "tag:yaml.org,2002:int" becomes "!!int".
std::string short_tag(std::string_view tag);

}  // namespace zefra::yaml::detail
