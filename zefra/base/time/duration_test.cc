// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/time/duration.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace zefra::time {
namespace {

// Compares exact nanosecond counts, so a rounding slip of a single nanosecond in the fraction
// arithmetic fails a row.
TEST(ParseDuration, AcceptsGoSyntax) {
  struct Case {
    std::string text;
    Duration want;
  };
  // 2^53 + 1 is the first whole number a double cannot hold, so that row shows that whole parts
  // stay in integers. In "0.100000000000000000000h" the fraction stops growing after 19 digits, at
  // 10^18 with scale 10^19, and the remaining zeros are skipped, which still gives 0.1 hour. The
  // minimum has magnitude 2^63, one more than the maximum, and is accepted only behind a minus
  // sign.
  const Case cases[] = {
      {"0", 0},
      {"-0", 0},
      {"+0", 0},
      {"5s", 5 * kSecond},
      {"+5s", 5 * kSecond},
      {"-5s", -5 * kSecond},
      {"1478s", 1478 * kSecond},
      {"5.6s", 5 * kSecond + 600 * kMillisecond},
      {"5.s", 5 * kSecond},
      {".5s", 500 * kMillisecond},
      {"1.004s", 1 * kSecond + 4 * kMillisecond},
      {"1.0040s", 1 * kSecond + 4 * kMillisecond},
      {"100.00100s", 100 * kSecond + 1 * kMillisecond},
      {"0s", 0},
      {"10ns", 10},
      {"11us", 11 * kMicrosecond},
      {"12\u00b5s", 12 * kMicrosecond},
      {"12\u03bcs", 12 * kMicrosecond},
      {"13ms", 13 * kMillisecond},
      {"15m", 15 * kMinute},
      {"16h", 16 * kHour},
      {"3h30m", 3 * kHour + 30 * kMinute},
      {"10.5s4m", 4 * kMinute + 10 * kSecond + 500 * kMillisecond},
      {"-2m3.4s", -(2 * kMinute + 3 * kSecond + 400 * kMillisecond)},
      {"1h2m3s4ms5us6ns",
       kHour + 2 * kMinute + 3 * kSecond + 4 * kMillisecond + 5 * kMicrosecond + 6},
      {"39h9m14.425s", 39 * kHour + 9 * kMinute + 14 * kSecond + 425 * kMillisecond},
      {"0.3333333333333333333h", 20 * kMinute},
      {"0.100000000000000000000h", 6 * kMinute},
      {"0.830103483285477580700h", 49 * kMinute + 48 * kSecond + 372539827},
      {"9007199254740993ns", (std::int64_t{1} << 53) + 1},
      {"9223372036854775807ns", std::numeric_limits<Duration>::max()},
      {"9223372036854775.807us", std::numeric_limits<Duration>::max()},
      {"9223372036s854ms775us807ns", std::numeric_limits<Duration>::max()},
      {"-9223372036854775808ns", std::numeric_limits<Duration>::min()},
      {"-9223372036854775.808us", std::numeric_limits<Duration>::min()},
      {"-2562047h47m16.854775808s", std::numeric_limits<Duration>::min()},
  };
  for (const Case& c : cases) {
    const Result<Duration> got = parse_duration(c.text);
    // ASSERT leaves the test on failure, so the value is read below only after a successful parse.
    ASSERT_TRUE(got.ok()) << c.text << ": " << got.error().message;
    EXPECT_EQ(*got, c.want) << c.text;
  }
}

// Whole messages are compared, which also fixes which check fires first and that the quoted text
// is the full input, sign included, not the part left to parse.
TEST(ParseDuration, RejectsWithQuotedText) {
  struct Case {
    std::string text;
    std::string message;
  };
  // A unit runs up to the next digit or point, so "5s " fails on the unit "s " with its space. The
  // literal with \xff is split because a hex escape would otherwise take the following "ff" as
  // more of its digits. "9223372036854775808ns" is exactly 2^63 and fails only at the last check,
  // for want of a minus sign, while "3000000h" is stopped before the multiplication, as at most
  // 2562047 whole hours fit.
  const Case cases[] = {
      {"", R"(time: invalid duration "")"},
      {"-", R"(time: invalid duration "-")"},
      {"s", R"(time: invalid duration "s")"},
      {".", R"(time: invalid duration ".")"},
      {"-.", R"(time: invalid duration "-.")"},
      {".s", R"(time: invalid duration ".s")"},
      {"+.s", R"(time: invalid duration "+.s")"},
      {"5s ", R"(time: unknown unit "s " in duration "5s ")"},
      {" 5s", R"(time: invalid duration " 5s")"},
      {"3", R"(time: missing unit in duration "3")"},
      {"1h3", R"(time: missing unit in duration "1h3")"},
      {"1d", R"(time: unknown unit "d" in duration "1d")"},
      {"1S", R"(time: unknown unit "S" in duration "1S")"},
      {"1\"\\", R"(time: unknown unit "\"\\" in duration "1\"\\")"},
      {"\x85\x85", R"(time: invalid duration "\x85\x85")"},
      {"hello \xff"
       "ff world",
       R"(time: invalid duration "hello \xffff world")"},
      {"1\xff\n", R"(time: unknown unit "\xff\x0a" in duration "1\xff\x0a")"},
      {"9223372036854775808ns", R"(time: invalid duration "9223372036854775808ns")"},
      {"9223372036854775.808us", R"(time: invalid duration "9223372036854775.808us")"},
      {"9223372036854ms775us808ns", R"(time: invalid duration "9223372036854ms775us808ns")"},
      {"-9223372036854775809ns", R"(time: invalid duration "-9223372036854775809ns")"},
      {"99999999999999999999999s", R"(time: invalid duration "99999999999999999999999s")"},
      {"3000000h", R"(time: invalid duration "3000000h")"},
  };
  for (const Case& c : cases) {
    const Result<Duration> got = parse_duration(c.text);
    ASSERT_FALSE(got.ok()) << c.text;
    EXPECT_EQ(got.error().message, c.message);
  }
}

// Checks both directions: the text itself, then that parsing it restores the same count.
TEST(FormatDuration, ShortestForm) {
  struct Case {
    Duration d;
    std::string want;
  };
  // Once a larger unit is written the smaller ones follow even when zero, hence "1h30m0s". Zeros
  // inside a fraction stay and trailing ones go: one nanosecond past 8 minutes is
  // "8m0.000000001s", while 2200 microseconds is "2.2ms".
  const Case cases[] = {
      {0, "0s"},
      {1, "1ns"},
      {-1, "-1ns"},
      {1100, "1.1\u00b5s"},
      {1500, "1.5\u00b5s"},
      {2200 * kMicrosecond, "2.2ms"},
      {300 * kMillisecond, "300ms"},
      {3300 * kMillisecond, "3.3s"},
      {5 * kSecond, "5s"},
      {-5 * kSecond, "-5s"},
      {4 * kMinute + 5 * kSecond, "4m5s"},
      {4 * kMinute + 5001 * kMillisecond, "4m5.001s"},
      {kHour + 30 * kMinute, "1h30m0s"},
      {5 * kHour + 6 * kMinute + 7001 * kMillisecond, "5h6m7.001s"},
      {8 * kMinute + 1, "8m0.000000001s"},
      {std::numeric_limits<Duration>::max(), "2562047h47m16.854775807s"},
      {std::numeric_limits<Duration>::min(), "-2562047h47m16.854775808s"},
  };
  for (const Case& c : cases) {
    const std::string text = format_duration(c.d);
    // EXPECT lets the round trip below run even when the text differs.
    EXPECT_EQ(text, c.want);
    const Result<Duration> back = parse_duration(text);
    ASSERT_TRUE(back.ok()) << text;
    EXPECT_EQ(*back, c.d) << text;
  }
}

}  // namespace
}  // namespace zefra::time
