// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/time/time.h"

#include <ctime>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "zefra/base/time/scoped_tz_for_test.h"

namespace zefra::time {
namespace {

// Exercises the Time value: construction from calendar fields and Unix counts, comparison,
// arithmetic, rounding, calendar fields and text output. Tables pair an input with the expected
// RFC 3339 text, because == on Time looks at the instant alone and would not notice a wrong offset
// or location; where the location matters it is compared separately. Building through date() or
// from_unix() and reading back through the formatter runs normalisation and its inverse in one
// check. Tests that need known local rules first install a zone with ScopedTz, while the others
// use UTC or fixed offsets, or avoid checks that depend on the machine's zone.
const Location kUtc = Location::utc();

// Omitted time fields mean midnight. The values go straight to date(), so out-of-range fields
// carry here too instead of being rejected.
Time utc_date(std::int64_t y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ns = 0) {
  return date(y, mo, d, h, mi, s, ns, kUtc);
}

TEST(Time, ZeroValueIsFirstInstantOfYearOne) {
  const Time zero;
  EXPECT_TRUE(zero.is_zero());
  EXPECT_EQ(zero.date(), (Date{1, 1, 1}));
  EXPECT_EQ(zero.clock(), (Clock{0, 0, 0}));
  EXPECT_EQ(zero.weekday(), Weekday::kMonday);
  // The zero value stores 0 seconds since year 1, and unix() subtracts the 719162 days from there
  // to 1970: 719162 * 86400 = 62135596800.
  EXPECT_EQ(zero.unix(), -62135596800);
  EXPECT_TRUE(zero.location().is_utc());
  EXPECT_EQ(zero, utc_date(1, 1, 1));
  // The zero test looks at the instant only.
  EXPECT_TRUE(zero.in(Location::fixed("X", 3600)).is_zero());
  // One nanosecond leaves the seconds at 0, so this fails if is_zero() stops checking the
  // nanoseconds.
  EXPECT_FALSE(zero.add(1).is_zero());
}

TEST(Time, ComparisonIgnoresLocation) {
  const Time a = utc_date(2014, 10, 1, 12);
  const Time b = a.in(Location::fixed("EET", 2 * 3600));
  EXPECT_TRUE(a.equal(b));
  EXPECT_EQ(a, b);
  // Location has its own equality, so the two values can be equal while their locations differ.
  EXPECT_NE(a.location(), b.location());
  const Time later = a.add(1);
  EXPECT_TRUE(a.before(later));
  EXPECT_TRUE(later.after(b));
  EXPECT_FALSE(a.before(b));
  EXPECT_LT(a, later);
}

TEST(Time, DateNormalisesOutOfRangeFields) {
  struct Case {
    std::int64_t y, mo, d, h, mi, s, ns;
    std::string want;
  };
  // Carries run from the smallest field upwards, and negatives borrow. For -1:-1:-1 on January 1,
  // second -1 becomes 59 and leaves minute -2, which becomes 58 and leaves hour -2, which becomes
  // 22 and leaves day 0, that is December 31. Month -11 is -12 when counted from zero, exactly one
  // year back, hence January 2013.
  const Case cases[] = {
      {2014, 10, 1, 12, 0, 0, 0, "2014-10-01T12:00:00Z"},
      {2014, 13, 1, 0, 0, 0, 0, "2015-01-01T00:00:00Z"},
      {2014, 0, 1, 0, 0, 0, 0, "2013-12-01T00:00:00Z"},
      {2014, -11, 1, 0, 0, 0, 0, "2013-01-01T00:00:00Z"},
      {2014, 10, 32, 0, 0, 0, 0, "2014-11-01T00:00:00Z"},
      {2014, 3, 0, 0, 0, 0, 0, "2014-02-28T00:00:00Z"},
      {2016, 3, 0, 0, 0, 0, 0, "2016-02-29T00:00:00Z"},
      {2014, 12, 31, 24, 0, 0, 0, "2015-01-01T00:00:00Z"},
      {2014, 1, 1, 0, 0, 0, -1, "2013-12-31T23:59:59.999999999Z"},
      {2014, 1, 1, 0, 0, 59, 2'000'000'001, "2014-01-01T00:01:01.000000001Z"},
      {2014, 1, 1, -1, -1, -1, 0, "2013-12-31T22:58:59Z"},
      {0, 12, 31, 23, 59, 59, 0, "0000-12-31T23:59:59Z"},
  };
  for (const Case& c : cases) {
    const Time t = date(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ns, kUtc);
    EXPECT_EQ(t.format_rfc3339_nano(), c.want) << c.y << "-" << c.mo << "-" << c.d;
  }
}

TEST(Time, DateSurvivesExtremeFields) {
  // Meaningless results are fine; what matters is that nothing traps under the sanitizers.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  for (std::int64_t v : {kMax, kMin}) {
    const Time t = date(v, v, v, v, v, v, v, kUtc);
    // Holds even when the other fields wrap, since the nanoseconds are reduced modulo one second
    // before anything else uses them.
    EXPECT_GE(t.nanosecond(), 0);
    EXPECT_FALSE(t.to_string().empty());
    // add_date() widens month and day to 64 bits before adding, so these large int arguments
    // cannot overflow an int sum.
    EXPECT_FALSE(t.add_date(1 << 30, 1 << 30, 1 << 30).format_rfc3339().empty());
  }
}

TEST(Time, CalendarFields) {
  struct Case {
    Time t;
    Weekday weekday;
    int year_day;
    IsoWeek iso;
  };
  // The ISO columns follow the Thursday of each week. Friday 1982-01-01 has its Thursday on
  // 1981-12-31, zero-based day 364, so the week is 364 / 7 + 1 = 53 of 1981. Monday 2008-12-29 has
  // its Thursday on 2009-01-01, giving week 1 of 2009. The year 0 row has a negative day number,
  // which needs flooring division to land on the right weekday.
  const Case cases[] = {
      {utc_date(1, 1, 1), Weekday::kMonday, 1, {1, 1}},
      {utc_date(1981, 1, 1), Weekday::kThursday, 1, {1981, 1}},
      {utc_date(1982, 1, 1), Weekday::kFriday, 1, {1981, 53}},
      {utc_date(1983, 1, 1), Weekday::kSaturday, 1, {1982, 52}},
      {utc_date(2008, 12, 29), Weekday::kMonday, 364, {2009, 1}},
      {utc_date(2010, 1, 3), Weekday::kSunday, 3, {2009, 53}},
      {utc_date(2012, 12, 31), Weekday::kMonday, 366, {2013, 1}},
      {utc_date(2014, 10, 1, 23, 59, 59), Weekday::kWednesday, 274, {2014, 40}},
      {utc_date(2016, 12, 31), Weekday::kSaturday, 366, {2016, 52}},
      {utc_date(1600, 3, 1), Weekday::kWednesday, 61, {1600, 9}},
      {utc_date(9999, 12, 31), Weekday::kFriday, 365, {9999, 52}},
      {utc_date(0, 12, 31), Weekday::kSunday, 366, {0, 52}},
  };
  for (const Case& c : cases) {
    const std::string text = c.t.format_rfc3339();
    EXPECT_EQ(c.t.weekday(), c.weekday) << text;
    EXPECT_EQ(c.t.year_day(), c.year_day) << text;
    EXPECT_EQ(c.t.iso_week(), c.iso) << text;
  }

  const Time t = date(2014, 10, 1, 14, 5, 9, 42, Location::fixed("EET", 2 * 3600));
  EXPECT_EQ(t.year(), 2014);
  EXPECT_EQ(t.month(), 10);
  EXPECT_EQ(t.day(), 1);
  EXPECT_EQ(t.hour(), 14);
  EXPECT_EQ(t.minute(), 5);
  EXPECT_EQ(t.second(), 9);
  EXPECT_EQ(t.nanosecond(), 42);
  EXPECT_EQ(t.zone(), (Zone{"EET", 7200}));
  EXPECT_EQ(t.utc().clock(), (Clock{12, 5, 9}));
  EXPECT_EQ(month_name(t.month()), "October");
  EXPECT_EQ(weekday_name(t.weekday()), "Wednesday");
  EXPECT_EQ(month_name(13), "");
}

TEST(Time, AddDateNormalisesLikeDate) {
  struct Case {
    Time from;
    int years, months, days;
    std::string want;
  };
  // Only the month number moves, and the day then counts on from the first of that month. January
  // 31 plus one month is February 31: 30 days after February 1, which is March 3 in 2014 but March
  // 2 in the leap year 2016. Minus 13 months from January borrows two years and lands in December
  // 2012.
  const Case cases[] = {
      {utc_date(2014, 1, 31, 10, 30), 0, 1, 0, "2014-03-03T10:30:00Z"},
      {utc_date(2016, 1, 31, 10, 30), 0, 1, 0, "2016-03-02T10:30:00Z"},
      {utc_date(2014, 10, 31), 0, 1, 0, "2014-12-01T00:00:00Z"},
      {utc_date(2016, 2, 29), 1, 0, 0, "2017-03-01T00:00:00Z"},
      {utc_date(2016, 3, 1), 0, 0, -1, "2016-02-29T00:00:00Z"},
      {utc_date(2014, 1, 15), 0, -13, 0, "2012-12-15T00:00:00Z"},
      {utc_date(2014, 12, 31), 0, 0, 1, "2015-01-01T00:00:00Z"},
      {utc_date(2014, 1, 1), -2014, 0, 0, "0000-01-01T00:00:00Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.from.add_date(c.years, c.months, c.days).format_rfc3339(), c.want)
        << c.from.format_rfc3339();
  }
  // The wall clock is kept in the value's own location.
  const Location east = Location::fixed("", 5 * 3600);
  // The 7 nanoseconds are there because clock() has no fraction; add_date() has to pass it on
  // separately.
  const Time t = date(2014, 1, 31, 23, 0, 0, 7, east).add_date(0, 1, 0);
  EXPECT_EQ(t.format_rfc3339_nano(), "2014-03-03T23:00:00.000000007+05:00");
  EXPECT_EQ(t.location(), east);
}

TEST(Time, AddAndSubSaturate) {
  const Time t = utc_date(2014, 10, 1, 12);
  EXPECT_EQ(t.add(90 * kMinute).format_rfc3339(), "2014-10-01T13:30:00Z");
  EXPECT_EQ(t.add(-1).format_rfc3339_nano(), "2014-10-01T11:59:59.999999999Z");
  // The first add splits into one second and one nanosecond, and the second removes the nanosecond
  // without borrowing.
  EXPECT_EQ(t.add(kSecond + 1).add(-1).sub(t), kSecond);
  EXPECT_EQ(Time().add(-1).format_rfc3339_nano(), "0000-12-31T23:59:59.999999999Z");
  EXPECT_EQ(t.sub(utc_date(2014, 10, 1)), 12 * kHour);
  EXPECT_EQ(utc_date(2014, 10, 1).sub(t), -12 * kHour);
  // 9999 years do not fit in a Duration (about 292 years).
  EXPECT_EQ(utc_date(9999, 1, 1).sub(Time()), std::numeric_limits<Duration>::max());
  EXPECT_EQ(Time().sub(utc_date(9999, 1, 1)), std::numeric_limits<Duration>::min());

  // Adding past the end of the representable range stops at the end.
  constexpr std::int64_t kUnixToInternal = 62135596800;
  // from_unix() adds the same constant back, so the stored seconds are exactly the int64 maximum.
  const Time last = from_unix(std::numeric_limits<std::int64_t>::max() - kUnixToInternal, 0);
  EXPECT_EQ(last.add(kHour).unix(), last.unix());
  // A wrapping addition would give a hugely negative count and so sort before `last`.
  EXPECT_FALSE(last.add(kHour).before(last));
  // The earliest instant lies before 1970 by more than an int64 of seconds can say; from_unix
  // wraps, so the wrapped count reaches it.
  const Time first = from_unix(
      static_cast<std::int64_t>((std::uint64_t{1} << 63) + 1 - std::uint64_t{kUnixToInternal}), 0);
  // `first` stores -(2^63 - 1) seconds, the lower limit that saturating_add() returns, which is
  // one above the int64 minimum. Taking an hour off therefore gives the same count, and unix()
  // wraps identically on both sides.
  EXPECT_EQ(first.add(-kHour).unix(), first.unix());
  // The gap is nearly 2^64 seconds, so sub() has to take the difference in 128 bits before
  // clamping it.
  EXPECT_EQ(last.sub(first), std::numeric_limits<Duration>::max());
}

TEST(Time, TruncateAndRoundCountFromZeroInstant) {
  const Time t = utc_date(2012, 1, 1, 12, 15, 30, 500'000'000);
  const Time tiny = utc_date(2012, 1, 1, 12, 15, 30, 5);
  struct Case {
    Time from;
    Duration d;
    std::string truncated, rounded;
  };
  // Rounding goes up once twice the remainder reaches d. For a minute the remainder is 30.5 s and
  // 61 >= 60, so 12:16; for `tiny` and 7 it is 2 ns and 4 < 7, so it stays down. Half a second
  // before the zero instant, the raw remainder of -0.5 s becomes 0.5 s after adding d, so
  // truncation reaches -1 s and rounding reaches 0.
  const Case cases[] = {
      {t, 0, "2012-01-01T12:15:30.5Z", "2012-01-01T12:15:30.5Z"},
      {t, -kSecond, "2012-01-01T12:15:30.5Z", "2012-01-01T12:15:30.5Z"},
      {t, 1, "2012-01-01T12:15:30.5Z", "2012-01-01T12:15:30.5Z"},
      {t, kSecond, "2012-01-01T12:15:30Z", "2012-01-01T12:15:31Z"},  // halves go up
      {t, kMinute, "2012-01-01T12:15:00Z", "2012-01-01T12:16:00Z"},
      {t, kHour, "2012-01-01T12:00:00Z", "2012-01-01T12:00:00Z"},
      {t, 24 * kHour, "2012-01-01T00:00:00Z", "2012-01-02T00:00:00Z"},
      // Weeks count from the zero instant, a Monday: 2012-01-01 was a Sunday.
      {t, 7 * 24 * kHour, "2011-12-26T00:00:00Z", "2012-01-02T00:00:00Z"},
      // Odd multiples of a nanosecond depend on the whole instant, not just the fraction.
      {tiny, 3, "2012-01-01T12:15:30.000000003Z", "2012-01-01T12:15:30.000000006Z"},
      {tiny, 7, "2012-01-01T12:15:30.000000003Z", "2012-01-01T12:15:30.000000003Z"},
      // Before year 1 the instant is negative; truncation still goes down.
      {utc_date(0, 12, 31, 23, 59, 59, 500'000'000), kSecond, "0000-12-31T23:59:59Z",
       "0001-01-01T00:00:00Z"},
      {utc_date(0, 12, 31, 23, 59, 59, 400'000'000), kSecond, "0000-12-31T23:59:59Z",
       "0000-12-31T23:59:59Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.from.truncate(c.d).format_rfc3339_nano(), c.truncated) << c.d;
    EXPECT_EQ(c.from.round(c.d).format_rfc3339_nano(), c.rounded) << c.d;
  }
  // Round keeps the location.
  const Location east = Location::fixed("", 3600);
  EXPECT_EQ(t.in(east).round(kHour).location(), east);
}

TEST(Time, UnixRoundTrip) {
  struct Case {
    std::int64_t seconds, nanos;
    std::string want;
  };
  // Nanoseconds outside one second carry by flooring: (0, -1) becomes second -1 with 999999999 ns,
  // and (1, 2000000001) becomes second 3 with 1 ns.
  const Case cases[] = {
      {0, 0, "1970-01-01T00:00:00Z"},
      {1412164800, 750'000'000, "2014-10-01T12:00:00.75Z"},
      {0, -1, "1969-12-31T23:59:59.999999999Z"},
      {1, 2'000'000'001, "1970-01-01T00:00:03.000000001Z"},
      {-62135596800, 0, "0001-01-01T00:00:00Z"},
      {253402300799, 999'999'999, "9999-12-31T23:59:59.999999999Z"},
  };
  for (const Case& c : cases) {
    // from_unix() returns a value in the local zone; converting to UTC keeps the expected text
    // independent of the machine's setting.
    const Time t = from_unix(c.seconds, c.nanos).utc();
    EXPECT_EQ(t.format_rfc3339_nano(), c.want);
    EXPECT_EQ(from_unix(t.unix(), t.nanosecond()), t);
  }
  EXPECT_EQ(from_unix(1412164800, 750'000'000).unix_nano(), 1412164800'750'000'000);
  EXPECT_EQ(from_unix(-1, 0).unix_nano(), -kSecond);
  EXPECT_TRUE(from_unix(-62135596800, 0).is_zero());
  EXPECT_TRUE(from_unix(0, 0).location().is_local());

  // std::time() drops the fraction, so the difference can approach one second with no time
  // passing. The wider bounds below leave room for a slow run and for slight disagreement between
  // the two clock readings.
  const Time before = from_unix(std::time(nullptr), 0);
  const Time current = now();
  EXPECT_TRUE(current.location().is_local());
  EXPECT_LT(current.sub(before), 5 * kSecond);
  EXPECT_GT(current.sub(before), -kSecond);
}

TEST(Time, ToStringDebugForm) {
  EXPECT_EQ(Time().to_string(), "0001-01-01 00:00:00 +0000 UTC");
  EXPECT_EQ(utc_date(2014, 10, 1, 12, 0, 0, 750'000'000).to_string(),
            "2014-10-01 12:00:00.75 +0000 UTC");
  EXPECT_EQ(date(2014, 10, 1, 7, 0, 0, 0, Location::fixed("EST", -5 * 3600)).to_string(),
            "2014-10-01 07:00:00 -0500 EST");
  // A zone without a name prints its offset twice, the second time in place of the abbreviation.
  EXPECT_EQ(date(2014, 10, 1, 14, 0, 0, 0, Location::fixed("", 2 * 3600)).to_string(),
            "2014-10-01 14:00:00 +0200 +0200");
  EXPECT_EQ(utc_date(-1, 1, 1).to_string(), "-0001-01-01 00:00:00 +0000 UTC");
}

TEST(LocalTime, FixedLocalZone) {
  // POSIX rules give the hours to add to reach UTC, so "-3" means three hours ahead of it. The
  // guard must stay alive for the whole test, since local look-ups depend on the installed rule.
  const ScopedTz zone("XYZ-3");
  const Time t = from_unix(1412164800, 0);
  EXPECT_EQ(t.zone(), (Zone{"XYZ", 3 * 3600}));
  EXPECT_EQ(t.hour(), 15);
  EXPECT_EQ(t.location().name(), "Local");
  EXPECT_EQ(t.format_rfc3339(), "2014-10-01T15:00:00+03:00");
  EXPECT_EQ(t.to_string(), "2014-10-01 15:00:00 +0300 XYZ");
  EXPECT_EQ(date(2014, 10, 1, 15, 0, 0, 0, Location::local()), t);
  EXPECT_EQ(utc_date(2014, 10, 1, 12).local().clock(), (Clock{15, 0, 0}));
}

TEST(LocalTime, DaylightSavingRules) {
  // Summer time runs from the last Sunday of March at 02:00, the default hour, to the last Sunday
  // of October at 03:00, both in the local time then in force.
  const ScopedTz zone("CET-1CEST,M3.5.0,M10.5.0/3");
  const Time summer = from_unix(1412164800, 0);  // 2014-10-01 12:00 UTC
  EXPECT_EQ(summer.zone(), (Zone{"CEST", 7200}));
  EXPECT_EQ(summer.format_rfc3339(), "2014-10-01T14:00:00+02:00");
  const Time winter = utc_date(2014, 1, 15, 12).local();
  EXPECT_EQ(winter.zone(), (Zone{"CET", 3600}));
  EXPECT_EQ(winter.hour(), 13);

  EXPECT_EQ(date(2014, 10, 1, 14, 0, 0, 0, Location::local()), summer);
  // 02:30 on 2014-03-30 does not exist (clocks jump from 02:00 to 03:00): it lands at 03:30.
  const Time gap = date(2014, 3, 30, 2, 30, 0, 0, Location::local());
  // The change happens at 01:00 UTC. Looking up 02:30 as if it were UTC gives +2 h, and looking up
  // the estimate of 00:30 UTC gives +1 h. Subtracting that second offset yields 01:30 UTC, which
  // is displayed as 03:30 summer time.
  EXPECT_EQ(gap.clock(), (Clock{3, 30, 0}));
  EXPECT_EQ(gap.utc().format_rfc3339(), "2014-03-30T01:30:00Z");
  // Adding a day across the change keeps the wall clock, not the elapsed time.
  const Time before_change = date(2014, 3, 29, 12, 0, 0, 0, Location::local());
  // Noon on March 29 is 11:00 UTC and noon on March 30 is 10:00 UTC, so only 23 hours pass.
  EXPECT_EQ(before_change.add_date(0, 0, 1).sub(before_change), 23 * kHour);
}

}  // namespace
}  // namespace zefra::time
