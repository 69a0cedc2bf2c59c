// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/util/time.h"

#include <gtest/gtest.h>

#include <string>

#include "zefra/base/reflect/values.h"

namespace zefra::util {
namespace {

using reflect::Dynamic;

// Builds a time from its calendar fields as read in loc, UTC unless given. Rows that need another
// offset call in(kEastTwo) on the result, which keeps the instant and shifts only the view: 12:00
// UTC becomes 14:00 at +02:00.
Time at(std::int64_t y, int mo, int d, int h, int mi, int s, int ns = 0,
        const time::Location& loc = time::Location::utc()) {
  return time::date(y, mo, d, h, mi, s, ns, loc);
}

const time::Location kEastTwo = time::Location::fixed("", 2 * 3600);

// The instant with its fraction and the offset it is viewed in, so both are compared.
std::string exact(const time::Time& t) {
  // For 12:00:00.75 UTC this gives "2014-10-01T12:00:00.75Z offset 0". The same instant viewed in
  // kEastTwo gives "2014-10-01T14:00:00.75+02:00 offset 7200", so equal instants with different
  // offsets compare as different here.
  return t.format_rfc3339_nano() + " offset " + std::to_string(t.zone().offset);
}

TEST(UtilTime, DescriptionIsARecordEmbeddingThePlatformTime) {
  const reflect::Type& t = reflect::type_of<Time>();
  EXPECT_EQ(t.kind, reflect::Kind::Record);
  EXPECT_EQ(t.display, "util.Time");
  // This must stop the test on a mismatch, because the lines below index fields[0].
  ASSERT_EQ(t.fields.size(), 1u);
  EXPECT_EQ(t.fields[0].name, "Time");
  EXPECT_TRUE(t.fields[0].embedded);
  // Compares addresses, not contents: the embedded field has to lead to the very descriptor that
  // type_of returns for the platform time.
  EXPECT_EQ(&t.fields[0].type(), &reflect::type_of<time::Time>());
  EXPECT_NE(t.hooks.marshal_json, nullptr);
  EXPECT_NE(t.hooks.unmarshal_json, nullptr);
  EXPECT_NE(t.hooks.get_yaml, nullptr);
  EXPECT_NE(t.hooks.set_yaml, nullptr);
  // The platform value's text hook is its own: Time reads YAML text through SetYAML alone.
  EXPECT_EQ(t.hooks.unmarshal_text, nullptr);

  Time v = at(2014, 10, 1, 12, 0, 0);
  // The field accessor, given the address of the whole Time, must yield the address of its
  // time::Time base part, since a reader or writer going through the field works on that part in
  // place.
  EXPECT_EQ(t.fields[0].in(&v), static_cast<time::Time*>(&v));

  const reflect::Type& plain = reflect::type_of<time::Time>();
  EXPECT_EQ(plain.kind, reflect::Kind::Record);
  EXPECT_EQ(plain.display, "time.Time");
  EXPECT_TRUE(plain.fields.empty());
  EXPECT_NE(plain.hooks.marshal_json, nullptr);
  EXPECT_NE(plain.hooks.unmarshal_json, nullptr);
  EXPECT_EQ(plain.hooks.get_yaml, nullptr);
  EXPECT_EQ(plain.hooks.set_yaml, nullptr);
  EXPECT_NE(plain.hooks.unmarshal_text, nullptr);
}

TEST(UtilTime, DelegatesToThePlatformTime) {
  const Time t = at(2014, 10, 1, 12, 0, 0, 750'000'000);
  EXPECT_EQ(t.year(), 2014);
  EXPECT_EQ(t.nanosecond(), 750'000'000);
  // Only the view moves by two hours, so hour 12 in UTC reads as 14.
  EXPECT_EQ(t.in(kEastTwo).hour(), 14);
  EXPECT_TRUE(t.before(t.add(time::kSecond)));
  EXPECT_TRUE(Time().is_zero());
  // The zero test looks at the instant only.
  EXPECT_TRUE(Time(time::Time().in(kEastTwo)).is_zero());
}

TEST(UtilTime, MarshalJSON) {
  struct Row {
    Time value;
    std::string want;
  };
  const Row rows[] = {
      {Time(), "null"},
      {Time(time::Time().in(kEastTwo)), "null"},
      // The fraction is dropped, not rounded.
      {at(2014, 10, 1, 12, 0, 0, 999'999'999), R"("2014-10-01T12:00:00Z")"},
      {at(2014, 10, 1, 12, 0, 0).in(kEastTwo), R"("2014-10-01T14:00:00+02:00")"},
      // Written, even though such text does not read back.
      {at(10000, 1, 1, 0, 0, 0), R"("10000-01-01T00:00:00Z")"},
      {at(-1, 1, 1, 0, 0, 0), R"("-0001-01-01T00:00:00Z")"},
  };
  for (const Row& r : rows) {
    Result<std::string> got = r.value.MarshalJSON();
    // A failed result holds no text to dereference, so the test ends here instead of going on to
    // the next line.
    ASSERT_TRUE(got.ok()) << r.want;
    EXPECT_EQ(*got, r.want);
  }
}

TEST(UtilTime, UnmarshalJSON) {
  // A non-zero starting value makes both outcomes visible: a refused input must leave it
  // untouched, while null must replace it with the zero Time.
  const Time before = at(2000, 1, 2, 3, 4, 5);
  const std::string not_string = "Time.UnmarshalJSON: input is not a JSON string";
  // The middle part of a parse error, placed between the quoted input and the piece that did not
  // match. For "10000-01-01T00:00:00Z" the year takes the four digits "1000", so the message
  // reports the rest, "0-01-01T00:00:00Z", where "-" was expected.
  const std::string layout = R"( as "2006-01-02T15:04:05Z07:00": )";
  struct Row {
    std::string json;
    std::string error;  // empty: read
    std::string want;   // exact() of the value afterwards
  };
  const Row rows[] = {
      {"null", "", exact(Time())},
      {R"("2014-10-01T12:00:00Z")", "", exact(at(2014, 10, 1, 12, 0, 0))},
      // A fraction in the text is kept; the written offset is kept, not turned into local time.
      {R"("2014-10-01T12:00:00.75Z")", "", exact(at(2014, 10, 1, 12, 0, 0, 750'000'000))},
      {R"("2014-10-01T14:00:00+02:00")", "", exact(at(2014, 10, 1, 12, 0, 0).in(kEastTwo))},
      {R"("10000-01-01T00:00:00Z")",
       R"(parsing time "10000-01-01T00:00:00Z")" + layout +
           R"(cannot parse "0-01-01T00:00:00Z" as "-")",
       exact(before)},
      {R"("-0001-01-01T00:00:00Z")",
       R"(parsing time "-0001-01-01T00:00:00Z")" + layout +
           R"(cannot parse "-0001-01-01T00:00:00Z" as "2006")",
       exact(before)},
      {R"("2014-10-01")", R"(parsing time "2014-10-01")" + layout + R"(cannot parse "" as "T")",
       exact(before)},
      {R"("")", R"(parsing time "")" + layout + R"(cannot parse "" as "2006")", exact(before)},
      {"1412164800", not_string, exact(before)},
      {"123", not_string, exact(before)},
      {"true", not_string, exact(before)},
      {R"({"Time":"2014-10-01T12:00:00Z"})", not_string, exact(before)},
      {R"(["2014-10-01T12:00:00Z"])", not_string, exact(before)},
      {R"("2014-10-01T12:00:00Z)", "unexpected end of JSON input", exact(before)},
      {"", not_string, exact(before)},
  };
  // Input that does not begin with a double quote, the empty input included, gives the not_string
  // message. Text that opens with a quote but does not close it gives the end-of-input message
  // instead. An object with a "Time" key is refused too, although the description has a field of
  // that name.
  for (const Row& r : rows) {
    Time v = before;
    VoidResult s = v.UnmarshalJSON(r.json);
    // Success is mapped to the empty string so that one comparison covers both the outcome and the
    // exact message.
    EXPECT_EQ(s.ok() ? "" : s.error().message, r.error) << r.json;
    EXPECT_EQ(exact(v), r.want) << r.json;
  }
}

TEST(UtilTime, WrittenTextReadsBackCutToSeconds) {
  // Writing turns this into "2014-10-01T14:00:00+02:00": the .75 is lost and the offset survives,
  // which is what both read-backs below must show.
  const Time source = at(2014, 10, 1, 12, 0, 0, 750'000'000).in(kEastTwo);
  Result<std::string> json = source.MarshalJSON();
  ASSERT_TRUE(json.ok());
  Time back;
  ASSERT_TRUE(back.UnmarshalJSON(*json).ok());
  EXPECT_EQ(exact(back), exact(at(2014, 10, 1, 12, 0, 0).in(kEastTwo)));

  Time from_yaml;
  // The value from GetYAML goes straight into SetYAML, with no YAML text between, and must give
  // the same time as the JSON path.
  ASSERT_TRUE(from_yaml.SetYAML("", source.GetYAML().value));
  EXPECT_EQ(exact(from_yaml), exact(back));
}

TEST(UtilTime, GetYAML) {
  struct Row {
    Time value;
    Dynamic want;
  };
  const Row rows[] = {
      {Time(), Dynamic::null()},
      {at(2014, 10, 1, 12, 0, 0, 750'000'000), Dynamic::of_string("2014-10-01T12:00:00Z")},
      {at(2014, 10, 1, 12, 0, 0).in(kEastTwo), Dynamic::of_string("2014-10-01T14:00:00+02:00")},
      {at(10000, 1, 1, 0, 0, 0), Dynamic::of_string("10000-01-01T00:00:00Z")},
  };
  for (const Row& r : rows) {
    reflect::YamlForm got = r.value.GetYAML();
    EXPECT_EQ(got.tag, "");
    EXPECT_EQ(got.value, r.want) << r.want.text;
  }
}

TEST(UtilTime, SetYAML) {
  const Time before = at(2000, 1, 2, 3, 4, 5);
  Dynamic mapping;
  // The kind alone makes this a mapping; it has no entries, and SetYAML must refuse it.
  mapping.kind = Dynamic::Kind::Mapping;
  struct Row {
    Dynamic input;
    bool accepted;
    std::string want;
  };
  const Row rows[] = {
      {Dynamic::null(), true, exact(Time())},
      {Dynamic::of_string("2014-10-01T12:00:00Z"), true, exact(at(2014, 10, 1, 12, 0, 0))},
      {Dynamic::of_string("2014-10-01T14:00:00.5+02:00"), true,
       exact(at(2014, 10, 1, 12, 0, 0, 500'000'000).in(kEastTwo))},
      {Dynamic::of_string("10000-01-01T00:00:00Z"), false, exact(before)},
      {Dynamic::of_string("yesterday"), false, exact(before)},
      {Dynamic::of_int(1412164800), false, exact(before)},
      {Dynamic::of_bool(true), false, exact(before)},
      {mapping, false, exact(before)},
  };
  for (const Row& r : rows) {
    Time v = before;
    // The same tag goes with each row, yet the integer, the boolean and the unreadable texts are
    // refused, so it is the value that decides and not the tag.
    EXPECT_EQ(v.SetYAML("!!timestamp", r.input), r.accepted) << r.input.text;
    EXPECT_EQ(exact(v), r.want) << r.input.text;
  }
}

TEST(UtilTime, Rfc3339Copy) {
  struct Row {
    Time source;
    std::string want;
  };
  const Row rows[] = {
      {Time(), exact(Time())},
      {at(2014, 10, 1, 12, 0, 0, 750'000'000), exact(at(2014, 10, 1, 12, 0, 0))},
      {at(2014, 10, 1, 12, 0, 0, 1).in(kEastTwo), exact(at(2014, 10, 1, 12, 0, 0).in(kEastTwo))},
      // Text that does not read back gives the zero Time.
      {at(10000, 1, 1, 0, 0, 0), exact(Time())},
      {at(-1, 1, 1, 0, 0, 0), exact(Time())},
  };
  // The copy behaves like a write followed by a read: one nanosecond past 12:00:00 comes back as
  // 12:00:00 with its offset kept. Unlike a refused UnmarshalJSON, which keeps the earlier value,
  // unreadable text here ends in the zero Time.
  for (const Row& r : rows) EXPECT_EQ(exact(r.source.Rfc3339Copy()), r.want);
}

TEST(PlainTime, JsonHooksUseTheFullPrecisionForm) {
  const reflect::Hooks& hooks = reflect::type_of<time::Time>().hooks;
  struct Write {
    // Rows built with at() are cut down to their platform part here, so the hooks get a plain
    // time::Time.
    time::Time value;
    bool ok;
    std::string want;
  };
  const Write writes[] = {
      {time::Time(), true, R"("0001-01-01T00:00:00Z")"},
      {at(2014, 10, 1, 12, 0, 0, 750'000'000), true, R"("2014-10-01T12:00:00.75Z")"},
      {at(2014, 10, 1, 12, 0, 0).in(kEastTwo), true, R"("2014-10-01T14:00:00+02:00")"},
      {at(10000, 1, 1, 0, 0, 0), false, ""},
      {at(-1, 12, 31, 0, 0, 0), false, ""},
  };
  // The plain hook differs from util.Time in three ways: the zero value is written as year 1 text
  // and not null, the .75 fraction stays, and years 10000 and -1 fail instead of being written.
  for (const Write& w : writes) {
    Result<std::string> got = hooks.marshal_json(&w.value);
    ASSERT_EQ(got.ok(), w.ok) << w.want;
    // Only a successful result has text to compare; for the failing rows the check above is the
    // whole test.
    if (w.ok) {
      EXPECT_EQ(*got, w.want);
    }
  }

  const time::Time before = at(2000, 1, 2, 3, 4, 5);
  struct Read {
    std::string json;
    bool ok;
    std::string want;
  };
  const Read reads[] = {
      {R"("2014-10-01T12:00:00.75Z")", true, exact(at(2014, 10, 1, 12, 0, 0, 750'000'000))},
      {R"("2014-10-01T14:00:00+02:00")", true, exact(at(2014, 10, 1, 12, 0, 0).in(kEastTwo))},
      // Unlike util.Time, the plain value has no null form.
      {"null", false, exact(before)},
      {"0", false, exact(before)},
      {R"("not a time")", false, exact(before)},
  };
  for (const Read& r : reads) {
    time::Time v = before;
    // The hook is called directly on the address of a plain value, so MarshalJSON and
    // UnmarshalJSON of util.Time play no part. A refused input must leave v as it was.
    VoidResult s = hooks.unmarshal_json(&v, r.json);
    EXPECT_EQ(s.ok(), r.ok) << r.json;
    EXPECT_EQ(exact(v), r.want) << r.json;
  }
}

}  // namespace
}  // namespace zefra::util
