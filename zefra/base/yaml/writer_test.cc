// Members from yaml tags, values by kind, self-rendering values and the writer's errors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "zefra/base/reflect/record.h"
#include "zefra/base/yaml/writer.h"

namespace yaml_writer_test {
namespace self = ::yaml_writer_test;
using zefra::reflect::Float64;
using zefra::reflect::Int;
using zefra::reflect::Int64;
using zefra::reflect::List;
using zefra::reflect::Map;
using zefra::reflect::Ptr;
using zefra::reflect::Uint64;
inline constexpr std::string_view kPackage = "sample";

ZEFRA_NAMED_STRING(Protocol)
ZEFRA_EMPTY_RECORD(Always)

#define SAMPLE_META_FIELDS(FIELD, EMBED)                \
  FIELD(Kind, ZEFRA_TAG("kind,omitempty"), std::string) \
  FIELD(APIVersion, ZEFRA_TAG("apiVersion,omitempty"), std::string)
ZEFRA_RECORD(Meta, SAMPLE_META_FIELDS)

// Every kind of value, each with and without omitempty.
#define SAMPLE_ALL_FIELDS(FIELD, EMBED)                                 \
  EMBED(Meta, ZEFRA_TAG(",inline"), self::Meta)                         \
  FIELD(Text, ZEFRA_TAG("text"), std::string)                           \
  FIELD(TextE, ZEFRA_TAG("textE,omitempty"), std::string)               \
  FIELD(Proto, ZEFRA_TAG("proto,omitempty"), self::Protocol)            \
  FIELD(Count, ZEFRA_TAG("count"), Int)                                 \
  FIELD(CountE, ZEFRA_TAG("countE,omitempty"), Int64)                   \
  FIELD(Big, ZEFRA_TAG("big,omitempty"), Uint64)                        \
  FIELD(Small, ZEFRA_TAG("small,omitempty"), int)                       \
  FIELD(Flag, ZEFRA_TAG("flag"), bool)                                  \
  FIELD(FlagE, ZEFRA_TAG("flagE,omitempty"), bool)                      \
  FIELD(Ratio, ZEFRA_TAG("ratio,omitempty"), Float64)                   \
  FIELD(Names, ZEFRA_TAG("names"), List<std::string>)                   \
  FIELD(NamesE, ZEFRA_TAG("namesE,omitempty"), List<std::string>)       \
  FIELD(Labels, ZEFRA_TAG("labels"), Map<std::string, std::string>)     \
  FIELD(LabelsE, ZEFRA_TAG("labelsE,omitempty"), Map<std::string, Int>) \
  FIELD(Ref, ZEFRA_TAG("ref"), Ptr<self::Meta>)                         \
  FIELD(RefE, ZEFRA_TAG("refE,omitempty"), Ptr<self::Always>)           \
  FIELD(Nested, ZEFRA_TAG("nested,omitempty"), self::Meta)              \
  FIELD(Empty, ZEFRA_TAG("empty,omitempty"), self::Always)
ZEFRA_RECORD(All, SAMPLE_ALL_FIELDS)

// Key rules: name from the yaml tag, the lower-cased field name, a bare tag, removal.
#define SAMPLE_KEYS_FIELDS(FIELD, EMBED)                   \
  FIELD(Named, "json:\"jsonName\" yaml:\"yamlName\"", Int) \
  FIELD(JsonOnly, "json:\"jsonOnly\"", Int)                \
  FIELD(NoName, "yaml:\",omitempty\"", Int)                \
  FIELD(Bare, "bareKey", Int)                              \
  FIELD(BareOpts, "bareOpts,omitempty", Int)               \
  FIELD(Removed, "json:\"removed\" yaml:\"-\"", Int)       \
  FIELD(Untagged, "", Int)                                 \
  FIELD(hidden, "yaml:\"hidden\"", Int)                    \
  EMBED(Always, "", self::Always)                          \
  FIELD(Flow, ZEFRA_TAG("flow,flow"), List<Int>)           \
  FIELD(FlowMap, ZEFRA_TAG("flowMap,flow"), Map<std::string, Int>)
ZEFRA_RECORD(Keys, SAMPLE_KEYS_FIELDS)

#define SAMPLE_BAD_FLAG_FIELDS(FIELD, EMBED) FIELD(A, "yaml:\"a,omitempty,bogus\"", Int)
ZEFRA_RECORD(BadFlag, SAMPLE_BAD_FLAG_FIELDS)
#define SAMPLE_EMPTY_FLAG_FIELDS(FIELD, EMBED) FIELD(A, "yaml:\"a,\"", Int)
ZEFRA_RECORD(EmptyFlag, SAMPLE_EMPTY_FLAG_FIELDS)
#define SAMPLE_BAD_INLINE_FIELDS(FIELD, EMBED) FIELD(A, "yaml:\",inline\"", Ptr<self::Meta>)
ZEFRA_RECORD(BadInline, SAMPLE_BAD_INLINE_FIELDS)
#define SAMPLE_DUP_FIELDS(FIELD, EMBED) \
  FIELD(A, "yaml:\"x\"", Int)           \
  FIELD(B, "yaml:\"x\"", Int)
ZEFRA_RECORD(Dup, SAMPLE_DUP_FIELDS)
#define SAMPLE_DUP_INLINE_FIELDS(FIELD, EMBED) \
  FIELD(Kind, "yaml:\"kind\"", std::string)    \
  EMBED(Meta, "yaml:\",inline\"", self::Meta)
ZEFRA_RECORD(DupInline, SAMPLE_DUP_INLINE_FIELDS)
// A defect deep inside is found when that record is reached.
#define SAMPLE_HOLDS_BAD_FIELDS(FIELD, EMBED) FIELD(Inner, "yaml:\"inner\"", List<self::BadFlag>)
ZEFRA_RECORD(HoldsBad, SAMPLE_HOLDS_BAD_FIELDS)
#define SAMPLE_INLINES_BAD_FIELDS(FIELD, EMBED) EMBED(BadFlag, "yaml:\",inline\"", self::BadFlag)
ZEFRA_RECORD(InlinesBad, SAMPLE_INLINES_BAD_FIELDS)

// A value type that renders itself, as IntOrString and Time do.
#define SAMPLE_SELF_FIELDS(FIELD, EMBED) \
  FIELD(Mode, "", Int)                   \
  FIELD(Text, "", std::string)
ZEFRA_DECLARE_DESCRIPTION(SelfRendering)
struct SelfRendering {
  ZEFRA_FIELDS(SAMPLE_SELF_FIELDS)
  zefra::reflect::YamlForm GetYAML() const {
    using zefra::reflect::Dynamic;
    switch (Mode) {
      case 0:
        return {"", Dynamic::of_int(8080)};
      case 1:
        return {"", Dynamic::of_string(Text)};
      case 2:
        return {"", Dynamic::null()};
      case 3:
        return {"!!str", Dynamic::of_string(Text)};
      case 4:
        return {"!custom", Dynamic::of_string(Text)};
      case 5: {
        Dynamic seq;
        seq.kind = Dynamic::Kind::Sequence;
        seq.items = {Dynamic::of_bool(true), Dynamic::of_float(1.5)};
        return {"", seq};
      }
      case 6:
        return {"!!binary", Dynamic::of_string(Text)};
      default:
        return {"!\xff", Dynamic::of_string(Text)};  // a tag libyaml refuses
    }
  }
};
ZEFRA_DESCRIBE(SelfRendering, SAMPLE_SELF_FIELDS)

#define SAMPLE_USES_SELF_FIELDS(FIELD, EMBED)                      \
  FIELD(Value, ZEFRA_TAG("value,omitempty"), self::SelfRendering)  \
  FIELD(Ref, ZEFRA_TAG("ref,omitempty"), Ptr<self::SelfRendering>) \
  FIELD(Many, ZEFRA_TAG("many,omitempty"), Map<std::string, self::SelfRendering>)
ZEFRA_RECORD(UsesSelf, SAMPLE_USES_SELF_FIELDS)

#define SAMPLE_FLOATS_FIELDS(FIELD, EMBED) FIELD(F, ZEFRA_TAG("f"), Float64)
ZEFRA_RECORD(Floats, SAMPLE_FLOATS_FIELDS)

#define SAMPLE_NUMBER_KEYS_FIELDS(FIELD, EMBED) FIELD(M, ZEFRA_TAG("m"), Map<Int, std::string>)
ZEFRA_RECORD(NumberKeys, SAMPLE_NUMBER_KEYS_FIELDS)
}  // namespace yaml_writer_test

namespace zefra::yaml {
namespace {

namespace s = ::yaml_writer_test;
using reflect::Dynamic;
using reflect::Int;
using reflect::Int64;
using reflect::Uint64;

std::string ok(const Result<std::string>& r) {
  EXPECT_TRUE(r.ok()) << r.error().message;
  return r.ok() ? *r : "";
}

TEST(YamlWriter, ZeroValuesOfEveryKind) {
  EXPECT_EQ(ok(marshal(s::All{})),
            "text: \"\"\n"
            "count: 0\n"
            "flag: false\n"
            "ratio: 0\n"
            "names: []\n"
            "labels: {}\n"
            "ref: null\n"
            "nested: {}\n"
            "empty: {}\n");
}

TEST(YamlWriter, FilledValuesOfEveryKind) {
  s::All a;
  a.Meta.Kind = "Pod";
  a.Text = "hello";
  a.TextE = "x";
  a.Proto = "TCP";
  a.Count = -5;
  a.CountE = std::numeric_limits<Int64>::min();
  a.Big = std::numeric_limits<Uint64>::max();
  a.Small = 7;
  a.Flag = true;
  a.FlagE = true;
  a.Ratio = 2.5;
  a.Names = std::vector<std::string>{"a", "true"};
  a.NamesE = std::vector<std::string>{};  // present but empty: still left out
  a.Labels = std::map<std::string, std::string>{{"b", "2"}, {"a", "1"}};
  a.LabelsE = std::map<std::string, Int>{{"k", 1}};
  a.Ref = std::make_shared<s::Meta>();
  a.RefE = std::make_shared<s::Always>();
  a.Nested.APIVersion = "v1";
  EXPECT_EQ(ok(marshal(a)),
            "kind: Pod\n"
            "text: hello\n"
            "textE: x\n"
            "proto: TCP\n"
            "count: -5\n"
            "countE: -9223372036854775808\n"
            "big: 18446744073709551615\n"
            "small: 7\n"
            "flag: true\n"
            "flagE: true\n"
            "ratio: 2.5\n"
            "names:\n"
            "- a\n"
            "- \"true\"\n"
            "labels:\n"
            "  a: \"1\"\n"
            "  b: \"2\"\n"
            "labelsE:\n"
            "  k: 1\n"
            "ref: {}\n"
            "refE: {}\n"
            "nested:\n"
            "  apiVersion: v1\n"
            "empty: {}\n");
}

TEST(YamlWriter, KeysFromTagsAndFlowStyle) {
  s::Keys k;
  k.Named = 1;
  k.NoName = 2;
  k.Flow = std::vector<Int>{1, 2};
  k.FlowMap = std::map<std::string, Int>{{"b", 2}, {"a", 1}};
  EXPECT_EQ(ok(marshal(k)),
            "yamlName: 1\n"
            "jsononly: 0\n"
            "noname: 2\n"
            "bareKey: 0\n"
            "untagged: 0\n"
            "always: {}\n"
            "flow: [1, 2]\n"
            "flowMap: {a: 1, b: 2}\n");
}

TEST(YamlWriter, RecordDefectsAreReported) {
  const std::pair<Result<std::string>, std::string> rows[] = {
      {marshal(s::BadFlag{}),
       "Unsupported flag \"bogus\" in tag \"a,omitempty,bogus\" of type sample.BadFlag"},
      {marshal(s::EmptyFlag{}), "Unsupported flag \"\" in tag \"a,\" of type sample.EmptyFlag"},
      {marshal(s::BadInline{}), "Option ,inline needs a struct value field"},
      {marshal(s::Dup{}), "Duplicated key 'x' in struct sample.Dup"},
      {marshal(s::DupInline{}), "Duplicated key 'kind' in struct sample.DupInline"},
      {marshal(s::InlinesBad{}),
       "Unsupported flag \"bogus\" in tag \"a,omitempty,bogus\" of type sample.BadFlag"},
  };
  for (const auto& [result, message] : rows) {
    ASSERT_FALSE(result.ok()) << *result;
    EXPECT_EQ(result.error().message, message);
  }
  // The defect counts only where such a record is written.
  s::HoldsBad holder;
  EXPECT_EQ(ok(marshal(holder)), "inner: []\n");
  holder.Inner = std::vector<s::BadFlag>(1);
  EXPECT_FALSE(marshal(holder).ok());
}

TEST(YamlWriter, SelfRenderingValues) {
  struct Row {
    int mode;
    std::string text;
    std::string rendering;
  };
  const Row rows[] = {
      {0, "", "8080"},
      {1, "8080", "\"8080\""},
      {1, "web", "web"},
      {2, "", "null"},
      {3, "123", "!!str 123"},
      {4, "x y", "!custom x y"},
      {5, "", "\n  - true\n  - 1.5"},
      {6, "AAEC", "!!binary AAEC"},
      {3, "\xff", "!!binary /w=="},
  };
  for (const Row& row : rows) {
    s::UsesSelf u;
    u.Value.Mode = row.mode;
    u.Value.Text = row.text;
    std::string rendering =
        row.mode == 5 ? "value:\n- true\n- 1.5\n" : "value: " + row.rendering + "\n";
    EXPECT_EQ(ok(marshal(u)), rendering) << row.mode;
  }
  // Through a reference and as map values.
  s::UsesSelf u;
  u.Ref = std::make_shared<s::SelfRendering>();
  u.Many = std::map<std::string, s::SelfRendering>{{"p", {1, "x"}}};
  EXPECT_EQ(ok(marshal(u)), "value: 8080\nref: 8080\nmany:\n  p: x\n");
  // Invalid UTF-8 cannot carry a tag other than a text tag.
  u = {};
  u.Value = {4, "\xff"};
  auto bad = marshal(u);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message, "YAML error: cannot marshal invalid UTF-8 data as !custom");
  // A failure libyaml gives no description for.
  u.Value = {7, "x"};
  bad = marshal(u);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message, "YAML error: Unknown problem generating YAML content");
}

TEST(YamlWriter, FloatsInShortestForm) {
  const std::pair<double, std::string> rows[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {1.5, "1.5"},
      {100000, "100000"},
      {1e6, "1e+06"},
      {123456789, "1.23456789e+08"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {-2.5e-300, "-2.5e-300"},
      {1e21, "1e+21"},
      {0.1, "0.1"},
      {std::numeric_limits<double>::infinity(), ".inf"},
      {-std::numeric_limits<double>::infinity(), "-.inf"},
      {std::nan(""), ".nan"},
  };
  for (const auto& [value, text] : rows) {
    EXPECT_EQ(ok(marshal(s::Floats{value})), "f: " + text + "\n") << text;
  }
}

TEST(YamlWriter, MapKeysInNaturalOrder) {
  reflect::Map<std::string, Int> m = std::map<std::string, Int>{
      {"a10", 1}, {"a2", 2}, {"b", 3}, {"_x", 4}, {"ax", 5}, {"A", 6}, {"10", 7}, {"9", 8}};
  EXPECT_EQ(ok(marshal(m)), "_x: 4\n\"9\": 8\n\"10\": 7\nA: 6\na2: 2\na10: 1\nax: 5\nb: 3\n");
  s::NumberKeys n;
  n.M = std::map<Int, std::string>{{10, "a"}, {-2, "b"}, {9, "c"}};
  EXPECT_EQ(ok(marshal(n)), "m:\n  -2: b\n  9: c\n  10: a\n");
}

TEST(YamlWriter, TopLevelValuesOtherThanRecords) {
  EXPECT_EQ(ok(marshal(std::string("x"))), "x\n");
  EXPECT_EQ(ok(marshal(reflect::Ptr<s::Meta>())), "null\n");
  EXPECT_EQ(ok(marshal(reflect::List<Int>())), "[]\n");
  EXPECT_EQ(ok(marshal(reflect::List<Int>(std::vector<Int>{1, 2}))), "- 1\n- 2\n");
  reflect::List<reflect::List<Int>> nested =
      std::vector<reflect::List<Int>>{std::vector<Int>{1, 2}, std::nullopt};
  EXPECT_EQ(ok(marshal(nested)), "- - 1\n  - 2\n- []\n");
}

TEST(YamlWriter, DynamicValues) {
  Dynamic map;
  map.kind = Dynamic::Kind::Mapping;
  Dynamic list;
  list.kind = Dynamic::Kind::Sequence;
  list.items = {Dynamic::of_string("a b"), Dynamic::null(),
                Dynamic::of_uint(18446744073709551615u)};
  map.entries = {{Dynamic::of_string("z"), list},
                 {Dynamic::of_string("a10"), Dynamic::of_int(-1)},
                 {Dynamic::of_int(3), Dynamic::of_bool(false)},
                 {Dynamic::of_string("a2"), Dynamic::of_string("yes")},
                 {Dynamic::of_float(1.5), Dynamic::of_string("")}};
  EXPECT_EQ(
      ok(marshal_dynamic(map)),
      "1.5: \"\"\n3: false\na2: \"yes\"\na10: -1\nz:\n- a b\n- null\n- 18446744073709551615\n");
  EXPECT_EQ(ok(marshal_dynamic(Dynamic::null())), "null\n");
  EXPECT_EQ(ok(marshal_dynamic(Dynamic::of_string("{\"kind\":\"Pod\"}"))),
            "'{\"kind\":\"Pod\"}'\n");
  Dynamic empty;
  empty.kind = Dynamic::Kind::Mapping;
  EXPECT_EQ(ok(marshal_dynamic(empty)), "{}\n");
}

}  // namespace
}  // namespace zefra::yaml
