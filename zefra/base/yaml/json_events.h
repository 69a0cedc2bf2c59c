// A fast event source for the YAML reader. Most texts the reader sees are JSON; for a text that is
// one JSON value, this produces exactly the node events libyaml's parser would (a double-quoted
// scalar for every string, its escapes decoded; a plain scalar for every number, true, false and
// null; flow mappings and sequences; the same 1-based lines), without libyaml.
//
// It takes a text only when libyaml would read it to the same events without complaint, and
// declines the whole text otherwise, before any event is handed out: texts that are not JSON or
// not only JSON, a byte-order mark, tabs outside a collection, characters libyaml refuses or takes
// as line breaks (C1 controls, U+2028, U+2029, U+FEFF, U+FFFE, U+FFFF), unpaired UTF-16 surrogate
// escapes, a key whose ":" is on a later line or more than 1024 characters after its start,
// nesting deeper than the reader allows, texts of 4 GiB or more. libyaml then reads the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zefra/base/yaml/reader_events.h"

namespace zefra::yaml::detail {

struct JsonEvent {
  const char* value = nullptr;  // scalar text, in the input or in the decoded strings
  std::uint32_t size = 0;
  std::uint32_t line = 0;  // 1-based line where the node (or the collection's end) starts
  EventType type = EventType::Scalar;
  bool plain = false;
};

class JsonEvents {
 public:
  // Reads all events of `text`, which must outlive them. False when the text is declined; the
  // events are then unusable.
  bool read(std::string_view text);

  const std::vector<JsonEvent>& events() const { return events_; }

 private:
  std::vector<JsonEvent> events_;
  std::string decoded_;  // texts of strings with escapes; never reallocated while reading
  std::string scratch_;
};

}  // namespace zefra::yaml::detail
