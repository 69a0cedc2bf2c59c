// SPDX-License-Identifier: Apache-2.0
#include <string>

#include <gtest/gtest.h>

#include "zefra/base/time/time.h"

namespace zefra::time {
namespace {

// Checks RFC 3339 text in both directions: the exact output of the two writers, the instant,
// fraction and zone the reader makes of valid text, the full message for text it rejects, and the
// round trip between them. Expected results are written out in tables, apart from the round trip,
// which compares with the starting value. The times are built in UTC with this helper and moved
// with in() where an offset is wanted, so expected strings show the shifted wall clock and not the
// arguments passed here.
Time utc_date(std::int64_t y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ns = 0) {
  return date(y, mo, d, h, mi, s, ns, Location::utc());
}

TEST(Rfc3339, Writes) {
  const Location east = Location::fixed("", 2 * 3600);
  struct Case {
    Time t;
    std::string plain, nano;
  };
  // An offset moves the date as well as the hour: 02:00 UTC at nine and a half hours west is 16:30
  // the day before. Years 10000 and -1 are written out here because the formatters do no range
  // check; marshal_text and marshal_json_plain refuse such years before formatting.
  const Case cases[] = {
      {Time(), "0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z"},
      {utc_date(2014, 10, 1, 12, 0, 0, 750'000'000), "2014-10-01T12:00:00Z",
       "2014-10-01T12:00:00.75Z"},
      {utc_date(2014, 10, 1, 12, 0, 0, 999'999'999), "2014-10-01T12:00:00Z",
       "2014-10-01T12:00:00.999999999Z"},
      {utc_date(2014, 10, 1, 12, 0, 0, 1), "2014-10-01T12:00:00Z",
       "2014-10-01T12:00:00.000000001Z"},
      {utc_date(2014, 10, 1, 12).in(east), "2014-10-01T14:00:00+02:00",
       "2014-10-01T14:00:00+02:00"},
      {utc_date(2014, 10, 1, 12).in(Location::fixed("IST", 5 * 3600 + 1800)),
       "2014-10-01T17:30:00+05:30", "2014-10-01T17:30:00+05:30"},
      {utc_date(2014, 10, 1, 2).in(Location::fixed("", -(9 * 3600 + 30 * 60))),
       "2014-09-30T16:30:00-09:30", "2014-09-30T16:30:00-09:30"},
      // A fixed zone with offset 0 is written like UTC.
      {utc_date(2014, 10, 1, 12).in(Location::fixed("GMT", 0)), "2014-10-01T12:00:00Z",
       "2014-10-01T12:00:00Z"},
      {utc_date(0, 1, 1), "0000-01-01T00:00:00Z", "0000-01-01T00:00:00Z"},
      {utc_date(9999, 12, 31, 23, 59, 59), "9999-12-31T23:59:59Z", "9999-12-31T23:59:59Z"},
      {utc_date(10000, 1, 1), "10000-01-01T00:00:00Z", "10000-01-01T00:00:00Z"},
      {utc_date(-1, 1, 1), "-0001-01-01T00:00:00Z", "-0001-01-01T00:00:00Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.t.format_rfc3339(), c.plain);
    EXPECT_EQ(c.t.format_rfc3339_nano(), c.nano);
  }
}

TEST(Rfc3339, ReadsAndKeepsWrittenOffset) {
  struct Case {
    std::string text;
    std::int64_t unix;
    int nanos;
    int offset;
    bool utc;
  };
  // The first three texts name the same instant, 1412164800, at different offsets: 02:30 plus 9:30
  // is 12:00 UTC, as is 14:00 minus 2:00. The text with +00:00 has offset 0 yet must not count as
  // UTC, which only Z gives. A thirteen-digit fraction is cut to nine digits. In the last case
  // 23:59:59 minus 23:59 leaves 00:00:59 UTC, 59 seconds after midnight.
  const Case cases[] = {
      {"2014-10-01T12:00:00Z", 1412164800, 0, 0, true},
      {"2014-10-01T14:00:00+02:00", 1412164800, 0, 7200, false},
      {"2014-10-01T02:30:00-09:30", 1412164800, 0, -34200, false},
      {"2014-10-01T12:00:00+00:00", 1412164800, 0, 0, false},
      {"2014-10-01T12:00:00.75Z", 1412164800, 750'000'000, 0, true},
      {"2014-10-01T12:00:00.000000001Z", 1412164800, 1, 0, true},
      {"2014-10-01T12:00:00.1234567891234Z", 1412164800, 123'456'789, 0, true},
      {"2016-02-29T00:00:00Z", 1456704000, 0, 0, true},
      {"0001-01-01T00:00:00Z", -62135596800, 0, 0, true},
      {"0000-01-01T00:00:00Z", -62167219200, 0, 0, true},
      {"9999-12-31T23:59:59Z", 253402300799, 0, 0, true},
      {"2014-10-01T23:59:59+23:59", 1412121659, 0, 86340, false},
  };
  for (const Case& c : cases) {
    const Result<Time> t = parse_rfc3339(c.text);
    ASSERT_TRUE(t.ok()) << c.text << ": " << t.error().message;
    EXPECT_EQ(t->unix(), c.unix) << c.text;
    EXPECT_EQ(t->nanosecond(), c.nanos) << c.text;
    EXPECT_EQ(t->zone().offset, c.offset) << c.text;
    EXPECT_EQ(t->location().is_utc(), c.utc) << c.text;
    // Numeric offsets carry no abbreviation, so the fixed zone's name is empty. UTC times are left
    // out because their zone is named "UTC".
    if (!c.utc) {
      EXPECT_EQ(t->zone().name, "") << c.text;
    }
  }
  // The earliest year-1 instant in UTC is the zero time itself, so reading its text must give a
  // value that is_zero() accepts.
  EXPECT_TRUE(parse_rfc3339("0001-01-01T00:00:00Z")->is_zero());
}

TEST(Rfc3339, RejectsWithElementNamed) {
  const std::string prefix = "parsing time ";
  // The middle part of a message about an element that did not match. Range errors and extra text
  // have no layout in their message, so those cases do without it.
  const std::string as = R"( as "2006-01-02T15:04:05Z07:00": cannot parse )";
  struct Case {
    std::string text;
    std::string message;
  };
  // The quoted tail shows where the reader stopped. For "10000-01-01T00:00:00Z" four digits pass
  // as the year, and the remaining "0-01-01T00:00:00Z" fails to match "-". Text that ends too
  // early quotes an empty tail. In the raw strings \x0a and \xff are four characters each, as
  // quote() writes them, while the input holds the single byte.
  const Case cases[] = {
      {"x", R"("x")" + as + R"("x" as "2006")"},
      {"", R"("")" + as + R"("" as "2006")"},
      {"20", R"("20")" + as + R"("20" as "2006")"},
      {"10000-01-01T00:00:00Z",
       R"("10000-01-01T00:00:00Z")" + as + R"("0-01-01T00:00:00Z" as "-")"},
      {"-0001-01-01T00:00:00Z",
       R"("-0001-01-01T00:00:00Z")" + as + R"("-0001-01-01T00:00:00Z" as "2006")"},
      {"2014-1-01T12:00:00Z", R"("2014-1-01T12:00:00Z")" + as + R"("1-01T12:00:00Z" as "01")"},
      {"2014-10-01t12:00:00Z", R"("2014-10-01t12:00:00Z")" + as + R"("t12:00:00Z" as "T")"},
      {"2014-10-01 12:00:00Z", R"("2014-10-01 12:00:00Z")" + as + R"(" 12:00:00Z" as "T")"},
      {"2014-10-01T1:00:00Z", R"("2014-10-01T1:00:00Z")" + as + R"("1:00:00Z" as "15")"},
      {"2014-10-01T12:00", R"("2014-10-01T12:00")" + as + R"("" as ":")"},
      {"2014-10-01T12:00:00", R"("2014-10-01T12:00:00")" + as + R"("" as "Z07:00")"},
      {"2014-10-01T12:00:00z", R"("2014-10-01T12:00:00z")" + as + R"("z" as "Z07:00")"},
      {"2014-10-01T12:00:00.Z", R"("2014-10-01T12:00:00.Z")" + as + R"(".Z" as "Z07:00")"},
      {"2014-10-01T12:00:00,5Z", R"("2014-10-01T12:00:00,5Z")" + as + R"(",5Z" as "Z07:00")"},
      {"2014-10-01T12:00:00+0200", R"("2014-10-01T12:00:00+0200")" + as + R"("+0200" as "Z07:00")"},
      {"2014-10-01T12:00:00+2:00", R"("2014-10-01T12:00:00+2:00")" + as + R"("+2:00" as "Z07:00")"},
      {"2014-13-01T00:00:00Z", R"("2014-13-01T00:00:00Z": month out of range)"},
      {"2014-00-01T00:00:00Z", R"("2014-00-01T00:00:00Z": month out of range)"},
      {"2014-02-29T00:00:00Z", R"("2014-02-29T00:00:00Z": day out of range)"},
      {"2014-04-31T00:00:00Z", R"("2014-04-31T00:00:00Z": day out of range)"},
      {"2014-04-00T00:00:00Z", R"("2014-04-00T00:00:00Z": day out of range)"},
      {"2014-10-01T24:00:00Z", R"("2014-10-01T24:00:00Z": hour out of range)"},
      {"2014-10-01T12:60:00Z", R"("2014-10-01T12:60:00Z": minute out of range)"},
      {"2014-10-01T12:00:60Z", R"("2014-10-01T12:00:60Z": second out of range)"},
      {"2014-10-01T12:00:00+24:00",
       R"("2014-10-01T12:00:00+24:00": time zone offset hour out of range)"},
      {"2014-10-01T12:00:00-01:60",
       R"("2014-10-01T12:00:00-01:60": time zone offset minute out of range)"},
      {"2014-10-01T12:00:00Z ", R"("2014-10-01T12:00:00Z ": extra text: " ")"},
      {"2014-10-01T12:00:00+02:00Z", R"("2014-10-01T12:00:00+02:00Z": extra text: "Z")"},
      {"2014-10-01T12:00:00Z\n", R"("2014-10-01T12:00:00Z\x0a": extra text: "\x0a")"},
      {"\"2014\xff", R"("\"2014\xff")" + as + R"("\"2014\xff" as "2006")"},
  };
  for (const Case& c : cases) {
    const Result<Time> t = parse_rfc3339(c.text);
    // The assertion stops the test if the text was accepted, so error() below is read only from a
    // failed result.
    ASSERT_FALSE(t.ok()) << c.text;
    EXPECT_EQ(t.error().message, prefix + c.message);
  }
}

TEST(Rfc3339, WriteReadRoundTrip) {
  const Location zones[] = {Location::utc(), Location::fixed("", 2 * 3600),
                            Location::fixed("NST", -(3 * 3600 + 30 * 60))};
  // The instants are chosen so that the local year keeps four digits in each zone, since the
  // reader takes exactly four. Noon on the last day of 9999 is still 14:00 that day two hours
  // east. The zero time at three and a half hours west falls on 0000-12-31 at 20:30, and year 0
  // can still be read.
  const Time instants[] = {Time(), utc_date(2014, 10, 1, 12, 0, 0, 750'000'000),
                           utc_date(2000, 2, 29, 23, 59, 59, 123'456'789),
                           utc_date(9999, 12, 31, 12)};
  for (const Location& zone : zones) {
    for (const Time& instant : instants) {
      const Time t = instant.in(zone);
      const Result<Time> nano = parse_rfc3339(t.format_rfc3339_nano());
      ASSERT_TRUE(nano.ok()) << nano.error().message;
      // The name "NST" is not part of the text and comes back empty. The values still compare
      // equal because equality does not look at the zone, which is why the offset has its own
      // check.
      EXPECT_EQ(*nano, t);
      EXPECT_EQ(nano->zone().offset, t.zone().offset);
      // The plain form loses the fraction: reading it back gives the value cut to seconds.
      const Result<Time> plain = parse_rfc3339(t.format_rfc3339());
      ASSERT_TRUE(plain.ok()) << plain.error().message;
      // The plain writer leaves out the fraction without rounding, so 23:59:59.123456789 reads
      // back as 23:59:59, the same as truncating to a second.
      EXPECT_EQ(*plain, t.truncate(kSecond));
      // Writing the value just read must give the same text again, so the offset has survived as
      // well as the seconds.
      EXPECT_EQ(plain->format_rfc3339(), t.format_rfc3339());
    }
  }
}

}  // namespace
}  // namespace zefra::time
