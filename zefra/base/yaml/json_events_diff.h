// SPDX-License-Identifier: Apache-2.0
// Test support: runs the YAML reader over one text with each event source (the JSON fast path
// and libyaml) and tells what differs. Shared by the differential test and its fuzz target.
#pragma once

#include <string>
#include <string_view>

namespace zefra::yaml::testing {

struct SourceComparison {
  bool taken = false;      // the fast path took the text
  std::string difference;  // empty when both sources gave the same events and results
};

// Compares the event sequences (values, styles, tags, lines, errors), unmarshalling into a
// sample record with members of every kind (object or error text), and the generic value.
SourceComparison compare_sources(std::string_view text);

}  // namespace zefra::yaml::testing
