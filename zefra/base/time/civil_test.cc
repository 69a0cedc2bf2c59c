// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/time/internal/civil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace zefra::time::civil {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
// The widest years whose day counts still fit in 64 bits (365.2425 days a year).
constexpr std::int64_t kWidestExactYear = 25'000'000'000'000'000;

TEST(Civil, KnownDays) {
  EXPECT_EQ(days_from_civil(1, 1, 1), 0);
  EXPECT_EQ(days_from_civil(1970, 1, 1), kUnixToInternal / kSecondsPerDay);
  EXPECT_EQ(days_from_civil(0, 12, 31), -1);
  EXPECT_EQ(days_from_civil(2000, 3, 1) - days_from_civil(2000, 2, 28), 2);
  EXPECT_EQ(days_from_civil(1900, 3, 1) - days_from_civil(1900, 2, 28), 1);
  const CivilDate d = civil_from_days(days_from_civil(2016, 12, 31));
  EXPECT_EQ(d.year, 2016);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 31);
  EXPECT_EQ(d.yday, 365);
}

// Whole 400-year eras shift the count by 146097 days, modulo 2^64, for every year: the
// arithmetic is defined (the sanitizer build traps otherwise) and stays regular up to the limits.
TEST(Civil, ErasShiftTheCountOverTheWholeRange) {
  // (January of kMin + 1 counts in year kMin, the first year there is.)
  const std::int64_t years[] = {kMin + 1, kMin + 50, kMin + 399,       -kWidestExactYear,
                                -401,     -1,        0,                1,
                                2000,     kWidestExactYear, kMax - 801, kMax - 400};
  for (std::int64_t year : years) {
    for (int month : {1, 2, 3, 12}) {
      const std::int64_t days = days_from_civil(year, month, 1);
      EXPECT_EQ(days_from_civil(wrap_add(year, 400), month, 1), wrap_add(days, 146097))
          << year << "-" << month;
      // The date comes back exactly while its day count fits in 64 bits.
      if (year < -kWidestExactYear || year > kWidestExactYear) continue;
      const CivilDate back = civil_from_days(days);
      EXPECT_EQ(back.year, year);
      EXPECT_EQ(back.month, month) << year;
      EXPECT_EQ(back.day, 1) << year;
    }
  }
}

TEST(Civil, EveryDayCountGivesAValidDate) {
  const std::int64_t counts[] = {kMin, kMin + 1, kMin + 305, -306, -1, 0, 1, kMax - 306, kMax};
  for (std::int64_t days : counts) {
    const CivilDate d = civil_from_days(days);
    EXPECT_GE(d.month, 1) << days;
    EXPECT_LE(d.month, 12) << days;
    EXPECT_GE(d.day, 1) << days;
    EXPECT_LE(d.day, 31) << days;
    EXPECT_GE(d.yday, 0) << days;
    EXPECT_LE(d.yday, 365) << days;
    if (days >= kMax - 306) continue;  // the next count wraps around
    EXPECT_EQ(civil_from_days(days + 1).yday == 0, d.month == 12 && d.day == 31) << days;
  }
}

}  // namespace
}  // namespace zefra::time::civil
