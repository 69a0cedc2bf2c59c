// SPDX-License-Identifier: Apache-2.0
// The YAML reader's view of its input: a pull stream of node events for the first document of a
// text, with aliases expanded (within a budget, so a small text cannot expand into a huge one),
// nesting bounded, and JSON string escapes that libyaml refuses (UTF-16 surrogate pairs) taken
// in. Errors carry the reader's "yaml: line N: ..." texts. The events come from libyaml's parser,
// or, for a text that is plain JSON, from a JSON tokenizer that yields the very same events (kept
// from its one run over the text, or tokenized as they are asked for from a text it checked),
// or from a document's events kept from an earlier reading.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "zefra/base/error/error.h"
#include "zefra/base/yaml/internal/events.h"
#include "zefra/base/yaml/internal/json_events.h"
#include "zefra/base/yaml/internal/json_pull.h"
#include "zefra/base/yaml/internal/kept_replay.h"
#include "zefra/base/yaml/internal/parsed_events.h"
#include "zefra/base/yaml/internal/recorded_events.h"
#include "zefra/base/yaml/reader.h"

namespace zefra::yaml::detail {

// The events of a text prepared to be read several times, each reading giving exactly what a
// reading of the text itself gives: a JSON text's kept or checked, or libyaml's recorded.
struct PreparedEvents : std::variant<KeptJson, CheckedJson, RecordedEvents> {
  using variant::variant;
};

// A JSON text's events, kept, checked, or either by its size; nullopt when the fast path declines
// the text.
std::optional<PreparedEvents> keep_json(std::string_view text);
std::optional<PreparedEvents> check_json(std::string_view text);
std::optional<PreparedEvents> prepare_json(std::string_view text);

// A document's events, for the readings of it.
struct DocumentEvents {
  static const PreparedEvents* of(const Document& document) { return document.events_.get(); }
};

// One reading's events, from the one source that its text was given when the stream was made:
// kept events replayed (a JSON text tokenized once, or a text libyaml read once), a checked JSON
// text tokenized again as it is read, or libyaml's parser.
class EventStream {
 public:
  // The JSON fast path when it takes the text, else libyaml's parser.
  explicit EventStream(std::string_view text);
  // The events of `text` prepared already (they must outlive the stream), or libyaml's parser
  // over the text when `prepared` is null.
  EventStream(std::string_view text, const PreparedEvents* prepared);
  ~EventStream();
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  // Moves to the first document. Sets `found` false when the text holds none (empty text, only
  // comments).
  VoidResult begin_document(bool& found) {
    return std::visit([&](auto& source) { return source.begin_document(found); }, source_);
  }

  // The next node event of the document. The texts it refers to stay valid until the next call.
  // Inlined in the reader's loops, which call it once per node.
  [[gnu::always_inline]] VoidResult next(Event& out) {
    // Kept events are the common case and the cheapest: they are tested first.
    if (auto* kept = std::get_if<KeptReplay>(&source_)) [[likely]]
      return kept->next(out);
    if (auto* pulled = std::get_if<JsonPull>(&source_)) {
      pulled->next(out);
      return {};
    }
    return std::get<ParsedEvents>(source_).next(out);
  }

  // Passes over the rest of a collection whose start event was the last one read, when the
  // source can; false when the caller must read its events.
  bool skip_collection() {
    if (auto* kept = std::get_if<KeptReplay>(&source_)) {
      kept->skip_collection();
      return true;
    }
    if (auto* pulled = std::get_if<JsonPull>(&source_)) {
      pulled->skip_collection();
      return true;
    }
    return false;
  }

  // The number of nodes in the sequence whose start event was the last one read, when the source
  // knows it; 0 when unknown.
  std::size_t sequence_length() const {
    if (const auto* kept = std::get_if<KeptReplay>(&source_)) return kept->sequence_length();
    if (const auto* pulled = std::get_if<JsonPull>(&source_)) return pulled->sequence_length();
    return 0;
  }

  // The 1-based column, in characters, of where the reading is: where the last event read
  // starts, or where the error met lies; 0 when that is not known. Read again from the text for
  // kept events, so meant for reporting an error once.
  std::size_t column() const;

  // Ends the document whose root node has been read completely. Later documents are ignored, but
  // what directly follows the first one must be well-formed, so trailing garbage is reported.
  VoidResult end_document() {
    return std::visit([](auto& source) { return source.end_document(); }, source_);
  }

 private:
  using Source = std::variant<KeptReplay, JsonPull, ParsedEvents>;
  static Source open(std::string_view text, const PreparedEvents* prepared);

  std::string_view text_;
  std::optional<PreparedEvents> owned_;  // a text's own, when not a document's
  const PreparedEvents* prepared_;       // the events read, when not libyaml's parser
  Source source_;
};

// The short form of a tag for messages: "tag:yaml.org,2002:int" becomes "!!int".
std::string short_tag(std::string_view tag);

}  // namespace zefra::yaml::detail
