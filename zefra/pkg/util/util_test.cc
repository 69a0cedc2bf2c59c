// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/util/util.h"

#include <gtest/gtest.h>

#include "zefra/base/reflect/values.h"

namespace zefra::util {
namespace {

using reflect::Dynamic;

// Pins what reflection reports for the struct. Field order matters here because the checks go by
// index, and the order also shows in the printed form at the end.
TEST(IntOrString, DescriptionIsARecordOfKindIntValStrVal) {
  const reflect::Type& t = reflect::type_of<IntOrString>();
  EXPECT_EQ(t.display, "util.IntOrString");
  // An assertion rather than an expectation: with fewer than three fields the indexing below would
  // read past the end.
  ASSERT_EQ(t.fields.size(), 3u);
  EXPECT_EQ(t.fields[0].name, "Kind");
  EXPECT_EQ(t.fields[0].type().display, "util.IntstrKind");
  EXPECT_EQ(t.fields[0].type().kind, reflect::Kind::Int);
  EXPECT_EQ(t.fields[1].name, "IntVal");
  EXPECT_EQ(t.fields[1].type().display, "int");
  EXPECT_EQ(t.fields[2].name, "StrVal");
  EXPECT_EQ(t.fields[2].type().display, "string");
  EXPECT_NE(t.hooks.get_yaml, nullptr);
  EXPECT_NE(t.hooks.set_yaml, nullptr);

  // Default construction yields the integer 0, since every member is value-initialized and
  // IntstrInt is 0.
  IntOrString zero;
  EXPECT_EQ(zero.Kind, IntstrInt);
  EXPECT_EQ(zero.IntVal, 0);
  EXPECT_EQ(reflect::go_syntax(IntOrString::from_string("web")),
            R"(util.IntOrString{Kind:util.IntstrKind(1), IntVal:0, StrVal:"web"})");
}

// Kind alone picks the result, not which field happens to be filled: a text Kind with IntVal 5 and
// an empty StrVal still gives the empty text, and Kind 7 gives null although both fields are set.
TEST(IntOrString, GetYAMLGivesTheSelectedField) {
  struct Row {
    IntOrString value;
    Dynamic want;
  };
  const Row rows[] = {
      {IntOrString{}, Dynamic::of_int(0)},
      {IntOrString::from_int(-8080), Dynamic::of_int(-8080)},
      {IntOrString::from_string("8080"), Dynamic::of_string("8080")},
      {IntOrString{IntstrString, 5, ""}, Dynamic::of_string("")},
      {IntOrString{IntstrKind(7), 5, "x"}, Dynamic::null()},
  };
  for (const Row& r : rows) {
    reflect::YamlForm got = r.value.GetYAML();
    // The tag stays empty even for the text "8080", so only the kind of the Dynamic tells it from
    // the number 8080.
    EXPECT_EQ(got.tag, "");
    EXPECT_EQ(got.value, r.want) << reflect::go_syntax(r.value);
  }
}

TEST(IntOrString, SetYAMLTakesIntegersAndTextsOnly) {
  // Both fields start with non-default values, so a refused input that cleared or overwrote either
  // one would fail the comparison.
  const IntOrString before{IntstrInt, 42, "old"};
  Dynamic sequence;
  sequence.kind = Dynamic::Kind::Sequence;
  Dynamic mapping;
  mapping.kind = Dynamic::Kind::Mapping;
  struct Row {
    Dynamic input;
    bool accepted;
    IntOrString want;
  };
  // The unsigned row is 2^64 - 1, which no signed 64-bit integer can hold; it has to be refused,
  // not wrapped to -1.
  const Row rows[] = {
      {Dynamic::of_int(80), true, {IntstrInt, 80, "old"}},
      {Dynamic::of_int(-1), true, {IntstrInt, -1, "old"}},
      // Text keeps the old integer beside it.
      {Dynamic::of_string("web"), true, {IntstrString, 42, "web"}},
      {Dynamic::of_string("80"), true, {IntstrString, 42, "80"}},
      {Dynamic::null(), false, before},
      {Dynamic::of_bool(true), false, before},
      {Dynamic::of_float(8.5), false, before},
      {Dynamic::of_uint(18446744073709551615u), false, before},
      {sequence, false, before},
      {mapping, false, before},
  };
  for (const Row& r : rows) {
    IntOrString v = before;
    // The made-up tag shows that acceptance depends on the value's kind and not on the tag.
    EXPECT_EQ(v.SetYAML("!!whatever", r.input), r.accepted) << r.input.text;
    EXPECT_EQ(v, r.want);
  }
}

}  // namespace
}  // namespace zefra::util

namespace zefra::util {
namespace {

TEST(IntOrString, MarshalJSON) {
  struct Row {
    IntOrString value;
    bool ok;
    // Holds the expected JSON when ok is true and the expected error message otherwise.
    std::string want;
  };
  const Row rows[] = {
      {IntOrString{}, true, "0"},
      {IntOrString::from_int(8080), true, "8080"},
      {IntOrString::from_int(-9223372036854775807LL - 1), true, "-9223372036854775808"},
      {IntOrString::from_string("web"), true, R"("web")"},
      {IntOrString::from_string("8080"), true, R"("8080")"},
      {IntOrString::from_string(""), true, R"("")"},
      {IntOrString::from_string("a\"b\\c\n<&>"), true, R"("a\"b\\c\n\u003c\u0026\u003e")"},
      {IntOrString{IntstrKind(2), 1, "x"}, false, "impossible IntOrString.Kind"},
      {IntOrString{IntstrKind(-1), 1, "x"}, false, "impossible IntOrString.Kind"},
  };
  for (const Row& r : rows) {
    Result<std::string> got = r.value.MarshalJSON();
    ASSERT_EQ(got.ok(), r.ok) << r.want;
    EXPECT_EQ(got.ok() ? *got : got.error().message, r.want);
  }
}

TEST(IntOrString, UnmarshalJSON) {
  // Starts as a text, so each number row must switch Kind, including the rows that then fail:
  // "8.5" ends as IntstrInt with 42 still in place.
  const IntOrString before{IntstrString, 42, "old"};
  struct Row {
    std::string json;
    bool ok;
    IntOrString want;
  };
  // 9223372036854775808 is 2^63, one above the largest signed 64-bit value. 1e3 is refused for its
  // notation, although it equals 1000.
  const Row rows[] = {
      {"80", true, {IntstrInt, 80, "old"}},
      {"-80", true, {IntstrInt, -80, "old"}},
      {R"("80")", true, {IntstrString, 42, "80"}},
      {R"("web")", true, {IntstrString, 42, "web"}},
      {R"("w\u00e9b")",
       true,
       {IntstrString, 42,
        "w\xc3\xa9"
        "b"}},
      // null reads as an integer that stays as it was.
      {"null", true, {IntstrInt, 42, "old"}},
      // Errors: Kind has been set already, the values are kept.
      {"8.5", false, {IntstrInt, 42, "old"}},
      {"1e3", false, {IntstrInt, 42, "old"}},
      {"true", false, {IntstrInt, 42, "old"}},
      {"{}", false, {IntstrInt, 42, "old"}},
      {"[80]", false, {IntstrInt, 42, "old"}},
      {"9223372036854775808", false, {IntstrInt, 42, "old"}},
      {R"("unterminated)", false, {IntstrString, 42, "old"}},
      {R"("a" "b")", false, {IntstrString, 42, "old"}},
  };
  for (const Row& r : rows) {
    IntOrString v = before;
    VoidResult s = v.UnmarshalJSON(r.json);
    EXPECT_EQ(s.ok(), r.ok) << r.json;
    // Compared after failures too, since the state left behind by an error is part of the
    // contract.
    EXPECT_EQ(v, r.want) << r.json;
  }
}

// The message names int, the type of IntVal, because the number form is read into that field.
TEST(IntOrString, UnmarshalJSONErrorsComeFromTheReader) {
  IntOrString v;
  VoidResult s = v.UnmarshalJSON("8.5");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "json: cannot unmarshal number 8.5 into Go value of type int");
}

// 8080 and "8080" differ only in their quotes, so losing the quotes on either path would turn the
// text into a number.
TEST(IntOrString, BothFormsSurviveAWriteAndARead) {
  for (const IntOrString& value : {IntOrString::from_int(8080), IntOrString::from_string("8080"),
                                   IntOrString::from_string("web")}) {
    Result<std::string> json = value.MarshalJSON();
    ASSERT_TRUE(json.ok());
    IntOrString back;
    ASSERT_TRUE(back.UnmarshalJSON(*json).ok());
    EXPECT_EQ(back.Kind, value.Kind);
    EXPECT_EQ(back.GetYAML().value, value.GetYAML().value);

    // The YAML leg hands the Dynamic straight from one hook to the other, so no YAML text is
    // written or parsed here.
    IntOrString from_yaml;
    ASSERT_TRUE(from_yaml.SetYAML("", value.GetYAML().value));
    EXPECT_EQ(from_yaml.GetYAML().value, value.GetYAML().value);
  }
}

}  // namespace
}  // namespace zefra::util
