// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/yaml/internal/recorded_events.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "zefra/base/memory/internal/huge_pages.h"
#include "zefra/base/yaml/internal/parsed_events.h"

namespace zefra::yaml::detail {
namespace {

// Offsets, sizes and counts are kept in 32 bits.
constexpr std::size_t kLimit = 0xFFFFFFFF;

// Appends `text` to the kept texts; false when it no longer fits.
bool append(EventTape& tape, std::string_view text, std::uint32_t& offset) {
  if (tape.texts.size() + text.size() >= kLimit) return false;
  offset = static_cast<std::uint32_t>(tape.texts.size());
  tape.texts.append(text);
  return true;
}

bool keep(EventTape& tape, const Event& e) {
  if (tape.size + 1 >= kLimit) return false;
  PreparedEvent kept{
      0, 0, static_cast<std::uint32_t>(e.line), e.type, e.plain, true, !e.tag.empty()};
  if (e.type == EventType::Scalar) {
    if (!append(tape, e.value, kept.offset)) return false;
    kept.size = static_cast<std::uint32_t>(e.value.size());
  }
  if (kept.tagged) {
    EventTape::Tag tag{static_cast<std::uint32_t>(tape.size), 0,
                       static_cast<std::uint32_t>(e.tag.size())};
    if (!append(tape, e.tag, tag.offset)) return false;
    tape.tags.push_back(tag);
  }
  tape.push(kept);
  return true;
}

void set_size(EventTape& tape, std::size_t start, std::size_t size) {
  tape.events[start].size = static_cast<std::uint32_t>(size);
}

// The error that ends the recorded reading, and where it met it.
bool stop(KeptOutcome& outcome, KeptOutcome::Stage stage, Error error, std::size_t column) {
  outcome.error_stage = stage;
  outcome.error = std::move(error);
  outcome.error_column = column;
  return true;
}

}  // namespace

bool RecordedEvents::record(std::string_view text) {
  if (text.size() >= kLimit) return false;
  // A replay starts from the tape's storage: some is there even when the reading fails before
  // its first event.
  if (tape_.capacity == 0) tape_.grow();
  // The texts kept are the scalars' texts, which without aliases fit in the text's size: room
  // taken once, and filled in order, instead of a copy at each doubling.
  tape_.texts.reserve(text.size());
  memory::advise_huge_pages(tape_.texts.data(), tape_.texts.capacity());

  ParsedEvents in(text);
  bool found = false;
  if (VoidResult begun = in.begin_document(found); !begun) {
    return stop(outcome_, KeptOutcome::Stage::Begin, std::move(begun).error(), in.column());
  }
  outcome_.found = found;
  if (!found) return true;
  std::vector<std::size_t> open;  // the start events of the collections not closed yet
  do {
    Event e;
    if (VoidResult got = in.next(e); !got) {
      // Skipping an unclosed collection lands on the error.
      for (std::size_t start : open) set_size(tape_, start, tape_.size - 1 - start);
      return stop(outcome_, KeptOutcome::Stage::Events, std::move(got).error(), in.column());
    }
    if (!keep(tape_, e)) return false;
    if (e.type == EventType::SequenceStart || e.type == EventType::MappingStart) {
      open.push_back(tape_.size - 1);
    } else if (e.type == EventType::SequenceEnd || e.type == EventType::MappingEnd) {
      set_size(tape_, open.back(), tape_.size - 1 - open.back());
      open.pop_back();
    }
  } while (!open.empty());
  if (VoidResult ended = in.end_document(); !ended) {
    return stop(outcome_, KeptOutcome::Stage::End, std::move(ended).error(), in.column());
  }
  return true;
}

}  // namespace zefra::yaml::detail
