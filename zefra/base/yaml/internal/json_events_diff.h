// SPDX-License-Identifier: Apache-2.0
// Test support: runs the YAML reader over one text with each event source (the JSON fast path,
// its events kept or tokenized as they are read, and libyaml) and tells what differs. Shared by
// the differential test and its fuzz target.
#pragma once

#include <string>
#include <string_view>

namespace zefra::yaml::testing {

struct SourceComparison {
  bool taken = false;      // the fast path took the text
  std::string difference;  // empty when both sources gave the same events and results
};

// Compares the event sequences (values, styles, tags, lines, errors), unmarshalling into a
// sample record with members of every kind (object or error text), and the generic value; first
// the JSON fast path's kept events against its events tokenized as they are read
// (compare_kept_and_lazy).
SourceComparison compare_sources(std::string_view text);

// Compares a JSON text's kept events with the same text validated and tokenized as it is read:
// whether both take it, the events with each collection's length, the events with each
// collection skipped in turn (all of them in a small text), the sample record and the generic
// value. Empty when they agree.
std::string compare_kept_and_lazy(std::string_view text);

}  // namespace zefra::yaml::testing
