// SPDX-License-Identifier: Apache-2.0
// Events kept for reading a text again, and the event source that replays them: they are handed
// out again as they are, their aliases expanded and their depth checked already, and a
// collection is skipped or a sequence sized from the counts kept with its start. A JSON text's
// tokens (json_events.h) and libyaml's reading of any other text (recorded_events.h) are kept
// this way. Internal to the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zefra/base/error/error.h"
#include "zefra/base/yaml/internal/events.h"

namespace zefra::yaml::detail {

// The kept events of a text, in order, with the texts that do not lie in the text itself and
// the tags of tagged events.
struct EventTape {
  std::unique_ptr<PreparedEvent[]> events;
  std::size_t size = 0;
  std::size_t capacity = 0;
  std::string texts;  // strings with escapes, decoded, or all recorded texts, one after another
  // Tagged events, by index in the order of the events, with their tags among the texts.
  struct Tag {
    std::uint32_t event;
    std::uint32_t offset;
    std::uint32_t size;
  };
  std::vector<Tag> tags;

  void push(const PreparedEvent& event) {
    if (size == capacity) grow();
    events[size++] = event;
  }
  void grow() { reserve(capacity > 0 ? capacity * 2 : 256); }
  // Room for `room` events, the ones held kept; filled in order, so a large one is advised for
  // huge pages.
  void reserve(std::size_t room);
  // The explicit tag of the tagged event `e`.
  std::string_view tag(const PreparedEvent& e) const;
};

// What a reading of a text met beside its events, kept with them: whether the text holds a
// document, and the error, if any, at the document's start, after the tape's events, or at its
// end. A JSON text the fast path takes always holds a document and meets no error.
struct KeptOutcome {
  enum class Stage : std::uint8_t { None, Begin, Events, End };
  bool found = true;
  Stage error_stage = Stage::None;
  Error error;
  std::size_t error_column = 0;  // 1-based, in characters
};

// A text's events kept with what their reading met: a JSON text's (json_events.h) or libyaml's
// (recorded_events.h), which fill them.
class KeptEvents {
 public:
  const EventTape& tape() const { return tape_; }
  const KeptOutcome& outcome() const { return outcome_; }

 protected:
  EventTape tape_;
  KeptOutcome outcome_;
};

class KeptReplay {
 public:
  // `kept` (kept events of `text`) must outlive the replay.
  KeptReplay(std::string_view text, const KeptEvents& kept)
      : tape_(&kept.tape()),
        outcome_(&kept.outcome()),
        next_(tape_->events.get()),
        stop_(outcome_->error_stage == KeptOutcome::Stage::Events ? next_ + tape_->size : nullptr),
        text_(text.data()),
        texts_(tape_->texts.data()) {}

  VoidResult begin_document(bool& found) {
    found = false;
    if (outcome_->error_stage == KeptOutcome::Stage::Begin) return failure();
    found = outcome_->found;
    return {};
  }
  VoidResult end_document() {
    if (outcome_->error_stage == KeptOutcome::Stage::End) return failure();
    return {};
  }

  // The reader never asks past the root node's end, which is the last event, unless the first
  // reading stopped at an error there.
  [[gnu::always_inline]] VoidResult next(Event& out) {
    if (next_ == stop_) return failure();
    const PreparedEvent& e = *next_++;
    out.type = e.type;
    out.value = std::string_view((e.decoded ? texts_ : text_) + e.offset, e.size);
    out.tag = e.tagged ? tape_->tag(e) : std::string_view();
    out.plain = e.plain;
    out.line = e.line;
    return {};
  }

  // Passes over the rest of the collection whose start was the last event.
  void skip_collection() {
    const PreparedEvent* start = next_ - 1;
    next_ = start + start->size + 1;
  }

  // Whether the replay has met the recorded reading's error.
  bool failed() const { return failed_; }
  std::size_t error_column() const { return outcome_->error_column; }
  // The events handed out or passed over so far.
  std::size_t delivered() const { return static_cast<std::size_t>(next_ - tape_->events.get()); }

  // The number of nodes in the sequence whose start was the last event.
  std::size_t sequence_length() const {
    const PreparedEvent* const end = next_ - 1 + next_[-1].size;
    std::size_t length = 0;
    for (const PreparedEvent* e = next_; e < end; ++length) {
      e += e->type == EventType::Scalar ? 1 : e->size + 1;
    }
    return length;
  }

 private:
  [[gnu::noinline]] Error failure() {
    failed_ = true;
    return outcome_->error;
  }

  const EventTape* tape_;
  const KeptOutcome* outcome_;
  const PreparedEvent* next_;
  const PreparedEvent* stop_;  // where the recorded reading met its error
  const char* text_;
  const char* texts_;
  bool failed_ = false;
};

}  // namespace zefra::yaml::detail
