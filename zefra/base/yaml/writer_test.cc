// SPDX-License-Identifier: Apache-2.0
// Members from yaml tags, values by kind, self-rendering values and the writer's errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "zefra/base/memory/testing.h"
#include "zefra/base/reflect/record.h"
#include "zefra/base/yaml/writer.h"

namespace yaml_writer_test {
using namespace zefra::reflect::prelude;

// Whole documents are compared byte for byte, so key order, indentation and quoting are pinned
// together. The record types come from one list expanded twice in this namespace: first as
// declarations, which zefra_get_yaml needs to see, then as definitions under the package name that
// the error texts show. Most tests fill a record or container, marshal it and unwrap the text
// through ok, while the tests of failures read the error message directly. The last test runs the
// writer in a child process with little memory left.
#define ZEFRA_RECORDS "zefra/base/yaml/writer_test_records.def"
#include "zefra/base/reflect/declare_records.h"

// SelfRendering's YAML form, by its Mode.
zefra::reflect::YamlForm zefra_get_yaml(const SelfRendering& value) {
  using zefra::reflect::Dynamic;
  // Each form pairs a tag, empty for none, with the value to write. Modes 1 and 3 give the same
  // kind of text and differ only in the tag: untagged "8080" has to be quoted, while "123" under
  // !!str stays plain.
  switch (value.Mode) {
    case 0:
      return {"", Dynamic::of_int(8080)};
    case 1:
      return {"", Dynamic::of_string(value.Text)};
    case 2:
      return {"", Dynamic::null()};
    case 3:
      return {"!!str", Dynamic::of_string(value.Text)};
    case 4:
      return {"!custom", Dynamic::of_string(value.Text)};
    // The braces end the scope of seq before the next label; without them the jump to a later case
    // would cross its initialization, which C++ rejects.
    case 5: {
      Dynamic seq;
      seq.kind = Dynamic::Kind::Sequence;
      seq.items = {Dynamic::of_bool(true), Dynamic::of_float(1.5)};
      return {"", seq};
    }
    // The text has to be base64 already: "AAEC" comes out as it is, not encoded a second time.
    case 6:
      return {"!!binary", Dynamic::of_string(value.Text)};
    default:
      return {"!\xff", Dynamic::of_string(value.Text)};  // a tag libyaml refuses
  }
}

#define ZEFRA_RECORDS "zefra/base/yaml/writer_test_records.def"
// Becomes the prefix of type names in error texts, as in "sample.BadFlag".
#define ZEFRA_RECORDS_PACKAGE "sample"
#include "zefra/base/reflect/define_records.h"
}  // namespace yaml_writer_test

namespace zefra::yaml {
namespace {

namespace s = ::yaml_writer_test;
using reflect::Dynamic;
using reflect::Int;
using reflect::Int64;
using reflect::Uint64;

// GoogleTest evaluates the streamed message only when the check fails, so error() is not called on
// a good result. After a failure the empty text makes the caller's comparison fail too.
std::string ok(const Result<std::string>& r) {
  EXPECT_TRUE(r.ok()) << r.error().message;
  return r.ok() ? *r : "";
}

TEST(YamlWriter, ZeroValuesOfEveryKind) {
  // The members missing here, such as textE and big, are left out while they are zero or empty. Of
  // those always written, an unset list gives [], an unset map {}, a null reference null, and a
  // record with nothing to write {}.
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
  // Meta is inlined, so its kind appears at the top level of the document, whereas Nested below
  // gets a mapping of its own.
  a.Meta.Kind = "Pod";
  a.Text = "hello";
  a.TextE = "x";
  a.Proto = "TCP";
  a.Count = -5;
  // The lowest signed and highest unsigned 64-bit values must keep all their digits; a detour
  // through double, or through a signed type for Big, would change them.
  a.CountE = std::numeric_limits<Int64>::min();
  a.Big = std::numeric_limits<Uint64>::max();
  a.Small = 7;
  a.Flag = true;
  a.FlagE = true;
  a.Ratio = 2.5;
  // The second item needs quotes to stay a text, as do the digits in Labels; the number 1 in
  // LabelsE does not.
  a.Names = std::vector<std::string>{"a", "true"};
  a.NamesE = std::vector<std::string>{};  // present but empty: still left out
  a.Labels = std::map<std::string, std::string>{{"b", "2"}, {"a", "1"}};
  a.LabelsE = std::map<std::string, Int>{{"k", 1}};
  // References that are set but point to records with nothing to write give {}, neither null nor
  // left out.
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
  // Members left at zero are still written here. NoName appears as noname, its name in lower case.
  // The flow forms stay on one line, and the flow map is sorted like a block one, while the
  // members keep their declared order.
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
  // The records are default-constructed, so the errors come from their descriptions and not from
  // any content. A trailing comma in a tag counts as an empty flag. InlinesBad reports the name of
  // the inlined type that holds the bad tag, not its own.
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
  // One default element is enough to make the writer look at the members of BadFlag.
  holder.Inner = std::vector<s::BadFlag>(1);
  EXPECT_FALSE(marshal(holder).ok());
}

TEST(YamlWriter, SelfRenderingValues) {
  struct Row {
    int mode;
    std::string text;
    std::string rendering;
  };
  // In the last row the text tag gives way to !!binary: the single byte 0xFF splits into the
  // six-bit values 63 and 48, which are "/" and "w", and "==" pads the group.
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
    // A block sequence starts on the line after its key, with its dashes in the key's own column,
    // so mode 5 has nothing to follow "value: ".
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
  // Mode 7 has no case of its own, so the default branch supplies the refused tag.
  bad = marshal(u);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message, "YAML error: Unknown problem generating YAML content");
}

TEST(YamlWriter, FloatsInShortestForm) {
  // The rows bracket the switch to exponents: 100000 and 0.0001 are written out, 1e6 and 0.00001
  // are not. The number of digits does not delay it, as 123456789 shows. Negative zero keeps its
  // sign.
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
  struct Case {
    std::map<std::string, Int> entries;
    std::string want;
  };
  // Runs of digits compare as numbers, so a2 comes before a10 and 9 before 10. The map's own byte
  // order would start with "10" and put "_x" after "A". Keys that look like numbers are quoted
  // because they are texts.
  const Case cases[] = {
      {{{"a10", 1}, {"a2", 2}, {"b", 3}, {"_x", 4}, {"ax", 5}, {"A", 6}, {"10", 7}, {"9", 8}},
       "_x: 4\n\"9\": 8\n\"10\": 7\nA: 6\na2: 2\na10: 1\nax: 5\nb: 3\n"},
      // The smallest map that needs sorting: the map's own order puts app10 first.
      {{{"app10", 1}, {"app9", 2}}, "app9: 2\napp10: 1\n"},
  };
  for (const Case& c : cases) {
    reflect::Map<std::string, Int> m = c.entries;
    EXPECT_EQ(ok(marshal(m)), c.want);
  }
  s::NumberKeys n;
  // These keys are integers, so they are written without quotes, unlike "9" and "10" above.
  n.M = std::map<Int, std::string>{{10, "a"}, {-2, "b"}, {9, "c"}};
  EXPECT_EQ(ok(marshal(n)), "m:\n  -2: b\n  9: c\n  10: a\n");
}

TEST(YamlWriter, TopLevelValuesOtherThanRecords) {
  EXPECT_EQ(ok(marshal(std::string("x"))), "x\n");
  EXPECT_EQ(ok(marshal(reflect::Ptr<s::Meta>())), "null\n");
  EXPECT_EQ(ok(marshal(reflect::List<Int>())), "[]\n");
  EXPECT_EQ(ok(marshal(reflect::List<Int>(std::vector<Int>{1, 2}))), "- 1\n- 2\n");
  // The first item of an inner list shares the line of the outer dash, and the next is indented by
  // two to line up with it. The absent inner list is written as an empty one.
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
  // Number keys come before text keys, and integers and floats are compared with each other by
  // value: 1.5, then 3, then a2, a10 and z.
  map.entries = {{Dynamic::of_string("z"), list},
                 {Dynamic::of_string("a10"), Dynamic::of_int(-1)},
                 {Dynamic::of_int(3), Dynamic::of_bool(false)},
                 {Dynamic::of_string("a2"), Dynamic::of_string("yes")},
                 {Dynamic::of_float(1.5), Dynamic::of_string("")}};
  EXPECT_EQ(
      ok(marshal_dynamic(map)),
      "1.5: \"\"\n3: false\na2: \"yes\"\na10: -1\nz:\n- a b\n- null\n- 18446744073709551615\n");
  EXPECT_EQ(ok(marshal_dynamic(Dynamic::null())), "null\n");
  // The leading brace calls for quotes, and single ones leave the double quotes inside unescaped.
  EXPECT_EQ(ok(marshal_dynamic(Dynamic::of_string("{\"kind\":\"Pod\"}"))),
            "'{\"kind\":\"Pod\"}'\n");
  // A mapping without entries is written {}, distinct from null.
  Dynamic empty;
  empty.kind = Dynamic::Kind::Mapping;
  EXPECT_EQ(ok(marshal_dynamic(empty)), "{}\n");
}

// A text whose rendering takes four times its size, written with room for a few times its size
// and not for the rendering: the error "out of memory", and no exception through libyaml. The
// room is counted from what the process holds once the text is made, so the limit falls in the
// same place on every run.
TEST(YamlWriter, RunningOutOfMemoryIsAnError) {
  if (!memory::kAddressSpaceLimitsApply) {
    GTEST_SKIP() << "AddressSanitizer needs unlimited address space";
  }
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // The limit holds for a whole process, so a child takes it and the remaining tests keep their
  // memory.
  memory::expect_in_child(
      [] {
        // Each byte 0x01 is written as the four characters \x01, so 16 MiB of text needs 64 MiB of
        // output, more than the 40 MiB left.
        const reflect::Map<std::string, std::string> holder =
            std::map<std::string, std::string>{{"v", std::string(16 * kMiB, '\x01')}};  // "\x01"
        // The child ends at once if the limit cannot be set, as running on without one would test
        // nothing.
        if (!memory::limit_address_space_beyond_use(40 * kMiB)) std::_Exit(2);
        const Result<std::string> out = marshal(holder);
        return out.ok() ? std::string("text") : out.error().message;
      },
      "out of memory");
}

}  // namespace
}  // namespace zefra::yaml
