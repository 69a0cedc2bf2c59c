// SPDX-License-Identifier: Apache-2.0
// The events of a text that is not JSON, read once by libyaml through the event stream and kept
// with what that reading met, so that each later reading replays them.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "zefra/base/memory/internal/huge_pages.h"
#include "zefra/base/yaml/internal/json_events.h"
#include "zefra/base/yaml/internal/reader_events.h"

namespace zefra::yaml::detail {

// Reads a text's first document with libyaml, as the reader would, and keeps what it meets.
class Recorder {
 public:
  explicit Recorder(PreparedEvents& out) : out_(out) {}

  bool run(std::string_view text) {
    if (text.size() >= kLimit) return false;
    EventStream in(text, false);
    bool found = false;
    if (VoidResult begun = in.begin_document(found); !begun) {
      return stop(PreparedEvents::Stage::Begin, std::move(begun).error());
    }
    out_.found_ = found;
    if (!found) return true;
    std::vector<std::size_t> open;  // the start events of the collections not closed yet
    do {
      Event e;
      if (VoidResult got = in.next(e); !got) {
        // Skipping an unclosed collection lands on the error.
        for (std::size_t start : open) set_size(start, out_.size_ - 1 - start);
        return stop(PreparedEvents::Stage::Events, std::move(got).error());
      }
      if (!keep(e)) return false;
      if (e.type == EventType::SequenceStart || e.type == EventType::MappingStart) {
        open.push_back(out_.size_ - 1);
      } else if (e.type == EventType::SequenceEnd || e.type == EventType::MappingEnd) {
        set_size(open.back(), out_.size_ - 1 - open.back());
        open.pop_back();
      }
    } while (!open.empty());
    if (VoidResult ended = in.end_document(); !ended) {
      return stop(PreparedEvents::Stage::End, std::move(ended).error());
    }
    return true;
  }

 private:
  // Offsets, sizes and counts are kept in 32 bits.
  static constexpr std::size_t kLimit = 0xFFFFFFFF;

  bool stop(PreparedEvents::Stage stage, Error error) {
    out_.error_stage_ = stage;
    out_.error_ = std::move(error);
    return true;
  }

  void set_size(std::size_t start, std::size_t size) {
    out_.events_[start].size = static_cast<std::uint32_t>(size);
  }

  // Appends `text` to the kept texts; false when it no longer fits.
  bool append(std::string_view text, std::uint32_t& offset) {
    if (out_.decoded_.size() + text.size() >= kLimit) return false;
    offset = static_cast<std::uint32_t>(out_.decoded_.size());
    out_.decoded_.append(text);
    return true;
  }

  bool keep(const Event& e) {
    if (out_.size_ + 1 >= kLimit) return false;
    PreparedEvent kept{0, 0, static_cast<std::uint32_t>(e.line), e.type, e.plain, true,
                       !e.tag.empty()};
    if (e.type == EventType::Scalar) {
      if (!append(e.value, kept.offset)) return false;
      kept.size = static_cast<std::uint32_t>(e.value.size());
    }
    if (kept.tagged) {
      PreparedEvents::Tag tag{static_cast<std::uint32_t>(out_.size_), 0,
                              static_cast<std::uint32_t>(e.tag.size())};
      if (!append(e.tag, tag.offset)) return false;
      out_.tags_.push_back(tag);
    }
    out_.push(kept);
    return true;
  }

  PreparedEvents& out_;
};

bool PreparedEvents::record(std::string_view text) {
  clear();
  found_ = false;
  // A reading tells kept events by their storage: some is there even when the reading fails
  // before its first event.
  if (capacity_ == 0) grow();
  // The texts kept are the scalars' texts, which without aliases fit in the text's size: room
  // taken once, and filled in order, instead of a copy at each doubling.
  decoded_.reserve(text.size());
  memory::advise_huge_pages(decoded_.data(), decoded_.capacity());
  return Recorder(*this).run(text);
}

}  // namespace zefra::yaml::detail
