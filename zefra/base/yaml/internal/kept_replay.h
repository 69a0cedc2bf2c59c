// SPDX-License-Identifier: Apache-2.0
// The event source for a document whose events are kept (json_events.h): they are handed out
// again as they are, their aliases expanded and their depth checked already, and a collection
// is skipped or a sequence sized from the counts kept with its start. Internal to the reader.
#pragma once

#include <cstddef>
#include <string_view>

#include "zefra/base/error/error.h"
#include "zefra/base/yaml/internal/events.h"
#include "zefra/base/yaml/internal/json_events.h"

namespace zefra::yaml::detail {

class KeptReplay {
 public:
  // `events` (kept events of `text`) must outlive the replay.
  void start(std::string_view text, const PreparedEvents& events) {
    events_ = &events;
    next_ = events.events();
    if (events.error_stage() == PreparedEvents::Stage::Events) stop_ = next_ + events.size();
    text_ = text.data();
    texts_ = events.decoded();
  }

  // The reader never asks past the root node's end, which is the last event, unless the first
  // reading stopped at an error there.
  [[gnu::always_inline]] VoidResult next(Event& out) {
    if (next_ == stop_) return events_->error();
    const PreparedEvent& e = *next_++;
    out.type = e.type;
    out.value = std::string_view((e.decoded ? texts_ : text_) + e.offset, e.size);
    out.tag = e.tagged ? events_->tag(e) : std::string_view();
    out.plain = e.plain;
    out.line = e.line;
    return {};
  }

  // Passes over the rest of the collection whose start was the last event.
  void skip_collection() {
    const PreparedEvent* start = next_ - 1;
    next_ = start + start->size + 1;
  }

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
  const PreparedEvents* events_ = nullptr;
  const PreparedEvent* next_ = nullptr;
  const PreparedEvent* stop_ = nullptr;  // where the recorded reading met its error
  const char* text_ = nullptr;
  const char* texts_ = nullptr;
};

}  // namespace zefra::yaml::detail
