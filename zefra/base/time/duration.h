// SPDX-License-Identifier: Apache-2.0
// A span of time in nanoseconds, with the textual form used by command-line options ("5s",
// "300ms", "1h30m"). Reading accepts an optional sign and a sequence of decimal numbers (with
// optional fraction) each followed by a unit: ns, us, µs (U+00B5), μs (U+03BC), ms, s, m, h;
// "0" alone is accepted. Writing gives the shortest such form ("5s", "1h30m0s", "300ms", "0s").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zefra/base/error/error.h"

namespace zefra::time {

using Duration = std::int64_t;  // nanoseconds

inline constexpr Duration kNanosecond = 1;
inline constexpr Duration kMicrosecond = 1000 * kNanosecond;
inline constexpr Duration kMillisecond = 1000 * kMicrosecond;
inline constexpr Duration kSecond = 1000 * kMillisecond;
inline constexpr Duration kMinute = 60 * kSecond;
inline constexpr Duration kHour = 60 * kMinute;

// Error texts: "time: invalid duration " + quoted text, "time: missing unit in duration " + quoted,
// "time: unknown unit " + quoted unit + " in duration " + quoted text.
Result<Duration> parse_duration(std::string_view text);
std::string format_duration(Duration d);

}  // namespace zefra::time
