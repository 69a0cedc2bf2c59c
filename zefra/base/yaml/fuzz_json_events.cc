// SPDX-License-Identifier: Apache-2.0
// Arbitrary bytes through the YAML reader with each event source: the JSON fast path must either
// decline the text or give libyaml's events, and the reader's results must be the same either way.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "zefra/base/yaml/internal/json_events_diff.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto got = zefra::yaml::testing::compare_sources(text);
  if (!got.difference.empty()) {
    std::fprintf(stderr, "the sources differ:\n%s\n", got.difference.c_str());
    std::abort();
  }
  return 0;
}
