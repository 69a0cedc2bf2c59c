// SPDX-License-Identifier: Apache-2.0
// A fast event source for the YAML reader. Most texts the reader sees are JSON; for a text that is
// one JSON value, this produces exactly the node events libyaml's parser would (a double-quoted
// scalar for every string, its escapes decoded; a plain scalar for every number, true, false and
// null; flow mappings and sequences; the same 1-based lines), without libyaml.
//
// It takes a text only when libyaml would read it to the same events without complaint, and
// declines the whole text otherwise, before any event is handed out: texts that are not JSON or
// not only JSON, a byte-order mark before the value, tabs outside a collection, unpaired UTF-16
// surrogate escapes, a key whose ":" is on a later line, nesting deeper than the reader allows,
// texts of 4 GiB or more. libyaml then reads the text.
//
// Two rules of libyaml's are not kept, because JSON has neither and the JSON writer writes what
// they refuse, which would then be lost to the reader: a key is taken at any length (libyaml
// forgets one whose ":" comes more than 1024 characters after its start), and a string takes
// every character JSON allows as that character (libyaml refuses DEL, the C1 controls but NEL,
// U+FFFE and U+FFFF, and takes NEL, U+2028 and U+2029 as line breaks). A text read by libyaml
// keeps its rules.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zefra/base/error/error.h"
#include "zefra/base/yaml/internal/events.h"

namespace zefra::yaml::detail {

// The events of a text's first document, prepared to be read several times: checked once in a
// JSON text (`validate`) and tokenized again at each reading (JsonPull), or tokenized from a JSON
// text and kept (`read`), or recorded from libyaml's parser for any other text (`record`), with
// what the reading met at its beginning, its end or in between, so each later reading gives
// exactly what a reading of the text itself gives.
class PreparedEvents {
 public:
  // Texts smaller than this keep their events (`read`): in memory at hand, tokenizing once and
  // walking kept events beats tokenizing twice. Larger ones are validated (`validate`), so their
  // events, about 2.7 times the text's size, are never all kept.
  static constexpr std::size_t kKeptBelow = std::size_t{8} << 20;

  // A JSON text's events, kept or validated by its size. False when the text is declined.
  bool prepare(std::string_view text) {
    return text.size() < kKeptBelow ? read(text) : validate(text);
  }
  // Checks that `text`, which must outlive the events, is one JSON value the fast path takes, and
  // keeps only where each sequence ends and how many nodes it holds, so a reading can size one,
  // or skip it, without walking it; a mapping is skipped by tokenizing it. Takes exactly the texts `read` takes. False when the text is declined. Storage is kept
  // for the next text.
  bool validate(std::string_view text);
  // Reads all events of `text`, which must outlive them. False when the text is declined; the
  // events are then unusable. Storage is kept for the next text.
  bool read(std::string_view text);
  // Reads the text with libyaml and keeps its events, texts and outcome. False when they do not
  // fit the compact form (more than 4 GiB of texts after aliases are expanded); the events are
  // then unusable (recorded_events.cc).
  bool record(std::string_view text);

  // Whether the text was validated only: its events are tokenized at each reading.
  bool lazy() const { return lazy_; }
  // The validated text's sequences, in the order of their starts.
  const JsonSequence* sequences() const { return sequences_.data(); }
  std::size_t sequence_count() const { return sequences_.size(); }

  const PreparedEvent* events() const { return events_.get(); }
  const char* decoded() const { return decoded_.data(); }  // where kept texts' offsets start
  std::size_t size() const { return size_; }

  // What a recorded reading met: whether the text holds a document, and the error, if any, at
  // the document's start, after `size()` events, or at its end.
  enum class Stage : std::uint8_t { None, Begin, Events, End };
  bool found() const { return found_; }
  Stage error_stage() const { return error_stage_; }
  const Error& error() const { return error_; }
  // The explicit tag of the tagged event `e`.
  std::string_view tag(const PreparedEvent& e) const;

 private:
  friend class KeptEvents;
  friend class Recorder;

  void push(const PreparedEvent& event) {
    if (size_ == capacity_) grow();
    events_[size_++] = event;
  }
  void grow() { reserve(capacity_ > 0 ? capacity_ * 2 : 256); }
  // Room for `capacity` events, the ones held kept; filled in order, so a large one is advised
  // for huge pages.
  void reserve(std::size_t capacity);
  // Starts over for a new text, keeping the storage.
  void clear();

  std::unique_ptr<PreparedEvent[]> events_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::string decoded_;  // texts of strings with escapes, or all recorded texts, one after another
  std::string scratch_;
  bool found_ = true;
  Stage error_stage_ = Stage::None;
  Error error_;
  // Tagged events, by index in the order of the events, with their tags among the kept texts.
  struct Tag {
    std::uint32_t event;
    std::uint32_t offset;
    std::uint32_t size;
  };
  std::vector<Tag> tags_;
  bool lazy_ = false;
  std::vector<JsonSequence> sequences_;
};

}  // namespace zefra::yaml::detail
