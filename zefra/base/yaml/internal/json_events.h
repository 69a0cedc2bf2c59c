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
#include <string_view>
#include <vector>

#include "zefra/base/yaml/internal/events.h"
#include "zefra/base/yaml/internal/kept_replay.h"

namespace zefra::yaml::detail {

// Texts smaller than this keep their events (KeptJson): in memory at hand, tokenizing once and
// walking kept events beats tokenizing twice. Larger ones are checked (CheckedJson), so their
// events, about 2.7 times the text's size, are never all kept.
inline constexpr std::size_t kJsonKeptBelow = std::size_t{8} << 20;

// A JSON text's events, tokenized once and kept, to be replayed at each reading.
// A text the fast path takes holds a document and meets no error.
class KeptJson : public KeptEvents {
 public:
  // Reads all events of `text`, which must outlive them. False when the text is declined; the
  // events are then unusable.
  bool read(std::string_view text);
};

// A JSON text checked once and tokenized again at each reading (JsonPull), keeping only where
// each sequence ends and how many nodes it holds, so a reading can size one, or skip it, without
// walking it; a mapping is skipped by tokenizing it.
class CheckedJson {
 public:
  // Checks that `text`, which must outlive the check, is one JSON value the fast path takes.
  // Takes exactly the texts KeptJson::read takes. False when the text is declined.
  bool validate(std::string_view text);

  // The text's sequences, in the order of their starts.
  const std::vector<JsonSequence>& sequences() const { return sequences_; }

 private:
  std::vector<JsonSequence> sequences_;
};

}  // namespace zefra::yaml::detail
