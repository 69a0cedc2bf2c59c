// SPDX-License-Identifier: Apache-2.0
// The reader's node events, as every event source gives them and as a document keeps them.
// Internal to the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zefra::yaml::detail {

// Collections nested deeper than this are refused rather than walked recursively.
inline constexpr int kMaxDepth = 1000;

enum class EventType : std::uint8_t {
  Scalar,
  SequenceStart,
  SequenceEnd,
  MappingStart,
  MappingEnd
};

struct Event {
  EventType type = EventType::Scalar;
  std::string_view value;  // scalar text
  std::string_view tag;    // explicit tag in libyaml's expanded form ("tag:yaml.org,2002:str")
  bool plain = false;      // an untagged plain scalar: its value is resolved from its text
  std::size_t line = 0;    // 1-based line where the node starts
};

// An event kept for reading again (kept_replay.h): compact, its text in the input or among the
// kept texts, by offset.
struct PreparedEvent {
  std::uint32_t offset;  // of the scalar text
  std::uint32_t size;    // of the text; for a collection's start, the events up to its end
  std::uint32_t line;    // 1-based line where the node (or the collection's end) starts
  EventType type;
  bool plain;
  bool decoded;  // the text is among the kept ones, not in the input
  bool tagged;   // the node has an explicit tag (EventTape::tag)
};

// A sequence of a validated JSON text (json_events.h), by the order of its start: what lets a
// reading size it, or skip it, without tokenizing what it holds. Mappings are not kept: the
// reader sizes none, skips few, and they are most of a text's collections.
struct JsonSequence {
  std::uint32_t end;    // offset of the closing bracket
  std::uint32_t line;   // line of the closing bracket
  std::uint32_t inner;  // sequences nested in it, at any depth
  std::uint32_t count;  // nodes directly in it
};

}  // namespace zefra::yaml::detail
