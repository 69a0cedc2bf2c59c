// SPDX-License-Identifier: Apache-2.0
#include <string>

#include <gtest/gtest.h>

#include "zefra/base/time/scoped_tz_for_test.h"
#include "zefra/base/time/time.h"

namespace zefra::time {
namespace {

// Round-trips times through the JSON, text and binary encodings and pins the exact error messages
// for values and input that are refused. The cases sit in tables walked by a loop: a written value
// is read back and compared with its source, and a refused one must give the expected message.
// Times other than Time() start from this helper, which builds them in UTC, and in() then moves
// some to another zone. That changes the wall clock an encoder sees but not the instant, so
// expected strings can show a different hour from the case.
Time utc_date(std::int64_t y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ns = 0) {
  return date(y, mo, d, h, mi, s, ns, Location::utc());
}

TEST(Encoding, JsonWritesQuotedTextWithFraction) {
  struct Case {
    Time t;
    std::string want;
  };
  // The cases cover the edges of what the text forms accept: years 0 and 9999, a fraction trimmed
  // from 750'000'000 ns to .75, and one nanosecond, which needs all nine digits. 12:00 UTC seen at
  // 7200 seconds east is written as 14:00 with +02:00.
  const Case cases[] = {
      {Time(), R"("0001-01-01T00:00:00Z")"},
      {utc_date(2014, 10, 1, 12, 0, 0, 750'000'000), R"("2014-10-01T12:00:00.75Z")"},
      {utc_date(2014, 10, 1, 12).in(Location::fixed("", 7200)), R"("2014-10-01T14:00:00+02:00")"},
      {utc_date(0, 1, 1), R"("0000-01-01T00:00:00Z")"},
      {utc_date(9999, 12, 31, 23, 59, 59, 1), R"("9999-12-31T23:59:59.000000001Z")"},
  };
  for (const Case& c : cases) {
    const Result<std::string> json = marshal_json_plain(c.t);
    ASSERT_TRUE(json.ok()) << json.error().message;
    EXPECT_EQ(*json, c.want);
    Time back;
    ASSERT_TRUE(unmarshal_json_plain(*json, back).ok());
    EXPECT_EQ(back, c.t);
    const Result<std::string> text = marshal_text(c.t);
    ASSERT_TRUE(text.ok());
    // The text form is the JSON form without its quotes, so one expected string checks both.
    EXPECT_EQ("\"" + *text + "\"", c.want);
    EXPECT_EQ(*unmarshal_text(*text), c.t);
  }
}

TEST(Encoding, TextFormsRefuseWhatCannotBeReadBack) {
  struct Case {
    Time t;
    std::string reason;
  };
  // 9999-12-31 23:00 UTC is already 10000-01-01 00:00 one hour further east, so it is refused
  // although its UTC year is 9999. The last case has an ordinary year so that it gets past the
  // year check, and 24 * 3600 is the smallest positive offset refused.
  const Case cases[] = {
      {utc_date(10000, 1, 1), "year outside of range [0,9999]"},
      {utc_date(-1, 12, 31), "year outside of range [0,9999]"},
      // The year is taken in the value's own location.
      {utc_date(9999, 12, 31, 23).in(Location::fixed("", 3600)), "year outside of range [0,9999]"},
      {utc_date(2014, 1, 1).in(Location::fixed("", 24 * 3600)),
       "timezone hour outside of range [0,23]"},
  };
  for (const Case& c : cases) {
    const Result<std::string> json = marshal_json_plain(c.t);
    ASSERT_FALSE(json.ok());
    EXPECT_EQ(json.error().message, "Time.MarshalJSON: " + c.reason);
    const Result<std::string> text = marshal_text(c.t);
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error().message, "Time.MarshalText: " + c.reason);
  }
}

TEST(Encoding, JsonReading) {
  // A value other than the zero time, so that an output left alone can be told from one that was
  // reset.
  const Time previous = utc_date(2000, 1, 1);
  struct Case {
    std::string json;
    std::string error;  // empty: accepted
  };
  // A lone quote is both the first and the last character, so only the length check refuses it. An
  // empty JSON string passes the quote checks, and its error comes from the date reader instead.
  const Case cases[] = {
      {"null", ""},
      {R"("2014-10-01T12:00:00Z")", ""},
      {"2014", "Time.UnmarshalJSON: input is not a JSON string"},
      {"\"", "Time.UnmarshalJSON: input is not a JSON string"},
      {"", "Time.UnmarshalJSON: input is not a JSON string"},
      {"true", "Time.UnmarshalJSON: input is not a JSON string"},
      {"{}", "Time.UnmarshalJSON: input is not a JSON string"},
      {R"("")", R"(parsing time "" as "2006-01-02T15:04:05Z07:00": cannot parse "" as "2006")"},
      {R"("10000-01-01T00:00:00Z")",
       R"(parsing time "10000-01-01T00:00:00Z" as "2006-01-02T15:04:05Z07:00": cannot parse "0-01-01T00:00:00Z" as "-")"},
  };
  for (const Case& c : cases) {
    Time t = previous;
    const VoidResult status = unmarshal_json_plain(c.json, t);
    if (c.error.empty()) {
      EXPECT_TRUE(status.ok()) << c.json;
      continue;
    }
    ASSERT_FALSE(status.ok()) << c.json;
    EXPECT_EQ(status.error().message, c.error);
    EXPECT_EQ(t, previous) << "a failed read must leave the value alone";
  }
  Time t = previous;
  ASSERT_TRUE(unmarshal_json_plain("null", t).ok());
  EXPECT_EQ(t, previous);
  ASSERT_TRUE(unmarshal_json_plain(R"("2014-10-01T14:00:00+02:00")", t).ok());
  EXPECT_EQ(t.format_rfc3339(), "2014-10-01T14:00:00+02:00");
}

TEST(Encoding, BinaryKeepsInstantAndOffset) {
  // A POSIX TZ value counts hours west of UTC, so "XYZ-3" is three hours east, 10800 seconds.
  // unmarshal_binary compares the decoded offset with the local zone's, so without a pinned zone
  // the result would depend on the machine.
  const ScopedTz zone("XYZ-3");
  const Time base = utc_date(2014, 10, 1, 12, 0, 0, 123'456'789);
  struct Case {
    Time t;
    std::size_t size;
  };
  // The 15 bytes are version 1, seconds 8, nanoseconds 4 and offset minutes 2. The offset of
  // -12615 seconds splits into -210 minutes and -15 seconds, and that remainder needs the
  // sixteenth byte.
  const Case cases[] = {
      {Time(), 15},
      {base, 15},
      {utc_date(-5000, 1, 1), 15},
      {base.in(Location::fixed("", 7200)), 15},
      {base.in(Location::fixed("", 0)), 15},
      {base.in(Location::fixed("", -(3 * 3600 + 1800 + 15))), 16},
      {base.in(Location::fixed("", 3 * 3600)), 15},
  };
  for (const Case& c : cases) {
    const Result<std::string> bytes = marshal_binary(c.t);
    ASSERT_TRUE(bytes.ok()) << bytes.error().message;
    EXPECT_EQ(bytes->size(), c.size);
    const Result<Time> back = unmarshal_binary(*bytes);
    ASSERT_TRUE(back.ok()) << back.error().message;
    // This holds even for the three-hour fixed zone, which comes back as local time, because
    // equality does not depend on the location. The offset and the UTC flag are therefore checked
    // separately.
    EXPECT_EQ(*back, c.t);
    EXPECT_EQ(back->zone().offset, c.t.zone().offset);
    EXPECT_EQ(back->location().is_utc(), c.t.location().is_utc());
  }
  // An offset equal to the local zone's reads back as local time.
  EXPECT_TRUE(unmarshal_binary(*marshal_binary(base.in(Location::fixed("", 3 * 3600))))
                  ->location()
                  .is_local());

  // -60 seconds is -1 minute, the very number that marks UTC in the encoding, so the writer has to
  // refuse it.
  EXPECT_EQ(marshal_binary(base.in(Location::fixed("", -60))).error().message,
            "Time.MarshalBinary: unexpected zone offset");
  // The bad inputs are cut from this 15-byte value: byte 0 is the version, 1 to 8 the seconds, 9
  // to 12 the nanoseconds, 13 and 14 the offset. Each one passes the checks that come before the
  // one it is meant to fail; four 0xff bytes, for example, keep the length right but give
  // 4294967295 nanoseconds.
  const std::string good = *marshal_binary(base);
  struct Bad {
    std::string bytes;
    std::string error;
  };
  const Bad bad[] = {
      {"", "Time.UnmarshalBinary: no data"},
      {std::string(1, '\3') + good.substr(1), "Time.UnmarshalBinary: unsupported version"},
      {good.substr(0, 14), "Time.UnmarshalBinary: invalid length"},
      {good + "x", "Time.UnmarshalBinary: invalid length"},
      {good.substr(0, 9) + "\xff\xff\xff\xff" + good.substr(13),
       "Time.UnmarshalBinary: invalid nanoseconds"},
  };
  for (const Bad& b : bad) {
    const Result<Time> t = unmarshal_binary(b.bytes);
    ASSERT_FALSE(t.ok());
    EXPECT_EQ(t.error().message, b.error);
  }
}

}  // namespace
}  // namespace zefra::time
