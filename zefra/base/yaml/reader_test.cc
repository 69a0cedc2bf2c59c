// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/yaml/reader.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "zefra/base/memory/testing.h"
#include "zefra/base/reflect/record.h"
#include "zefra/base/yaml/internal/reader_events.h"
#include "zefra/base/yaml/internal/resolve.h"
#include "zefra/base/yaml/reader_testing.h"

namespace yamlsample {
using namespace zefra::reflect::prelude;
using zefra::reflect::Dynamic;

// Neither enumeration has enumerators, but the fixed underlying type makes the full range of that
// type valid, so Level(-128) and Port16(65535) are proper values. The tests use them to check that
// a named integer type is range-checked by its storage: 128 is refused for Level and 65536 for
// Port16.
enum Level : signed char {};
enum Port16 : unsigned short {};

// Reads itself like IntOrString: an integer or a text, anything else refused.
struct IntOrText {
  // Tells which of the next two fields counts: 0 for IntVal, 1 for StrVal. A fresh value already
  // has kind 0, so a refused value cannot be told from the integer 0 by this field.
  Int Kind{};
  Int IntVal{};
  std::string StrVal{};
  std::string seen_tag;  // not described: what the reader passed as tag

  friend bool operator==(const IntOrText& a, const IntOrText& b) {
    return zefra::reflect::deep_equal(a, b);
  }
  // GoogleTest finds this overload by argument-dependent lookup and uses it to print the value
  // when a comparison fails.
  friend void PrintTo(const IntOrText& v, std::ostream* os) { *os << zefra::reflect::go_syntax(v); }
};
// Returning false refuses the value without making the whole read fail. The tag is stored before
// the kind is looked at, so it is set even on a refusal. The field of the other kind is not
// cleared: reading 5 and then "x" into the same object leaves IntVal at 5 with Kind 1.
bool zefra_set_yaml(IntOrText& v, std::string_view tag, const Dynamic& value) {
  v.seen_tag = std::string(tag);
  if (value.kind == Dynamic::Kind::Int) {
    v.Kind = 0;
    v.IntVal = value.integer;
    return true;
  }
  if (value.kind == Dynamic::Kind::String) {
    v.Kind = 1;
    v.StrVal = value.text;
    return true;
  }
  return false;
}
const zefra::reflect::Type& zefra_describe(zefra::reflect::TypeTag<IntOrText>) {
  using zefra::reflect::FieldOf;
  // A function-local static is built once, on the first call, and its initialisation is
  // thread-safe. Later calls return a reference to that same object, which lives until the program
  // ends.
  static const zefra::reflect::Type type = zefra::reflect::make_record<IntOrText>(
      "yamlsample", "IntOrText",
      {FieldOf<&IntOrText::Kind>::make("Kind", "", false),
       FieldOf<&IntOrText::IntVal>::make("IntVal", "", false),
       FieldOf<&IntOrText::StrVal>::make("StrVal", "", false)});
  return type;
}

// Reads itself like Time: null sets the zero value, a text starting with "T" is taken, anything
// else refused. Keeps the whole node it was given.
struct Stamp {
  std::string Text{};
  Dynamic node;  // not described

  friend bool operator==(const Stamp& a, const Stamp& b) {
    return zefra::reflect::deep_equal(a, b);
  }
  friend void PrintTo(const Stamp& v, std::ostream* os) { *os << zefra::reflect::go_syntax(v); }
};
// The node is copied before any decision, so it is there for refused values too. Mappings and
// sequences are accepted but leave Text alone, which lets a test look at node by itself. Numbers,
// booleans and texts not starting with "T" are refused. An empty text is refused as well:
// substr(0, 1) of it is empty and does not throw.
bool zefra_set_yaml(Stamp& v, std::string_view, const Dynamic& value) {
  v.node = value;
  if (value.is_null()) {
    v.Text.clear();
    return true;
  }
  if (value.kind == Dynamic::Kind::String && value.text.substr(0, 1) == "T") {
    v.Text = value.text;
    return true;
  }
  return value.kind == Dynamic::Kind::Mapping || value.kind == Dynamic::Kind::Sequence;
}
const zefra::reflect::Type& zefra_describe(zefra::reflect::TypeTag<Stamp>) {
  static const zefra::reflect::Type type = zefra::reflect::make_record<Stamp>(
      "yamlsample", "Stamp", {zefra::reflect::FieldOf<&Stamp::Text>::make("Text", "", false)});
  return type;
}

// One list of records is expanded twice, first by the declaring header and then by the defining
// one. It has to come after IntOrText and Stamp, because records of the list hold them by value,
// as Port does with Target.
#define ZEFRA_RECORDS "zefra/base/yaml/reader_test_records.def"
#include "zefra/base/reflect/declare_records.h"
// Naming the list again is valid whether or not the first header undefined the macro, since C++
// allows a repeated definition with the same tokens.
#define ZEFRA_RECORDS "zefra/base/yaml/reader_test_records.def"
// The package part of type names, as the expected messages below show it in "yamlsample.Scalars".
#define ZEFRA_RECORDS_PACKAGE "yamlsample"
#include "zefra/base/reflect/define_records.h"

}  // namespace yamlsample

namespace zefra::yaml {
namespace {

using reflect::Dynamic;
using reflect::List;
using yamlsample::Pod;
using yamlsample::Scalars;

// A row pairs a text with an edit of the expected record. The edit is applied to a copy of the
// preset record, so a row also proves that the fields it does not mention keep their presets.
TEST(YamlReader, ScalarsIntoEachFieldKind) {
  struct Row {
    std::string text;
    std::function<void(Scalars&)> expect;
  };
  // The field's type decides how a plain scalar is taken. 1e3 stays the text "1e3" in a string
  // field but becomes 1000 in an int field. A leading 0 means octal, so 017 is 1*8+7 = 15, and
  // 0x1F is 1*16+15 = 31. The smallest and largest values of the integer fields stand here, and
  // the values one step beyond several of them stand in WrongTypesAreErrors.
  const Row rows[] = {
      {"i: 80", [](Scalars& s) { s.I = 80; }},
      {"s: 80", [](Scalars& s) { s.S = "80"; }},
      {"s: \"80\"", [](Scalars& s) { s.S = "80"; }},
      {"s: '80'", [](Scalars& s) { s.S = "80"; }},
      {"s: 1e3", [](Scalars& s) { s.S = "1e3"; }},
      {"s: yes", [](Scalars& s) { s.S = "yes"; }},
      {"s: 0x1F", [](Scalars& s) { s.S = "0x1F"; }},
      {"s: 0o17", [](Scalars& s) { s.S = "0o17"; }},
      {"s: |\n  two\n  lines\n", [](Scalars& s) { s.S = "two\nlines\n"; }},
      {"s: >-\n  folded\n  text\n", [](Scalars& s) { s.S = "folded text"; }},
      {"p: TCP", [](Scalars& s) { s.P = "TCP"; }},
      {"b: yes", [](Scalars& s) { s.B = true; }},
      {"b: on", [](Scalars& s) { s.B = true; }},
      {"b: Y", [](Scalars& s) { s.B = true; }},
      {"b: TRUE", [](Scalars& s) { s.B = true; }},
      {"{b: true, b: no}", [](Scalars& s) { s.B = false; }},  // the last key wins
      {"i: 0x1F", [](Scalars& s) { s.I = 31; }},
      {"i: 017", [](Scalars& s) { s.I = 15; }},
      {"i: 0b101", [](Scalars& s) { s.I = 5; }},
      {"i: -0b11", [](Scalars& s) { s.I = -3; }},
      {"i: 1_000", [](Scalars& s) { s.I = 1000; }},
      {"i: +12", [](Scalars& s) { s.I = 12; }},
      {"i: 1e3", [](Scalars& s) { s.I = 1000; }},
      {"i64: -9223372036854775808", [](Scalars& s) { s.I64 = INT64_MIN; }},
      {"i32: 2147483647", [](Scalars& s) { s.I32 = 2147483647; }},
      {"i32: -2147483648", [](Scalars& s) { s.I32 = -2147483647 - 1; }},
      {"i8: -128", [](Scalars& s) { s.I8 = yamlsample::Level(-128); }},
      {"u16: 65535", [](Scalars& s) { s.U16 = yamlsample::Port16(65535); }},
      {"u64: 18446744073709551615", [](Scalars& s) { s.U64 = UINT64_MAX; }},
      {"f: 1.5", [](Scalars& s) { s.F = 1.5; }},
      {"f: 2", [](Scalars& s) { s.F = 2; }},
      {"f: -.inf", [](Scalars& s) { s.F = -INFINITY; }},
      {"f: 6.02e+23", [](Scalars& s) { s.F = 6.02e23; }},
      {"raw: abc", [](Scalars& s) { s.Raw = "abc"; }},
      {"raw: !!binary aGVsbG8=", [](Scalars& s) { s.Raw = "hello"; }},
      {"raw: [104, 105]", [](Scalars& s) { s.Raw = "hi"; }},
      {"s: !!binary |\n  aGVs\n  bG8=\n", [](Scalars& s) { s.S = "hello"; }},
      {"i: !!int 7", [](Scalars& s) { s.I = 7; }},
      {"f: !!float 7", [](Scalars& s) { s.F = 7; }},
      {"s: !!str 7", [](Scalars& s) { s.S = "7"; }},
      {"s: ! 7", [](Scalars& s) { s.S = "7"; }},
      {"s: !custom 7", [](Scalars& s) { s.S = "7"; }},
      // Null leaves scalars as they were.
      {"{i: ~, s: null, b: , f: Null, p: NULL, raw: ~}", [](Scalars& s) { s.Raw.clear(); }},
      {"unknown: [1, {a: b}]\ni: 3", [](Scalars& s) { s.I = 3; }},
  };
  for (const Row& row : rows) {
    Scalars got;
    got.S = "old";
    got.I = 1;
    got.B = true;
    got.Raw = "x";
    // The copy must be taken after the presets and before the edit, otherwise untouched fields
    // would be expected to be zero.
    Scalars want = got;
    row.expect(want);
    VoidResult status = unmarshal(row.text, got);
    ASSERT_TRUE(status) << row.text << ": " << status.error().message;
    EXPECT_EQ(got, want) << row.text;
  }
}

TEST(YamlReader, WrongTypesAreErrors) {
  struct Row {
    std::string text;
    std::string message;
  };
  // Columns count from 1 and point at the value: in "i: abc" the value starts at column 4, and in
  // "raw: [1, 256]" the second element starts at column 10. The tag in a message is the one the
  // text resolved to, not the one the field wanted. 9223372036854775808 is too big for int64 but
  // still an !!int, while 99999999999999999999 fits no 64-bit integer and is told as !!float. A
  // long text is cut and ends in three dots.
  const Row rows[] = {
      {"i: abc", "yaml: line 1, column 4, at i: cannot unmarshal !!str `abc` into int"},
      {"i64: \"80\"", "yaml: line 1, column 6, at i64: cannot unmarshal !!str `80` into int64"},
      {"i: 1.5", "yaml: line 1, column 4, at i: cannot unmarshal !!float `1.5` into int"},
      {"i: true", "yaml: line 1, column 4, at i: cannot unmarshal !!bool `true` into int"},
      {"i: 0o17", "yaml: line 1, column 4, at i: cannot unmarshal !!str `0o17` into int"},
      {"i32: 2147483648",
       "yaml: line 1, column 6, at i32: cannot unmarshal !!int `2147483648` into int32"},
      {"i32: -2147483649",
       "yaml: line 1, column 6, at i32: cannot unmarshal !!int `-2147483649` into int32"},
      {"i8: 128",
       "yaml: line 1, column 5, at i8: cannot unmarshal !!int `128` into yamlsample.Level"},
      {"i64: 9223372036854775808",
       "yaml: line 1, column 6, at i64: cannot unmarshal !!int `9223372036854775808` into int64"},
      {"i64: 99999999999999999999",
       "yaml: line 1, column 6, at i64: cannot unmarshal !!float `99999999999999999999` into "
       "int64"},
      {"u64: -1", "yaml: line 1, column 6, at u64: cannot unmarshal !!int `-1` into uint64"},
      {"u16: 65536",
       "yaml: line 1, column 6, at u16: cannot unmarshal !!int `65536` into yamlsample.Port16"},
      {"b: 1", "yaml: line 1, column 4, at b: cannot unmarshal !!int `1` into bool"},
      {"b: 'yes'", "yaml: line 1, column 4, at b: cannot unmarshal !!str `yes` into bool"},
      {"f: abc", "yaml: line 1, column 4, at f: cannot unmarshal !!str `abc` into float64"},
      {"\n\ni: {a: 1}", "yaml: line 3, column 4, at i: cannot unmarshal !!map into int"},
      {"s: [a]", "yaml: line 1, column 4, at s: cannot unmarshal !!seq into string"},
      {"raw: [1, 256]",
       "yaml: line 1, column 10, at raw[1]: cannot unmarshal !!int `256` into uint8"},
      {"i: !!int abc", "yaml: line 1, column 4, at i: cannot decode !!str `abc` as a !!int"},
      {"b: !!bool 1", "yaml: line 1, column 4, at b: cannot decode !!int `1` as a !!bool"},
      {"s: !!binary \"not base64!\"",
       "yaml: line 1, column 4, at s: !!binary value contains invalid base64 data"},
      {"i: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       "yaml: line 1, column 4, at i: cannot unmarshal !!str "
       "`aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...` into int"},
      {"- 1", "yaml: line 1, column 1: cannot unmarshal !!seq into yamlsample.Scalars"},
      {"text", "yaml: line 1, column 1: cannot unmarshal !!str `text` into yamlsample.Scalars"},
  };
  for (const Row& row : rows) {
    // A new record for each row keeps a value stored by one row from reaching the next.
    Scalars got;
    VoidResult status = unmarshal(row.text, got);
    ASSERT_FALSE(status) << row.text;
    EXPECT_EQ(status.error().message, row.message) << row.text;
  }
}

TEST(YamlReader, RecordsMatchKeysByYamlTagWithInlineMembers) {
  const std::string text = R"(kind: Pod
apiVersion: v1
id: web
restartPolicy:
  always: {}
unknown:
  deep: [1, 2, {x: y}]
ports:
- name: http
  containerPort: 80
  protocol: TCP
  extra: ignored
scalars: {i: 3, s: x}
Hidden: no
hidden: no
bare: plain tag
noname: lower-cased name
unexported: as the writer, the reader leaves unexported fields out
nested: [[1, 2], [], ~]
)";
  // The text mixes keys that name members with keys that do not. Unknown keys, with whatever is
  // nested in them, and keys of fields kept out of the format must pass without an error and leave
  // no trace in the record.
  Pod pod;
  ASSERT_TRUE(unmarshal(text, pod));
  Pod want;
  // Kind and APIVersion belong to the inner record Meta, yet their keys stand at the top level of
  // the text, because Meta is an inline member.
  want.Meta.Kind = "Pod";
  want.Meta.APIVersion = "v1";
  want.ID = "web";
  // The text gives an empty mapping for this key, which still allocates the pointee: a key that is
  // present differs from one that is absent, even with nothing inside. The comparison at the end
  // is by content, since the two records own different Always objects.
  want.Policy.Always = std::make_shared<yamlsample::Always>();
  want.Ports.emplace();
  want.Ports->push_back({"http", 80, "TCP", {}});
  want.Scalars.I = 3;
  want.Scalars.S = "x";
  want.Bare = "plain tag";
  want.NoName = "lower-cased name";
  // The three inner lists are a filled one, a present but empty one for [], and an absent one for
  // the null. Equality tells the last two apart.
  want.Nested = std::vector<List<reflect::Int>>{std::vector<reflect::Int>{1, 2},
                                                std::vector<reflect::Int>{}, std::nullopt};
  EXPECT_EQ(pod, want);
}

// These faults lie in the description of the record type, not in the text. The texts are valid
// YAML, and the messages carry neither the "yaml:" prefix nor a position.
TEST(YamlReader, RecordTypeDefectsAreReported) {
  yamlsample::BadFlag bad_flag;
  EXPECT_EQ(unmarshal("a: 1", bad_flag).error().message,
            R"(Unsupported flag "sorted" in tag "a,sorted" of type yamlsample.BadFlag)");
  yamlsample::Duplicate duplicate;
  EXPECT_EQ(unmarshal("kind: x", duplicate).error().message,
            "Duplicated key 'kind' in struct yamlsample.Duplicate");
  yamlsample::BadInline bad_inline;
  EXPECT_EQ(unmarshal("a: 1", bad_inline).error().message,
            "Option ,inline needs a struct value field");
}

TEST(YamlReader, ListsAbsentEmptyAndReplaced) {
  struct Row {
    std::string text;
    List<std::string> want;
  };
  // A list that is named is replaced as a whole, so "old" does not survive next to "a" and "b".
  // Null makes the list absent, while [] makes it present and empty. Plain scalars such as 1 and
  // true keep their spelling when the elements are strings.
  const Row rows[] = {
      {"names: [a, b]", std::vector<std::string>{"a", "b"}},
      {"names: []", std::vector<std::string>{}},
      {"names: ~", std::nullopt},
      {"names:", std::nullopt},
      {"other: 1", std::vector<std::string>{"old"}},  // not named: kept
      {"names:\n- 1\n- true\n- \"q\"", std::vector<std::string>{"1", "true", "q"}},
  };
  for (const Row& row : rows) {
    Pod pod;
    pod.Names = std::vector<std::string>{"old"};
    ASSERT_TRUE(unmarshal(row.text, pod)) << row.text;
    EXPECT_EQ(pod.Names, row.want) << row.text;
  }
}

TEST(YamlReader, MapsWithNamedKeysMergeEntries) {
  Pod pod;
  // The preset entry shows that a map, unlike a list, is merged into. After the first read below
  // "keep" has the new value 2 and the other keys stand beside it.
  pod.Labels = yamlsample::Labels(std::map<yamlsample::LabelName, std::string>{{"keep", "1"}});
  // The key 80 looks like a number but becomes the text "80", because the key type is a string. A
  // key with a null value still makes an entry, holding the zero value "".
  ASSERT_TRUE(unmarshal("labels: {app: web, 80: port, keep: 2, empty: }\ncounts: {a: 1}", pod));
  const std::map<yamlsample::LabelName, std::string> want = {
      {"app", "web"}, {"80", "port"}, {"keep", "2"}, {"empty", ""}};
  ASSERT_TRUE(pod.Labels.has_value());
  EXPECT_EQ(*pod.Labels, want);
  EXPECT_EQ(pod.Counts, (std::map<std::string, reflect::Int>{{"a", 1}}));

  // Null drops the whole map, whereas an empty mapping on an existing map changes nothing. The
  // next read then shows that an empty mapping on an absent map creates one.
  ASSERT_TRUE(unmarshal("labels: ~\ncounts: {}", pod));
  EXPECT_FALSE(pod.Labels.has_value());
  EXPECT_EQ(pod.Counts, (std::map<std::string, reflect::Int>{{"a", 1}}));  // nothing to add
  ASSERT_TRUE(unmarshal("labels: {}", pod));
  ASSERT_TRUE(pod.Labels.has_value());  // present and empty
  EXPECT_TRUE(pod.Labels->empty());

  EXPECT_EQ(unmarshal("counts: {a: x}", pod).error().message,
            "yaml: line 1, column 13, at counts[a]: cannot unmarshal !!str `x` into int");
  EXPECT_EQ(unmarshal("labels: [a]", pod).error().message,
            "yaml: line 1, column 9, at labels: cannot unmarshal !!seq into yamlsample.Labels");
}

// A key given again, in the same mapping or an earlier document, starts its entry over from a
// zero value; a merged mapping adds only keys not given yet.
TEST(YamlReader, MapEntriesStartFromZero) {
  using yamlsample::Port;
  auto port = [](std::string name, reflect::Int number) {
    Port p;
    p.Name = std::move(name);
    p.ContainerPort = number;
    return p;
  };
  struct Row {
    std::string text;
    std::map<std::string, Port> want;
  };
  // The map starts as a = ("old", 1) and keep = ("k", 7). In the first row a ends as ("", 2) and
  // not ("old", 2), as its entry starts over. In the third row the merged a is dropped whole, so
  // its 9 does not fill the port left at 0. In the last row keep was in the map before the read,
  // which is enough to shut out the merged one, and of the two d entries the first wins.
  const Row rows[] = {
      {"named: {a: {containerPort: 2}}", {{"a", port("", 2)}, {"keep", port("k", 7)}}},
      {"{\"named\": {\"b\": {\"name\": \"x\"}, \"b\": {\"containerPort\": 3}}}",
       {{"a", port("old", 1)}, {"b", port("", 3)}, {"keep", port("k", 7)}}},
      {"named: {a: {name: own}, <<: {a: {containerPort: 9}, c: {name: m}}}",
       {{"a", port("own", 0)}, {"c", port("m", 0)}, {"keep", port("k", 7)}}},
      {"named: {<<: [{keep: {name: merged}}, {d: {name: first}}, {d: {name: second}}]}",
       {{"a", port("old", 1)}, {"d", port("first", 0)}, {"keep", port("k", 7)}}},
  };
  for (const Row& row : rows) {
    Pod pod;
    pod.Named = std::map<std::string, Port>{{"a", port("old", 1)}, {"keep", port("k", 7)}};
    VoidResult status = unmarshal(row.text, pod);
    ASSERT_TRUE(status) << row.text << ": " << status.error().message;
    EXPECT_EQ(pod.Named, row.want) << row.text;
  }
}

TEST(YamlReader, PointersAllocateAndNeverChangeSharedPointees) {
  Pod pod;
  // The pointer is null at first, so the reader has to allocate the Port before it can fill it.
  ASSERT_TRUE(unmarshal("main: {name: a, containerPort: 1}", pod));
  ASSERT_NE(pod.Main, nullptr);
  EXPECT_EQ(pod.Main->Name, "a");

  // The old pointee is shared with another value: it stays as it was, the new one starts as
  // its copy.
  std::shared_ptr<yamlsample::Port> shared = pod.Main;
  ASSERT_TRUE(unmarshal("main: {containerPort: 2}", pod));
  EXPECT_EQ(shared->ContainerPort, 1);
  EXPECT_EQ(pod.Main->ContainerPort, 2);
  // The name comes from the old pointee although the text does not give it. Map entries behave
  // differently, as they start over from a zero value.
  EXPECT_EQ(pod.Main->Name, "a");

  ASSERT_TRUE(unmarshal("main: ~", pod));
  EXPECT_EQ(pod.Main, nullptr);
  EXPECT_EQ(unmarshal("main: 5", pod).error().message,
            "yaml: line 1, column 7, at main: cannot unmarshal !!int `5` into yamlsample.Port");
  // The failed read must not leave a newly allocated, empty Port behind: the pointer was null
  // before and is null after.
  EXPECT_EQ(pod.Main, nullptr);
}

TEST(YamlReader, HooksReadThemselvesAndFalseSkips) {
  Pod pod;
  // A value the hook would accept, so that a change made by the refused 5 would show up below.
  pod.Meta.Created.Text = "Told";
  pod.Ports = std::vector<yamlsample::Port>{};
  const std::string text = R"(created: 5
resources: {cpu: 2, mem: "1Gi", gpu: 1.5, disk: ~, net: [1]}
targets: [1, x, true, {a: b}, 2]
ports:
- target: 8080
- target: web
- target: false
stamp: Tnew
)";
  // The read succeeds although several values in the text are refused. A hook returning false
  // skips its value and is not an error.
  ASSERT_TRUE(unmarshal(text, pod));
  EXPECT_EQ(pod.Meta.Created.Text, "Told");  // refused: previous value kept
  ASSERT_TRUE(pod.Resources.has_value());
  // Five entries are given. cpu and mem are taken, while the float, the null and the sequence are
  // refused by the hook and make no entry.
  ASSERT_EQ(pod.Resources->size(), 2u);  // refused entries are not added
  EXPECT_EQ(pod.Resources->at("cpu").IntVal, 2);
  EXPECT_EQ(pod.Resources->at("cpu").seen_tag, "!!int");
  EXPECT_EQ(pod.Resources->at("mem").StrVal, "1Gi");
  EXPECT_EQ(pod.Resources->at("mem").seen_tag, "!!str");
  ASSERT_TRUE(pod.Targets.has_value());
  // Of 1, x, true, {a: b} and 2, the boolean and the mapping drop out and the rest close up, so 2
  // moves to index 2.
  ASSERT_EQ(pod.Targets->size(), 3u);  // refused elements are left out
  EXPECT_EQ((*pod.Targets)[1].StrVal, "x");
  // The refusal in the third port concerns its member target, not the element, so the port itself
  // is still added.
  ASSERT_EQ(pod.Ports->size(), 3u);
  EXPECT_EQ((*pod.Ports)[0].Target.IntVal, 8080);
  EXPECT_EQ((*pod.Ports)[1].Target.Kind, 1);
  EXPECT_EQ((*pod.Ports)[2].Target.Kind, 0);  // refused: zero value kept
  ASSERT_NE(pod.Stamp, nullptr);
  EXPECT_EQ(pod.Stamp->Text, "Tnew");

  // A refused value behind a reference leaves the reference as it was.
  auto before = pod.Stamp;
  ASSERT_TRUE(unmarshal("stamp: 7", pod));
  // This compares the pointers and not the contents: the reference must still be the same object,
  // not an equal copy.
  EXPECT_EQ(pod.Stamp, before);
  ASSERT_TRUE(unmarshal("stamp: ~", pod));
  // Null behind a reference resets the reference itself. A Stamp held by value has no such outer
  // state, so there the null goes to its hook.
  EXPECT_EQ(pod.Stamp, nullptr);

  // Null reaches a hook of a value (not behind a reference), and collections come whole.
  ASSERT_TRUE(unmarshal("created: ~", pod));
  EXPECT_EQ(pod.Meta.Created.Text, "");
  // The hook accepts a mapping without touching Text, so the node it kept can be compared with one
  // built by hand.
  ASSERT_TRUE(unmarshal("created: {a: [1, '2', !!binary aGk=]}", pod));
  Dynamic items;
  items.kind = Dynamic::Kind::Sequence;
  items.items = {Dynamic::of_int(1), Dynamic::of_string("2"), Dynamic::of_string("hi")};
  // aGk= is base64 for "hi", and the node keeps the tag that was written out in the text. The
  // items 1 and '2' have no written tag, so theirs stays unset.
  items.items[2].tag = "!!binary";
  Dynamic want;
  want.kind = Dynamic::Kind::Mapping;
  want.entries.emplace_back(Dynamic::of_string("a"), items);
  EXPECT_EQ(pod.Meta.Created.node, want);
}

TEST(YamlReader, JsonTextReads) {
  const std::string json =
      "{\n\t\"kind\": \"Pod\",\"id\":\"a\\/b \\u00e9 \\ud83d\\ude00 \\\"q\\\"\","
      "\"ports\":[{\"containerPort\":80,\"name\":\"\\t\"}],"
      "\"labels\":{\"x\":\"\\\\ud83d\\\\ude00\"},"
      "\"scalars\":{\"f\":-1.5e-3,\"b\":false,\"s\":null,\"i\":-0}}";
  Pod pod;
  VoidResult status = unmarshal(json, pod);
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_EQ(pod.Meta.Kind, "Pod");
  // The pair D83D DE00 is a single character: 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600, four bytes
  // in UTF-8. The escape 00e9 becomes the two bytes C3 A9, and an escaped slash becomes a plain
  // one.
  EXPECT_EQ(pod.ID, "a/b \xC3\xA9 \xF0\x9F\x98\x80 \"q\"");
  ASSERT_EQ(pod.Ports->size(), 1u);
  EXPECT_EQ((*pod.Ports)[0].ContainerPort, 80);
  EXPECT_EQ((*pod.Ports)[0].Name, "\t");
  // An escaped backslash before "u" is not an escape of a character.
  EXPECT_EQ(pod.Labels->at("x"), "\\ud83d\\ude00");
  EXPECT_EQ(pod.Scalars.F, -1.5e-3);
  EXPECT_FALSE(pod.Scalars.B);
  EXPECT_EQ(pod.Scalars.I, 0);

  // Outside double quotes a backslash is an ordinary character.
  ASSERT_TRUE(
      unmarshal("id: a\\ud83d\\ude00\nbare: '\\ud83d\\ude00'\nkind: \"\\ud83d\\ude00\"", pod));
  EXPECT_EQ(pod.ID, "a\\ud83d\\ude00");
  EXPECT_EQ(pod.Bare, "\\ud83d\\ude00");
  EXPECT_EQ(pod.Meta.Kind, "\xF0\x9F\x98\x80");

  // Pairs are found by position, so what stands before them must not shift them.
  const std::pair<std::string, std::string> placed[] = {
      {"\xEF\xBB\xBF{\"id\": \"\\ud83d\\ude00\"}", "\xF0\x9F\x98\x80"},  // byte order mark
      {"{\"\xC3\xA9\xE2\x82\xAC\": 1,\r\n \"id\": \"x\\uD83D\\uDE00y\"}", "x\xF0\x9F\x98\x80y"},
      {"# \\ud83d \"\nid: \"\\\\\\ud83d\\ude00\\ud83d\\ude01\"",
       "\\\xF0\x9F\x98\x80\xF0\x9F\x98\x81"},
      {"bare: |\n  \"\\ud83d\\ude00\"\nid: \"\\ud83d\\ude02\"", "\xF0\x9F\x98\x82"},
  };
  for (const auto& [text, id] : placed) {
    Pod placed_pod;
    VoidResult placed_status = unmarshal(text, placed_pod);
    ASSERT_TRUE(placed_status) << text << ": " << placed_status.error().message;
    EXPECT_EQ(placed_pod.ID, id) << text;
  }
  Pod block;
  ASSERT_TRUE(unmarshal("bare: |\n  \"\\ud83d\\ude00\"\nid: \"\\ud83d\\ude02\"", block));
  EXPECT_EQ(block.Bare, "\"\\ud83d\\ude00\"\n");  // a block scalar keeps its backslashes

  // An unpaired surrogate is no character.
  EXPECT_EQ(unmarshal("{\"id\": \"\\ud83d x\"}", pod).error().message,
            "yaml: line 1, column 11: found invalid Unicode character escape code");
}

TEST(YamlReader, SyntaxErrorsNameTheLine) {
  struct Row {
    std::string text;
    std::string message;
  };
  // The first two faults come to light at the end of the text, which is told as column 1 of the
  // line after the last. Faults of encoding are told by byte offset instead, counted from 0, so
  // the byte after "a: " is byte 3 while its column would be 4. The row with a NUL gives its
  // length, since a plain literal would end at that byte.
  const Row rows[] = {
      {"a: 1\nb", "yaml: line 3, column 1: could not find expected ':'"},
      {"a: [1, 2", "yaml: line 2, column 1: did not find expected ',' or ']'"},
      {"{\"id\": \"x\"} trailing",
       "yaml: line 1, column 13: did not find expected <document start>"},
      {"a: 'open", "yaml: line 1, column 9: found unexpected end of stream"},
      {"a:\n\t- b", "yaml: line 2, column 1: found character that cannot start any token"},
      {"a: \xFF", "yaml: invalid leading UTF-8 octet at byte 3"},
      {"a: \xC3", "yaml: incomplete UTF-8 octet sequence at byte 3"},
      {std::string("a: \0", 4), "yaml: control characters are not allowed at byte 3"},
      {"a: *nowhere", "yaml: line 1, column 4: unknown anchor 'nowhere' referenced"},
      {"a: &x [1, *x]", "yaml: line 1, column 11: anchor 'x' value contains itself"},
  };
  for (const Row& row : rows) {
    Pod pod;
    VoidResult status = unmarshal(row.text, pod);
    ASSERT_FALSE(status) << row.text;
    EXPECT_EQ(status.error().message, row.message) << row.text;
  }
}

TEST(YamlReader, EmptyTextsAndLaterDocuments) {
  Pod pod;
  pod.ID = "kept";
  // A text without a document is a success and changes nothing, so the preset id has to survive
  // all three.
  for (std::string text : {"", "# only a comment\n", "   \n"}) {
    ASSERT_TRUE(unmarshal(text, pod)) << text;
    EXPECT_EQ(pod.ID, "kept");
  }
  // Reading stops after the first document, so the second id is not applied.
  ASSERT_TRUE(unmarshal("id: first\n---\nid: second\n", pod));
  EXPECT_EQ(pod.ID, "first");
  ASSERT_TRUE(unmarshal("---\nid: marked\n...\n", pod));
  EXPECT_EQ(pod.ID, "marked");
}

// Each level repeats the one before nine times: 9^9 scalars from a few hundred bytes.
std::string alias_bomb() {
  std::string bomb = "a: &a [x,x,x,x,x,x,x,x,x]\n";
  // The first line holds nine scalars, and the eight levels from b to i multiply that by nine each
  // time: 81 for b, 729 for c, and 9^9 = 387420489 for i. The line for b reads "b: &b
  // [*a,*a,...]", so an alias refers to an anchor defined just before it.
  for (char level = 'b'; level <= 'i'; ++level) {
    std::string prev(1, static_cast<char>(level - 1));
    bomb += std::string(1, level) + ": &" + std::string(1, level) + " [";
    for (int i = 0; i < 9; ++i) bomb += (i ? ",*" : "*") + prev;
    bomb += "]\n";
  }
  return bomb;
}

TEST(YamlReader, AliasesExpandWithinABudget) {
  Pod pod;
  // Anchors are put on a mapping, on a list element and on a map value, and the aliases are used
  // under other keys later in the document. The alias of 3 goes into an int field and the alias of
  // x into a string field.
  ASSERT_TRUE(
      unmarshal("labels: &l {a: b}\nnames: [&n x, *n, *n]\ncounts: {c: &c 3}\n"
                "scalars: {i: *c, s: *n}\n",
                pod));
  EXPECT_EQ(pod.Names, (std::vector<std::string>{"x", "x", "x"}));
  EXPECT_EQ(pod.Scalars.I, 3);
  EXPECT_EQ(pod.Scalars.S, "x");
  ASSERT_TRUE(unmarshal("nested: &outer [&inner [1], *inner]\nports: []\n", pod));
  EXPECT_EQ(pod.Nested->size(), 2u);

  const std::string bomb = alias_bomb();
  // The limit must stop a read into a record and a read of a generic value alike, with the same
  // message. Without it the second call would try to build hundreds of millions of nodes.
  EXPECT_EQ(unmarshal(bomb, pod).error().message, "yaml: document contains excessive aliasing");
  EXPECT_EQ(parse_dynamic(bomb).error().message, "yaml: document contains excessive aliasing");
}

TEST(YamlReader, MergeKeysFillWhatTheMappingDoesNotName) {
  const std::string text = R"(base: &base {name: base, containerPort: 1, protocol: UDP}
other: &other {name: other, target: 9}
ports:
- <<: *base
  name: own
- name: own
  <<: [*other, *base]
- {"<<": {name: quoted}}
labels:
  <<: {a: merged, b: merged}
  a: own
counts: {<<: [{x: 1}, {x: 2, y: 2}]}
)";
  Pod pod;
  VoidResult status = unmarshal(text, pod);
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_EQ(pod.Ports->size(), 3u);
  // The mapping's own name wins over the merged one. The first two ports put the merge before and
  // after the name, and the result is the same, so the order of the keys does not matter.
  EXPECT_EQ((*pod.Ports)[0], (yamlsample::Port{"own", 1, "UDP", {}}));
  EXPECT_EQ((*pod.Ports)[1].Name, "own");
  EXPECT_EQ((*pod.Ports)[1].ContainerPort, 1);
  // Both sources are used: target comes from other, which stands first in the list, and
  // containerPort from base, because other does not have it.
  EXPECT_EQ((*pod.Ports)[1].Target.IntVal, 9);
  EXPECT_EQ((*pod.Ports)[2].Name, "");  // a quoted "<<" is an ordinary (unknown) key
  EXPECT_EQ(*pod.Labels,
            (std::map<yamlsample::LabelName, std::string>{{"a", "own"}, {"b", "merged"}}));
  EXPECT_EQ(*pod.Counts, (std::map<std::string, reflect::Int>{{"x", 1}, {"y", 2}}));

  // A generic value merges by the same rule, and the merged keys follow the mapping's own. a stays
  // 1, b takes 2 from the first source and not 3 from the second, and c comes from the second.
  auto doc = parse_dynamic("{a: 1, <<: [{a: 2, b: 2}, {b: 3, c: 3}]}");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->entries.size(), 3u);
  EXPECT_EQ(doc->entries[0].second, Dynamic::of_int(1));
  EXPECT_EQ(doc->entries[1].second, Dynamic::of_int(2));
  EXPECT_EQ(doc->entries[2].second, Dynamic::of_int(3));

  EXPECT_EQ(unmarshal("<<: 1", pod).error().message,
            "yaml: line 1, column 5: map merge requires map or sequence of maps as the value");
  EXPECT_EQ(unmarshal("<<: [{a: 1}, 2]", pod).error().message,
            "yaml: line 1, column 14: map merge requires map or sequence of maps as the value");
}

// Gives a text for success too, so an unexpected success fails the comparison below instead of
// asking for an error that is not there.
std::string error_text(const VoidResult& status) { return status ? "ok" : status.error().message; }

// A fault is told at its line and column (in characters) and by the path of its node from the
// root, in JSON and YAML texts alike and whichever way the text's events are read.
TEST(YamlReader, ErrorsTellTheLineColumnAndPath) {
  const std::string port_80 = "cannot unmarshal !!str `80` into int";
  struct Row {
    const char* name;
    std::string text;
    std::string message;
  };
  // Columns count characters as they are written. In the row with escapes, the twelve characters
  // of the surrogate pair count as twelve, but the raw two-byte letter counts as one, which gives
  // column 64 where bytes would give 65. A path stops at the innermost node being read, so a
  // syntax error inside a mapping names that mapping. Where a text holds two faults, the earlier
  // one is told.
  const Row rows[] = {
      {"JSON, a wrong type deep in lists",
       R"({"desiredState":{"manifest":{"containers":[{"name":"a"},)"
       R"({"name":"b","ports":[{"containerPort":80},{"containerPort":"80"}]}]}}})",
       "yaml: line 1, column 116, at desiredState.manifest.containers[1].ports[1].containerPort: " +
           port_80},
      {"JSON on lines",
       "{\"desiredState\": {\"manifest\": {\"containers\": [\r\n"
       "  {\"name\": \"a\",\n   \"ports\": [{\"containerPort\": \"80\"}]}]}}}",
       "yaml: line 3, column 32, at desiredState.manifest.containers[0].ports[0].containerPort: " +
           port_80},
      {"YAML",
       "desiredState:\n  manifest:\n    containers:\n    - name: a\n    - name: b\n"
       "      ports:\n      - containerPort: 1\n      - {name: x, containerPort: \"80\"}\n",
       "yaml: line 8, column 34, at desiredState.manifest.containers[1].ports[1].containerPort: " +
           port_80},
      {"JSON, a syntax error in the middle of a line",
       R"({"desiredState":{"manifest":{"containers":[{"name":"a" "ports":[]}]}}})",
       "yaml: line 1, column 56, at desiredState.manifest.containers[0]: did not find expected ',' "
       "or '}'"},
      {"YAML, a syntax error in the middle of a line",
       "desiredState:\n  manifest:\n    containers:\n    - name: a\n"
       "      ports: [{containerPort: 1}, {containerPort: 2]\n",
       "yaml: line 5, column 52, at desiredState.manifest.containers[0].ports[1]: did not find "
       "expected ',' or '}'"},
      {"YAML, a fault met reading a member's value", "desiredState:\n  manifest: *nowhere\n",
       "yaml: line 2, column 13, at desiredState.manifest: unknown anchor 'nowhere' referenced"},
      {"a map's key, a list in a list",
       R"({"pods":[{"named":{"web":{"containerPort":true}}},{"nested":[[1,2],[3,"x"]]}]})",
       "yaml: line 1, column 43, at pods[0].named[web].containerPort: cannot unmarshal !!bool "
       "`true` into int"},
      {"a list in a list", R"({"pods":[{"id":"a"},{"nested":[[1,2],[3,"x"]]}]})",
       "yaml: line 1, column 41, at pods[1].nested[1][1]: cannot unmarshal !!str `x` into int"},
      {"characters before the fault, escaped and not",
       R"({"pods":[{"id":"\ud83d\ude00 \u00e9 )"
       "\xC3\xA9"
       R"(","main":{"containerPort":"80"}}]})",
       "yaml: line 1, column 64, at pods[0].main.containerPort: " + port_80},
      {"the root", "[1]", "yaml: line 1, column 1: cannot unmarshal !!seq into yamlsample.Deep"},
      {"after the root", R"({"pods":[]} x)",
       "yaml: line 1, column 13: did not find expected <document start>"},
  };
  for (const Row& row : rows) {
    yamlsample::Deep deep;
    const VoidResult direct = unmarshal(row.text, deep);
    ASSERT_FALSE(direct) << row.name;
    EXPECT_EQ(direct.error().message, row.message) << row.name;
    // The same from libyaml alone, from a document's kept events and from a JSON text's events
    // tokenized as they are read.
    yamlsample::Deep other;
    EXPECT_EQ(error_text(detail::unmarshal_with_libyaml(
                  row.text, reflect::type_of<yamlsample::Deep>(), &other)),
              row.message)
        << row.name;
    const Document document(row.text);
    EXPECT_EQ(error_text(unmarshal(document, other)), row.message) << row.name;
    // This way of reading applies where check_json returns a result, so the other rows skip it.
    if (const auto checked = detail::check_json(row.text)) {
      EXPECT_EQ(error_text(detail::unmarshal_prepared(
                    row.text, *checked, reflect::type_of<yamlsample::Deep>(), &other)),
                row.message)
          << row.name;
    }
  }
}

TEST(YamlReader, NestingIsBounded) {
  auto nested = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + "1" +
           std::string(static_cast<std::size_t>(depth), ']');
  };
  // The outermost bracket is depth 1, so 1000 brackets are just allowed and the 1001st is refused
  // at its own column. The text with 200000 brackets gives the same position, which shows that
  // reading stops at the limit and does not go down further.
  EXPECT_TRUE(parse_dynamic(nested(1000)));
  EXPECT_EQ(parse_dynamic(nested(1001)).error().message,
            "yaml: line 1, column 1001: exceeded max depth of 1000");
  EXPECT_EQ(parse_dynamic(nested(200000)).error().message,
            "yaml: line 1, column 1001: exceeded max depth of 1000");

  // Records inside records, as deep as allowed, then one level more.
  auto chain = [](int depth) {
    std::string text;
    for (int i = 2; i < depth; ++i) text += "{next: ";
    text += "{values: {v: 1}}";
    return text + std::string(static_cast<std::size_t>(depth - 2), '}');
  };
  yamlsample::Chain head;
  ASSERT_TRUE(unmarshal(chain(1000), head));
  int length = 0;
  for (const yamlsample::Chain* at = &head; at->Next != nullptr; at = at->Next.get()) ++length;
  EXPECT_EQ(length, 998);
  // There are 999 openings of seven characters, which is 6993, and "{values: " adds nine, so the
  // refused brace stands at column 7003. The path has 1000 parts: eight are shown at each end and
  // the 984 between them are counted.
  EXPECT_EQ(unmarshal(chain(1001), head).error().message,
            "yaml: line 1, column 7003, at next.next.next.next.next.next.next.next.(984 "
            "more).next.next.next.next.next.next.next.values: exceeded max depth of 1000");

  // Block mappings, walked into an unknown key of a record.
  std::string block = "unknown:\n";
  for (int i = 1; i <= 1001; ++i) block += std::string(static_cast<std::size_t>(i), ' ') + "k:\n";
  Pod pod;
  EXPECT_EQ(unmarshal(block, pod).error().message,
            "yaml: line 1001, column 1001: exceeded max depth of 1000");
}

// Runs `body` on a thread with a stack of 1 MiB, as library callers' threads may have. The bound
// is the library's as it ships, optimised; unoptimised frames with AddressSanitizer's red zones
// are several times larger, so that flavour gets eight times the room.
void on_small_stack(std::function<void()> body) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  constexpr std::size_t kStack = (memory::kAddressSanitizer ? 8 : 1) * kMiB;
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, kStack), 0);
  pthread_t thread;
  // A lambda without captures converts to the plain function pointer that pthread_create takes, so
  // the body has to travel through the void pointer argument.
  const auto run = [](void* arg) -> void* {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &body), 0);
  // The join has to come before the return: the thread uses the parameter body and, through it,
  // variables of the caller.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// Whatever nesting the reader accepts fits a 1 MiB stack, in every way a node is read: into a
// value that reads itself, as a generic value, into records inside records, or skipped.
TEST(YamlReader, NestingAsDeepAsAllowedFitsASmallStack) {
  auto mappings = [](int depth, bool json) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += json ? "{\"a\":" : "{a: ";
    return text + "1" + std::string(static_cast<std::size_t>(depth), '}');
  };
  // The lists inside "v" fill up what the records leave. chain(999) has 997 links, the two
  // mappings around the value and one list, which makes exactly 1000 levels.
  auto chain = [](int depth) {
    std::string text;
    for (int i = 2; i < depth; ++i) text += "{\"next\":";
    text += "{\"values\":{\"v\":" + std::string(1000 - depth, '[') + "1" +
            std::string(1000 - depth, ']') + "}}";
    return text + std::string(static_cast<std::size_t>(depth - 2), '}');
  };
  struct Row {
    std::string name;
    std::function<std::string()> read;
    std::string want;
  };
  // The text before the target is 21 characters long and its own mapping is depth 1. The
  // thousandth nested brace is thus the first at depth 1001, at column 21 + 999 * 5 + 1 = 5017.
  const std::string deepest = "yaml: line 1, column 5017, at target: exceeded max depth of 1000";
  const auto port = [](const std::string& target) {
    // The text is captured by copy because the argument is a temporary that is gone by the time
    // the returned function runs.
    return [target]() -> std::string {
      yamlsample::Port p;
      auto status = unmarshal("{\"name\":\"x\",\"target\":" + target + "}", p);
      return status ? "ok" : status.error().message;
    };
  };
  const auto dynamic = [](const std::string& text) {
    return [text]() -> std::string {
      auto d = parse_dynamic(text);
      return d ? "ok" : d.error().message;
    };
  };
  // The hooked and skipped values sit inside one outer mapping and so get 999 levels of their own,
  // while the generic ones start at the root and get the full 1000.
  const Row rows[] = {
      {"a hooked value, JSON", port(mappings(999, true)), "ok"},
      {"a hooked value, YAML", port(mappings(999, false)), "ok"},
      {"a hooked value, too deep", port(mappings(1000, true)), deepest},
      {"a generic value, JSON", dynamic(mappings(1000, true)), "ok"},
      {"a generic value, YAML", dynamic(mappings(1000, false)), "ok"},
      {"a generic value of sequences", dynamic(std::string(1000, '[') + std::string(1000, ']')),
       "ok"},
      {"records inside records",
       [&]() -> std::string {
         yamlsample::Chain head;
         auto status = unmarshal(chain(999), head);
         return status ? "ok" : status.error().message;
       },
       "ok"},
      {"skipped under an unknown key",
       [&]() -> std::string {
         yamlsample::Pod pod;
         auto status = unmarshal("{\"unknown\":" + mappings(999, true) + "}", pod);
         return status ? "ok" : status.error().message;
       },
       "ok"},
  };
  for (const Row& row : rows) {
    std::string got;
    // The read runs on the small stack and hands back just a text, so the comparison is made on
    // the test's own thread.
    on_small_stack([&] { got = row.read(); });
    EXPECT_EQ(got, row.want) << row.name;
  }
}

TEST(YamlReader, ParseDynamicResolvesAndHonoursTags) {
  struct Row {
    std::string text;
    Dynamic want;
  };
  // Sets the tag expected when the text writes one out. In the rows a value with a written tag
  // keeps it, while a tag found by resolution is not recorded.
  auto tagged = [](Dynamic d, std::string tag) {
    d.tag = std::move(tag);
    return d;
  };
  // 18446744073709551615 is beyond int64 and comes back as an unsigned value. 1:30 stays a text
  // and is not read as a base-60 number. Quotes turn true into a text, yet "!!int" on a quoted 12
  // still gives the number. The binary row gives a length because its data starts with a NUL.
  const Row rows[] = {
      {"", Dynamic::null()},
      {"~", Dynamic::null()},
      {"yes", Dynamic::of_bool(true)},
      {"Off", Dynamic::of_bool(false)},
      {"-12", Dynamic::of_int(-12)},
      {"0x10", Dynamic::of_int(16)},
      {"18446744073709551615", Dynamic::of_uint(UINT64_MAX)},
      {"1.25", Dynamic::of_float(1.25)},
      {"1:30", Dynamic::of_string("1:30")},
      {"'true'", Dynamic::of_string("true")},
      {"\"\\x41\\u00e9\"", Dynamic::of_string("A\xC3\xA9")},
      {"!!str 12", tagged(Dynamic::of_string("12"), "!!str")},
      {"!!int \"12\"", tagged(Dynamic::of_int(12), "!!int")},
      {"!!float 1", tagged(Dynamic::of_float(1), "!!float")},
      {"!!null ''", tagged(Dynamic::null(), "!!null")},
      {"!!binary AAEC", tagged(Dynamic::of_string(std::string("\0\1\2", 3)), "!!binary")},
      {"!local x", tagged(Dynamic::of_string("x"), "!local")},
  };
  for (const Row& row : rows) {
    auto got = parse_dynamic(row.text);
    ASSERT_TRUE(got) << row.text << ": " << got.error().message;
    EXPECT_EQ(*got, row.want) << row.text;
  }

  auto doc = parse_dynamic("b: [1, x]\na: {}\n");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->kind, Dynamic::Kind::Mapping);
  ASSERT_EQ(doc->entries.size(), 2u);  // document order
  EXPECT_EQ(doc->entries[0].first, Dynamic::of_string("b"));
  EXPECT_EQ(doc->entries[0].second.items.size(), 2u);
  EXPECT_EQ(doc->entries[1].second.kind, Dynamic::Kind::Mapping);
  // NaN is not equal to itself, so it cannot be a row in the table above and needs its own check.
  EXPECT_TRUE(std::isnan(parse_dynamic(".nan")->floating));
}

TEST(YamlReader, GarbageNeverCrashes) {
  // Random texts over YAML's structural characters; each either reads or fails cleanly.
  const std::string alphabet = "{}[]:,-?&*!|>'\"#%@` \n\tab01.~\\\xC3\xA9\xFF";
  // The seed is fixed and the standard defines the generator's output exactly, so a failing text
  // comes up again in the next run.
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t length = random() % 64;
    for (std::size_t i = 0; i < length; ++i) text.push_back(alphabet[random() % alphabet.size()]);
    Pod pod;
    VoidResult status = unmarshal(text, pod);
    if (!status) {
      // A failure must be one the reader reports about the text, which its prefix shows.
      EXPECT_EQ(status.error().message.substr(0, 5), "yaml:") << text;
    }
    (void)parse_dynamic(text);
  }
}

// Plain scalars take their values by the resolution table, whatever shortcut the reader takes
// for the common ones.
TEST(YamlReader, PlainScalarsResolveByTheTable) {
  // The numbers lie around the places where a shortcut could go wrong. Eighteen digits always fit
  // int64, but with nineteen it depends on the value, so both lengths are here, as are the
  // smallest int64, the value just above the largest one and 2^64. The other texts nearly look
  // like numbers or keywords, such as "5-", "tru" and "nulls".
  for (std::string_view text :
       {"0", "-0", "7", "-7", "00", "01", "-01", "123456789012345678", "-123456789012345678",
        "1234567890123456789", "-9223372036854775808", "9223372036854775808",
        "18446744073709551616", "1_000", "+5", "5-", "--5", "-", "1.5", "1e3", "0x1F", "true",
        "false", "null", "True", "NULL", "tru", "nulls", "yes", "~", "abc"}) {
    // The expected value comes from the resolver itself and is not written out here, so the test
    // checks that the two agree, not what the table says.
    const Resolved want = resolve_plain(text);
    auto got = parse_dynamic("[" + std::string(text) + "]");
    ASSERT_TRUE(got) << text;
    ASSERT_EQ(got->items.size(), 1u) << text;
    const reflect::Dynamic& d = got->items[0];
    // The kind is checked along with the value, as the factory for that kind builds the expected
    // node. A text must come back exactly as it was spelled.
    switch (want.kind) {
      case Resolved::Null:
        EXPECT_TRUE(d.is_null()) << text;
        break;
      case Resolved::Bool:
        EXPECT_EQ(d, reflect::Dynamic::of_bool(want.b)) << text;
        break;
      case Resolved::Int:
        EXPECT_EQ(d, reflect::Dynamic::of_int(want.i)) << text;
        break;
      case Resolved::Uint:
        EXPECT_EQ(d, reflect::Dynamic::of_uint(want.u)) << text;
        break;
      case Resolved::Float:
        EXPECT_EQ(d, reflect::Dynamic::of_float(want.f)) << text;
        break;
      case Resolved::String:
        EXPECT_EQ(d, reflect::Dynamic::of_string(std::string(text))) << text;
        break;
    }
  }
}

// A prepared document reads, every time, exactly as its text does: values, errors at the start,
// inside and at the end of the document, tags, aliases and merges, texts without a document.
TEST(YamlReader, PreparedDocumentsReadAsTheirTexts) {
  std::string deep;
  for (int i = 0; i < 1001; ++i) deep += "[";
  const std::string bomb = alias_bomb();
  const std::string texts[] = {
      "",
      "# only a comment\n",
      "kind: Pod\nid: x\nlabels: {a: b}\nports: [{containerPort: 80}, {name: web}]\n",
      "{\"kind\": \"Pod\", \"ports\": [{\"containerPort\": 80}]}",
      "scalars: {raw: !!binary aGVsbG8=, i: !!int 7, f: !!float 7, s: !custom x}\nid: !!str 12\n",
      "scalars: {i: !!str 7}\n",
      "base: &b {name: a, containerPort: 1}\nports: [*b, {<<: *b, containerPort: 2}]\nmain: *b\n",
      "unknown: {a: [1, 2], b: {c: d}}\nid: after\n",
      "unknown: {a: [1, 2}\nid: x\n",
      "ports: [{containerPort: x}]\nid: y\n",
      "id: a\nports: [{name: 'unclosed}]\n",
      "id: first\n---\nid: second\n",
      "id: x\n... \n%YAML 1.1\n--- [\n",
      "id: x\nkind: y\n  bad: indent\n",
      "%TAG ! tag:x,1:\n%TAG ! tag:y,1:\n--- a\n",
      "a: *unknown\n",
      "a: &x [1, *x]\n",
      "labels: {a: b}\n- c\n",
      deep,
      bomb,
  };
  for (const std::string& text : texts) {
    // The direct read serves as the reference, so the table does not have to say which texts fail
    // or how.
    Pod direct;
    const VoidResult want = unmarshal(text, direct);
    const Document document(text);
    // The document is read twice to show that reading does not use it up.
    for (int read = 0; read < 2; ++read) {
      Pod prepared;
      const VoidResult got = unmarshal(document, prepared);
      ASSERT_EQ(got.ok(), want.ok()) << text;
      if (!want) {
        EXPECT_EQ(got.error().message, want.error().message) << text;
      }
      // This is checked after failures too: what was stored before the error must be the same both
      // ways.
      EXPECT_EQ(prepared, direct) << text;
    }
  }
}

// A reading driven through the cursor, the ports taken element by element, reads what unmarshal()
// reads: values, null and repeated keys, merged mappings, and the first error.
TEST(YamlReader, CursorReadsWhatUnmarshalReads) {
  const char* const texts[] = {
      R"({"id":"a","ports":[{"name":"x","containerPort":2},{"containerPort":3}]})",
      "id: a\nports:\n- name: x\n  containerPort: 2\n- containerPort: 3\n",
      R"({"ports":[{"containerPort":1}],"ports":null})",
      R"({"ports":[{"containerPort":1}],"ports":[]})",
      R"({"ports":null})",
      R"({"id":"a"})",
      "base: &b {id: m, ports: [{containerPort: 4}]}\n<<: *b\n",
      // A member named before a merge keeps its value; a merge fills only what is not named.
      "id: a\n<<: {id: b, ports: [{containerPort: 5}]}\n",
      "ports: [{containerPort: 6}]\n<<: [{id: b}, {ports: [{containerPort: 7}]}]\n",
      // The value of a key that names no member is passed over whole, whatever it holds.
      R"({"extra":{"a":1,"id":"wrong","ports":[{"containerPort":8}]},"id":"web"})",
      R"({"extra":["id","wrong"],"id":"web"})",
      R"({"extra":"id","id":"web","more":[{"id":"wrong"}]})",
      R"({"extra":{"ports":[{"containerPort":1}]},"ports":[{"containerPort":2}]})",
      R"({"ports":[{"containerPort":1},{"containerPort":"x"}],"id":5})",
      R"({"ports":[{"containerPort":1}],"id":[})",
      // A fault met passing over an unknown key's value lies under no member.
      R"({"id":"a","extra":[})",
      R"({"ports":7})",
      "",
  };
  // The order of calls matters: begin, then enter_mapping, then next_key until it gives nothing,
  // and end as the last step. The value of a key is read or entered before the next key is asked
  // for. An error in any step leaves the lambda at once through the macros, so the first one is
  // what the test sees.
  auto by_cursor = [](const Document& document, Pod& pod) -> VoidResult {
    Cursor cursor(document);
    ZEFRA_ASSIGN_OR_RETURN(const bool found, cursor.begin());
    // A text without a document is a success with nothing to enter, so the record keeps its
    // initial state.
    if (!found) return {};
    ZEFRA_TRY(cursor.enter_mapping(reflect::type_of<Pod>(), &pod));
    for (;;) {
      ZEFRA_ASSIGN_OR_RETURN(auto member, cursor.next_key());
      if (!member) break;
      // The member is recognised by the address of its storage, not by its key. Ports given as
      // null or as a scalar go to the general read, which resets the list or reports the wrong
      // type. Entering is right for a sequence and for nothing else.
      if (member->value != &pod.Ports || cursor.node() != Cursor::Node::Sequence) {
        ZEFRA_TRY(cursor.read(*member->type, member->value));
        continue;
      }
      cursor.enter_sequence();
      // Starting with a new, empty list makes a repeated key replace the earlier one. With
      // [{containerPort: 1}] followed by [], the list ends present and empty.
      pod.Ports.emplace();
      for (;;) {
        ZEFRA_ASSIGN_OR_RETURN(const bool more, cursor.next_element());
        if (!more) break;
        yamlsample::Port port;
        ZEFRA_ASSIGN_OR_RETURN(const bool stored, cursor.read(reflect::type_of<yamlsample::Port>(), &port));
        // An element that read did not store is left out, in line with how unmarshal treats
        // refused list elements.
        if (stored) pod.Ports->push_back(port);
      }
    }
    return cursor.end();
  };
  for (const char* text : texts) {
    const Document document(text);
    Pod whole;
    const VoidResult want = unmarshal(document, whole);
    Pod driven;
    const VoidResult got = by_cursor(document, driven);
    ASSERT_EQ(got.ok(), want.ok()) << text;
    if (!want.ok()) {
      EXPECT_EQ(got.error().message, want.error().message) << text;
      // After a failure the messages are compared and the records are not, unlike in the test of
      // prepared documents.
      continue;
    }
    EXPECT_EQ(driven, whole) << text;
  }
}

}  // namespace
}  // namespace zefra::yaml
