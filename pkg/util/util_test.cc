/*
 * Tests IntOrString, a value whose Kind selects either IntVal or StrVal. The cases cover its
 * reflected description, the YAML form it gives and the YAML values it accepts, including what
 * stays in the field that is not selected.
 */
#include "pkg/util/util.h"

#include <gtest/gtest.h>

#include "base/reflect/values.h"

namespace zefra::util {
namespace {

using reflect::Dynamic;

TEST(IntOrString, DescriptionIsARecordOfKindIntValStrVal) {
  const reflect::Type& t = reflect::type_of<IntOrString>();
  EXPECT_EQ(t.display, "util.IntOrString");
  // Fatal on purpose: the indexing below needs all three fields.
  ASSERT_EQ(t.fields.size(), 3u);
  EXPECT_EQ(t.fields[0].name, "Kind");
  EXPECT_EQ(t.fields[0].type().display, "util.IntstrKind");
  // The display text keeps the named type, while kind reports the integer beneath it.
  EXPECT_EQ(t.fields[0].type().kind, reflect::Kind::Int);
  EXPECT_EQ(t.fields[1].name, "IntVal");
  EXPECT_EQ(t.fields[1].type().display, "int");
  EXPECT_EQ(t.fields[2].name, "StrVal");
  EXPECT_EQ(t.fields[2].type().display, "string");
  EXPECT_NE(t.hooks.get_yaml, nullptr);
  EXPECT_NE(t.hooks.set_yaml, nullptr);

  IntOrString zero;
  EXPECT_EQ(zero.Kind, IntstrInt);
  EXPECT_EQ(zero.IntVal, 0);
  EXPECT_EQ(reflect::go_syntax(IntOrString::from_string("web")),
            R"(util.IntOrString{Kind:util.IntstrKind(1), IntVal:0, StrVal:"web"})");
}

TEST(IntOrString, GetYAMLGivesTheSelectedField) {
  struct Row {
    IntOrString value;
    Dynamic want;
  };
  // Only the selected field counts: in the fourth row the 5 in IntVal is ignored. Kind 7 matches
  // neither case and gives null.
  const Row rows[] = {
      {IntOrString{}, Dynamic::of_int(0)},
      {IntOrString::from_int(-8080), Dynamic::of_int(-8080)},
      {IntOrString::from_string("8080"), Dynamic::of_string("8080")},
      {IntOrString{IntstrString, 5, ""}, Dynamic::of_string("")},
      {IntOrString{IntstrKind(7), 5, "x"}, Dynamic::null()},
  };
  for (const Row& r : rows) {
    reflect::YamlForm got = r.value.GetYAML();
    EXPECT_EQ(got.tag, "");
    EXPECT_EQ(got.value, r.want) << reflect::go_syntax(r.value);
  }
}

TEST(IntOrString, SetYAMLTakesIntegersAndTextsOnly) {
  // Both fields start filled, so a rejected input that changed either one, or an accepted one that
  // cleared the other, would show.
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
  // The unsigned row holds 2^64-1, beyond the signed 64-bit range; it arrives as a kind of its own
  // and is refused, not wrapped to -1.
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
    // SetYAML ignores the tag, so an arbitrary one must not change the outcome.
    EXPECT_EQ(v.SetYAML("!!whatever", r.input), r.accepted) << r.input.text;
    EXPECT_EQ(v, r.want);
  }
}

}  // namespace
}  // namespace zefra::util
