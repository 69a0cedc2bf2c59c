// SPDX-License-Identifier: Apache-2.0
// The events of a JSON text that CheckedJson::validate checked, tokenized again one at a time
// as the reader asks for them, so that a large text's events are never all kept. Internal to
// the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zefra/base/error/error.h"
#include "zefra/base/yaml/internal/events.h"
#include "zefra/base/yaml/internal/json_events.h"

namespace zefra::yaml::detail {

// The events of a JSON text that CheckedJson::validate took, tokenized one at a time as they
// are asked for. It repeats none of the validation's checks.
class JsonPull {
 public:
  // `checked` (the check of `text`) must outlive the pull.
  JsonPull(std::string_view text, const CheckedJson& checked);

  // A text the check took holds one document and meets no error at its start or end.
  VoidResult begin_document(bool& found) const {
    found = true;
    return {};
  }
  VoidResult end_document() const { return {}; }
  // Never asked past the root node's end.
  void next(Event& out);
  void skip_collection();
  // The 1-based column, in characters, where the last node event read starts.
  std::size_t column() const;
  // 0 after a mapping's start.
  std::size_t sequence_length() const {
    return open_.back() == '[' ? sequences_[started_ - 1].count : 0;
  }

 private:
  const char* scalar(const char* p, Event& out);
  [[gnu::noinline]] const char* escaped(const char* quote, Event& out);
  void skip_mapping();

  const char* begin_ = nullptr;
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  const char* node_ = nullptr;  // where the last event's node, or its collection's end, starts
  std::uint32_t line_ = 1;
  bool after_value_ = false;   // p_ is past a node: a separator or a closing bracket comes next
  bool at_key_ = false;        // the next node is a mapping's key
  std::uint32_t started_ = 0;  // sequences started so far
  const JsonSequence* sequences_ = nullptr;
  std::vector<char> open_;  // '{' or '[' per open collection
  std::string scratch_;     // the last string with escapes, decoded
};

}  // namespace zefra::yaml::detail
