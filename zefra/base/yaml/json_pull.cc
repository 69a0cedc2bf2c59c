// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/yaml/internal/json_pull.h"

#include "zefra/base/json/internal/text.h"
#include "zefra/base/yaml/internal/json_scan.h"

namespace zefra::yaml::detail {

using namespace json_scan;

JsonPull::JsonPull(std::string_view text, const CheckedJson& checked)
    : begin_(text.data()), end_(text.data() + text.size()), sequences_(checked.sequences().data()) {
  p_ = skip_space(begin_, line_);
  node_ = p_;
  open_.reserve(kMaxDepth);
}

void JsonPull::next(Event& out) {
  const char* p = p_;
  out.tag = {};
  if (after_value_) {
    p = skip_space(p, line_);
    if (*p == ',') {
      p = skip_space(p + 1, line_);
      at_key_ = open_.back() == '{';
    } else {  // the innermost collection's closing bracket
      node_ = p;
      out.type = *p == '}' ? EventType::MappingEnd : EventType::SequenceEnd;
      out.value = {};
      out.plain = false;
      out.line = line_;
      open_.pop_back();
      p_ = p + 1;
      return;
    }
  }
  out.line = line_;
  node_ = p;
  const char c = *p;
  if (c == '{' || c == '[') {
    out.type = c == '{' ? EventType::MappingStart : EventType::SequenceStart;
    out.value = {};
    out.plain = false;
    open_.push_back(c);
    if (c == '[') ++started_;
    p = skip_space(p + 1, line_);
    after_value_ = *p == '}' || *p == ']';  // an empty one ends next
    at_key_ = c == '{';
    p_ = p;
    return;
  }
  p = scalar(p, out);
  if (at_key_) {
    // The ":" and what surrounds it, up to the member's value.
    p = skip_space(skip_space(p, line_) + 1, line_);
    at_key_ = false;
    after_value_ = false;
  } else {
    after_value_ = true;
  }
  p_ = p;
}

// The scalar at `p`; returns where it ends.
const char* JsonPull::scalar(const char* p, Event& out) {
  out.type = EventType::Scalar;
  out.plain = true;
  switch (*p) {
    case '"': {
      out.plain = false;
      const char* const start = p + 1;
      const char* const q = string_stop(start, end_);
      if (*q == '\\') return escaped(p, out);
      out.value = std::string_view(start, static_cast<std::size_t>(q - start));
      return q + 1;
    }
    case 't':
      out.value = std::string_view(p, 4);
      return p + 4;
    case 'f':
      out.value = std::string_view(p, 5);
      return p + 5;
    case 'n':
      out.value = std::string_view(p, 4);
      return p + 4;
    default: {
      const char* q = p + 1;
      while (q != end_ && kNumberBytes[static_cast<unsigned char>(*q)]) ++q;
      out.value = std::string_view(p, static_cast<std::size_t>(q - p));
      return q;
    }
  }
}

// A string literal with escapes at `quote`, decoded by the JSON reader's routine as the
// validation made sure libyaml decodes it.
const char* JsonPull::escaped(const char* quote, Event& out) {
  const char* p = quote;
  out.value = json::detail::read_string(p, scratch_);
  return p;
}

std::size_t JsonPull::column() const {
  std::size_t column = 1;
  for (const char* p = node_; p != begin_ && p[-1] != '\n' && p[-1] != '\r'; --p) {
    column += (static_cast<unsigned char>(p[-1]) & 0xC0) != 0x80;
  }
  return column;
}

void JsonPull::skip_collection() {
  if (open_.back() == '{') {
    skip_mapping();
    return;
  }
  const std::uint32_t at = started_ - 1;
  const JsonSequence& c = sequences_[at];
  p_ = begin_ + c.end + 1;
  line_ = c.line;
  started_ = at + c.inner + 1;
  open_.pop_back();
  after_value_ = true;
  at_key_ = false;
}

// Tokenizes up to the end of the mapping just started; the sequences in it are passed over.
void JsonPull::skip_mapping() {
  const std::size_t depth = open_.size();
  Event passed;
  while (open_.size() >= depth) {
    next(passed);
    if (passed.type == EventType::SequenceStart) skip_collection();
  }
}

}  // namespace zefra::yaml::detail
