// SPDX-License-Identifier: Apache-2.0
// to_upper on the protocol words images expose (ASCII, the path nearly every call takes), on a
// long ASCII text, and on letters of several scripts that go through the table.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "zefra/base/strconv/internal/unicode_case.h"

namespace {

void upper(benchmark::State& state, std::string_view text) {
  for (auto _ : state) {
    std::string out = zefra::strconv::to_upper(text);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

const std::string kLongAscii(4096, 'x');
const std::string kScripts =
    "\u01c6\u00e9\u03b1\u03c3\u03c2\u0431\u0443\u043a\u0561\u10d0\U00010428\U0001e922";

BENCHMARK_CAPTURE(upper, protocol_word, std::string_view("tcp"));
BENCHMARK_CAPTURE(upper, long_ascii, std::string_view(kLongAscii));
BENCHMARK_CAPTURE(upper, other_scripts, std::string_view(kScripts));

}  // namespace
