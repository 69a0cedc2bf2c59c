// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>

#include "zefra/base/reflect/any.h"
#include "zefra/base/reflect/record.h"

namespace sample {
using namespace zefra::reflect::prelude;

// The set is expanded twice in one namespace, declarations first, since the definitions need the
// structs to exist.
#define ZEFRA_RECORDS "zefra/base/reflect/reflect_test_records.def"
#include "zefra/base/reflect/declare_records.h"
// Named again because the first expander undefines ZEFRA_RECORDS at its end.
#define ZEFRA_RECORDS "zefra/base/reflect/reflect_test_records.def"
// Becomes the qualifier of the display texts, so the record Pod is shown as "sample.Pod".
#define ZEFRA_RECORDS_PACKAGE "sample"
#include "zefra/base/reflect/define_records.h"
}  // namespace sample

// The expanders undefine every macro they use, so nothing leaks to the records' includers.
#if defined(RECORD) || defined(API_OBJECT) || defined(END_RECORD) || defined(FIELD) ||     \
    defined(FIELD_TAG) || defined(EMBED) || defined(EMBED_TAG) || defined(NAMED_STRING) || \
    defined(NAMED_CONTAINER) || defined(NAMED_SCALAR) || defined(ZEFRA_RECORDS) ||         \
    defined(ZEFRA_RECORDS_PACKAGE) || defined(ZEFRA_DETAIL_DECLARE_DESCRIPTION) ||         \
    defined(ZEFRA_DETAIL_DESCRIPTION) || defined(ZEFRA_DETAIL_FIELD) ||                    \
    defined(ZEFRA_DETAIL_KEY_TAG)
#error "a record expander leaked a macro"
#endif

// A value type from elsewhere that brings hooks but no description, as the platform time value.
namespace sample::clock {
// Has no zefra_describe of its own, so type_of must build its description from the qualified C++
// name and the two free hooks below.
struct Tick {
  long long at = 0;
};
zefra::Result<std::string> zefra_marshal_json(const Tick& t) { return std::to_string(t.at); }
zefra::VoidResult zefra_unmarshal_json(Tick& t, std::string_view json) {
  t.at = std::stoll(std::string(json));
  return {};
}
}  // namespace sample::clock

// A value type whose hooks are all four free functions, beside a description of its own.
namespace sample {
struct Both {
  std::string text;
};
zefra::Result<std::string> zefra_marshal_json(const Both& b) { return "\"" + b.text + "\""; }
// Keeps the JSON exactly as received, without unquoting, so a test sees the argument itself: y in
// leaves text as y.
zefra::VoidResult zefra_unmarshal_json(Both& b, std::string_view json) {
  b.text = std::string(json);
  return {};
}
zefra::reflect::YamlForm zefra_get_yaml(const Both& b) {
  return {"!both", zefra::reflect::Dynamic::of_string(b.text)};
}
// Joins both arguments into text, which shows that each one arrived: tag "!t" with value "z" gives
// "!tz".
bool zefra_set_yaml(Both& b, std::string_view tag, const zefra::reflect::Dynamic& value) {
  b.text = std::string(tag) + value.text;
  return true;
}
// The function-local static is built on the first call and returned by reference on each later
// one, which keeps type identity equal to pointer identity.
const zefra::reflect::Type& zefra_describe(zefra::reflect::TypeTag<Both>) {
  static const zefra::reflect::Type type = zefra::reflect::make_record<Both>("sample", "Both", {});
  return type;
}

// A value type whose hooks are the members its contract names.
struct Members {
  std::string text;
  zefra::Result<std::string> MarshalJSON() const { return "\"" + text + "\""; }
  // The "json " prefix shows that this member ran: the input 1 leaves "json 1" in text.
  zefra::VoidResult UnmarshalJSON(std::string_view json) {
    text = "json " + std::string(json);
    return {};
  }
  zefra::reflect::YamlForm GetYAML() const {
    return {"!m", zefra::reflect::Dynamic::of_string(text)};
  }
  bool SetYAML(std::string_view tag, const zefra::reflect::Dynamic& value) {
    text = std::string(tag) + value.text;
    return true;
  }
};

// Types that extend a value type by inheritance, as util::Time extends the platform time value:
// the base's hooks, free or members, are not theirs.
struct DerivedFromFree : Both {};
// MarshalJSON and its siblings can be called on this type through inheritance, so finding a
// callable member is not enough to decide that the hook is its own.
struct DerivedFromMembers : Members {};
}  // namespace sample

namespace sample::clock {
// Declares one hook of its own; the base's other one does not apply to it either.
struct LaterTick : Tick {};
// For a LaterTick this overload is an exact match and wins over the one taking Tick. Reading has
// only the Tick& overload, which a LaterTick reaches by conversion to its base and which therefore
// must not count.
zefra::Result<std::string> zefra_marshal_json(const LaterTick& t) {
  return "later " + std::to_string(t.at);
}
}  // namespace sample::clock

namespace zefra::reflect {
namespace {

// The members are listed by hand in declaration order, so a reordered or added field in the record
// set needs the same change here.
TEST(Reflect, FieldsCarryTheOffsetOfTheirMember) {
  sample::Pod p;
  const Type& pod = type_of<sample::Pod>();
  const void* members[] = {&p.Meta, &p.Labels, &p.Ports, &p.Always, &p.Extra};
  ASSERT_EQ(pod.fields.size(), std::size(members));
  for (std::size_t i = 0; i < pod.fields.size(); ++i) {
    EXPECT_EQ(pod.fields[i].in(&p), members[i]) << pod.fields[i].name;
    // Checks the const overload of in() against plain address arithmetic: record address plus
    // offset.
    EXPECT_EQ(static_cast<const char*>(pod.fields[i].in(static_cast<const void*>(&p))),
              reinterpret_cast<const char*>(&p) + pod.fields[i].offset);
  }
}

// Hooks take untyped pointers, so each call passes the address of a Both. The order of calls
// matters: b.text starts as x, becomes y after the JSON read and !tz after the YAML one.
TEST(Reflect, HooksAreFoundAsFreeFunctionsOfTheValuesNamespace) {
  const Type& both = type_of<sample::Both>();
  sample::Both b{"x"};
  ASSERT_NE(both.hooks.marshal_json, nullptr);
  EXPECT_EQ(*both.hooks.marshal_json(&b), "\"x\"");
  ASSERT_NE(both.hooks.unmarshal_json, nullptr);
  EXPECT_TRUE(both.hooks.unmarshal_json(&b, "y").ok());
  EXPECT_EQ(b.text, "y");
  ASSERT_NE(both.hooks.get_yaml, nullptr);
  EXPECT_EQ(both.hooks.get_yaml(&b).tag, "!both");
  ASSERT_NE(both.hooks.set_yaml, nullptr);
  EXPECT_TRUE(both.hooks.set_yaml(&b, "!t", Dynamic::of_string("z")));
  EXPECT_EQ(b.text, "!tz");

  // A record without hooks has none.
  const Hooks& none = type_of<sample::Port>().hooks;
  // The hook pointers are null when a type declares none, so callers have to test them before
  // calling.
  EXPECT_EQ(none.marshal_json, nullptr);
  EXPECT_EQ(none.unmarshal_json, nullptr);
  EXPECT_EQ(none.get_yaml, nullptr);
  EXPECT_EQ(none.set_yaml, nullptr);
}

// Members has no zefra_describe, so the description is made directly with make_record, which is
// also where the hooks are looked up.
TEST(Reflect, HooksAreFoundAsTheMembersTheContractNames) {
  const Type members = make_record<sample::Members>("sample", "Members", {});
  sample::Members m{"x"};
  ASSERT_NE(members.hooks.marshal_json, nullptr);
  EXPECT_EQ(*members.hooks.marshal_json(&m), "\"x\"");
  ASSERT_NE(members.hooks.unmarshal_json, nullptr);
  EXPECT_TRUE(members.hooks.unmarshal_json(&m, "1").ok());
  EXPECT_EQ(m.text, "json 1");
  ASSERT_NE(members.hooks.get_yaml, nullptr);
  EXPECT_EQ(members.hooks.get_yaml(&m).tag, "!m");
  ASSERT_NE(members.hooks.set_yaml, nullptr);
  EXPECT_TRUE(members.hooks.set_yaml(&m, "!t", Dynamic::of_string("z")));
  EXPECT_EQ(m.text, "!tz");
  // Members declares nothing that reads from text, so this hook stays null although the other four
  // are set.
  EXPECT_EQ(members.hooks.unmarshal_text, nullptr);
}

TEST(Reflect, HooksApplyToTheExactTypeAlone) {
  // The braced list holds copies of the descriptions and lives until the loop ends, so the
  // reference stays valid. Copying a Type restarts its derived data empty.
  for (const Type& derived : {make_record<sample::DerivedFromFree>("sample", "D", {}),
                              make_record<sample::DerivedFromMembers>("sample", "D", {})}) {
    // DerivedFromFree converts implicitly to Both&, and DerivedFromMembers inherits the member
    // functions. A base hook used here would silently drop whatever the derived type adds, so all
    // five must be null.
    EXPECT_EQ(derived.hooks.marshal_json, nullptr);
    EXPECT_EQ(derived.hooks.unmarshal_json, nullptr);
    EXPECT_EQ(derived.hooks.get_yaml, nullptr);
    EXPECT_EQ(derived.hooks.set_yaml, nullptr);
    EXPECT_EQ(derived.hooks.unmarshal_text, nullptr);
  }
  const Type later = make_record<sample::clock::LaterTick>("clock", "LaterTick", {});
  sample::clock::LaterTick t;
  t.at = 3;
  ASSERT_NE(later.hooks.marshal_json, nullptr);
  EXPECT_EQ(*later.hooks.marshal_json(&t), "later 3");
  // The base's reader is not taken over even though the type has a writer of its own: each hook is
  // decided separately.
  EXPECT_EQ(later.hooks.unmarshal_json, nullptr);
}

TEST(Reflect, ValueWithHooksAndNoDescriptionIsARecordNamedAfterItsNamespace) {
  const Type& tick = type_of<sample::clock::Tick>();
  // Two calls must yield one object, because types are compared by address.
  EXPECT_EQ(&tick, &type_of<sample::clock::Tick>());
  EXPECT_EQ(tick.kind, Kind::Record);
  // Only the innermost namespace counts: sample::clock::Tick gives the package "clock", without
  // "sample".
  EXPECT_EQ(tick.package, "clock");
  EXPECT_EQ(tick.name, "Tick");
  EXPECT_EQ(tick.display, "clock.Tick");
  EXPECT_TRUE(tick.fields.empty());
  EXPECT_EQ(tick.size, sizeof(sample::clock::Tick));
  sample::clock::Tick t{42};
  EXPECT_EQ(*tick.hooks.marshal_json(&t), "42");
  EXPECT_TRUE(tick.hooks.unmarshal_json(&t, "7").ok());
  EXPECT_EQ(t.at, 7);
  EXPECT_EQ(tick.hooks.get_yaml, nullptr);
  // A list's display text is "[]" followed by that of its element, so the derived name carries
  // through.
  EXPECT_EQ(type_of<List<sample::clock::Tick>>().display, "[]clock.Tick");
}

// The last component is the name and the one before it the package; anything further out is
// dropped. A name without a namespace has an empty package.
TEST(Reflect, PackageAndNameOfAQualifiedName) {
  struct Row {
    std::string_view qualified, package, name;
  };
  const Row rows[] = {
      {"zefra::time::Time", "time", "Time"},
      {"clock::Tick", "clock", "Tick"},
      {"Tick", "", "Tick"},
  };
  for (const Row& r : rows) {
    auto [package, name] = detail::package_and_name(r.qualified);
    EXPECT_EQ(package, r.package) << r.qualified;
    EXPECT_EQ(name, r.name) << r.qualified;
  }
}

TEST(Reflect, DisplayTextsAndKinds) {
  struct Row {
    // Held by reference, so the rows refer to the descriptions themselves and not to copies.
    const Type& type;
    Kind kind;
    std::string_view name;
    std::string display;
  };
  // A named container or text type shows its own name, as sample.Labels does, while an unnamed map
  // spells out its parts. Unnamed types have an empty name, and Bytes has a kind apart from List.
  const Row rows[] = {
      {type_of<sample::Pod>(), Kind::Record, "Pod", "sample.Pod"},
      {type_of<Ptr<sample::Pod>>(), Kind::Pointer, "", "*sample.Pod"},
      {type_of<List<sample::Port>>(), Kind::List, "", "[]sample.Port"},
      {type_of<Map<std::string, std::string>>(), Kind::Map, "", "map[string]string"},
      {type_of<sample::Labels>(), Kind::Map, "Labels", "sample.Labels"},
      {type_of<sample::Protocol>(), Kind::String, "Protocol", "sample.Protocol"},
      {type_of<Int>(), Kind::Int, "int", "int"},
      {type_of<Int64>(), Kind::Int, "int64", "int64"},
      {type_of<Uint64>(), Kind::Uint, "uint64", "uint64"},
      {type_of<Bytes>(), Kind::Bytes, "", "[]uint8"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.type.kind, r.kind) << r.display;
    EXPECT_EQ(r.type.name, r.name) << r.display;
    EXPECT_EQ(r.type.display, r.display);
  }
  // Compares addresses: the element and key must be the shared descriptions, not equal-looking
  // copies.
  EXPECT_EQ(&type_of<List<sample::Port>>().elem(), &type_of<sample::Port>());
  EXPECT_EQ(&type_of<sample::Labels>().key(), &type_of<std::string>());
}

TEST(Reflect, FieldsKeepDeclarationOrderTagsAndEmbedding) {
  const Type& pod = type_of<sample::Pod>();
  ASSERT_EQ(pod.fields.size(), 5u);
  EXPECT_EQ(pod.fields[0].name, "Meta");
  EXPECT_TRUE(pod.fields[0].embedded);
  // The single text ",inline" given to the record set appears under both the json and the yaml
  // key.
  EXPECT_EQ(pod.fields[0].tag, R"(json:",inline" yaml:",inline")");
  EXPECT_EQ(pod.fields[2].name, "Ports");
  EXPECT_FALSE(pod.fields[2].embedded);
  EXPECT_EQ(&pod.fields[2].type(), &type_of<List<sample::Port>>());

  sample::Pod p;
  p.Meta.ID = "x";
  EXPECT_EQ(pod.fields[0].in(&p), &p.Meta);
  // in() returns an untyped address, so the cast has to match the field's C++ type. Field 1 of
  // Meta is ID, a std::string.
  EXPECT_EQ(*static_cast<std::string*>(type_of<sample::Meta>().fields[1].in(&p.Meta)), "x");
}

TEST(Reflect, TagLookup) {
  EXPECT_EQ(tag_lookup(R"(json:"id,omitempty" yaml:"id")", "json"), "id,omitempty");
  EXPECT_EQ(tag_lookup(R"(json:"id,omitempty" yaml:"id")", "yaml"), "id");
  EXPECT_EQ(tag_lookup(R"(json:"id")", "yaml"), std::nullopt);
  // An escaped quote does not end the value, and the escape is resolved in the result.
  EXPECT_EQ(tag_lookup(R"(json:"a\"b")", "json"), "a\"b");
  // Text that lacks the key:"value" form yields no value at all rather than the bare text.
  EXPECT_EQ(tag_lookup("name,omitempty", "yaml"), std::nullopt);
  EXPECT_EQ(tag_lookup("", "json"), std::nullopt);
}

TEST(Reflect, FindFieldThroughEmbeddedRecords) {
  const Type& pod = type_of<sample::Pod>();
  auto own = find_field(pod, "Ports");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->indices, (std::vector<std::size_t>{2}));
  auto promoted = find_field(pod, "ResourceVersion");
  ASSERT_TRUE(promoted);
  // The indices are a path from the outermost record inwards: field 0 of Pod is the embedded Meta,
  // and field 2 of Meta is ResourceVersion.
  EXPECT_EQ(promoted->indices, (std::vector<std::size_t>{0, 2}));
  EXPECT_FALSE(find_field(pod, "Missing"));

  sample::Pod p;
  p.Meta.ResourceVersion = 7;
  // Following the path {0, 2} from &p must end at the address of the nested member itself.
  EXPECT_EQ(locate_field(pod, &p, *promoted, false), &p.Meta.ResourceVersion);

  // Kind sits at depth one in Meta and at depth two in Pod: the shallower one wins.
  const Type& twin = type_of<sample::Twin>();
  auto kind = find_field(twin, "Kind");
  ASSERT_TRUE(kind);
  // Field 0 of Twin is Meta, and field 0 of Meta is Kind.
  EXPECT_EQ(kind->indices, (std::vector<std::size_t>{0, 0}));
  // Meta is both a field of Twin (depth zero) and of Pod: the field of Twin wins.
  EXPECT_EQ(find_field(twin, "Meta")->indices, (std::vector<std::size_t>{0}));
}

TEST(Reflect, DeepEqualTellsAbsentFromEmpty) {
  sample::Pod a, b;
  EXPECT_EQ(a, b);
  // Makes the list present but empty, which is a different value from the absent list in a.
  b.Ports.emplace();
  EXPECT_NE(a, b);
  a.Ports.emplace();
  // Now only the pointer differs, null in b and set in a.
  a.Always = std::make_shared<sample::Always>();
  EXPECT_NE(a, b);
  b.Always = std::make_shared<sample::Always>();  // another pointee, equal content
  EXPECT_EQ(a, b);
  a.Labels = sample::Labels(std::map<std::string, std::string>{{"k", "v"}});
  EXPECT_NE(a, b);
}

TEST(Reflect, GoSyntaxRendering) {
  sample::Port port;
  port.Name = "web";
  port.ContainerPort = 80;
  port.Protocol = "TCP";
  // A plain string is only quoted, while a value of a named text type is wrapped in its type's
  // display name.
  EXPECT_EQ(
      go_syntax(port),
      R"(sample.Port{Name:"web", ContainerPort:80, Delay:0, Protocol:sample.Protocol("TCP")})");
  // Absent lists, maps and pointers render as nil with their type. The pointer type is put in
  // parentheses, as in (*sample.Always)(nil).
  sample::Pod pod;
  EXPECT_EQ(
      go_syntax(pod),
      R"(sample.Pod{Meta:sample.Meta{Kind:"", ID:"", ResourceVersion:0}, Labels:sample.Labels(nil), )"
      R"(Ports:[]sample.Port(nil), Always:(*sample.Always)(nil), Extra:map[string]int(nil)})");
}

// Texts inside the rendering are quoted as every message quotes them.
TEST(Reflect, GoSyntaxQuotesTextsTheOneWay) {
  const std::pair<std::string, std::string> cases[] = {
      {"say \"hi\"\\", R"("say \"hi\"\\")"}, {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {"\x1b\x7f", R"("\x1b\x7f")"},         {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"\xc2\xa0", R"("\u00a0")"},           {"a\xffz", R"("a\xffz")"},
  };
  for (const auto& [name, quoted] : cases) {
    sample::Port port;
    port.Name = name;
    EXPECT_EQ(go_syntax(port), "sample.Port{Name:" + quoted +
                                   R"(, ContainerPort:0, Delay:0, Protocol:sample.Protocol("")})")
        << name;
  }
}

TEST(Reflect, ValueOperations) {
  const Type& list = type_of<List<sample::Port>>();
  List<sample::Port> ports;
  EXPECT_TRUE(list.ops.is_null(&ports));
  // Length 2 and capacity 5: two zero elements exist, with room for three more.
  list.ops.make_list(&ports, 2, 5);
  ASSERT_TRUE(ports);
  EXPECT_EQ(ports->size(), 2u);
  EXPECT_EQ(list.ops.capacity(&ports), 5u);
  // at() returns the address of the element in place, so the write is visible through the list.
  static_cast<sample::Port*>(list.ops.at(&ports, 1))->ContainerPort = 9;
  EXPECT_EQ((*ports)[1].ContainerPort, 9);

  const Type& labels = type_of<sample::Labels>();
  sample::Labels m;
  // The map starts absent, and the first slot() call creates it along with the entry.
  std::string key = "b";
  *static_cast<std::string*>(labels.ops.slot(&m, &key)) = "2";
  // Reusing the variable shows that the map keeps its own copy of the key: the entry stored under
  // b is still there afterwards.
  key = "a";
  *static_cast<std::string*>(labels.ops.slot(&m, &key)) = "1";
  std::string seen;
  labels.ops.for_each(&m, [&](const void* k, const void* v) {
    seen += *static_cast<const std::string*>(k) + "=" + *static_cast<const std::string*>(v) + ";";
  });
  // Entries are visited in ascending key order, so a comes first although b was inserted first.
  EXPECT_EQ(seen, "a=1;b=2;");

  const Type& ptr = type_of<Ptr<sample::Port>>();
  Ptr<sample::Port> p;
  // An absent pointer dereferences to nullptr; make_pointee then installs a new zero value and
  // returns its address.
  EXPECT_EQ(ptr.ops.deref(&p), nullptr);
  auto* made = static_cast<sample::Port*>(ptr.ops.make_pointee(&p));
  EXPECT_EQ(made, p.get());

  // Holds a zero Pod. as<T>() yields nullptr when T is not the held type, so its result must be
  // checked before use.
  Any any = Any::make(type_of<sample::Pod>());
  ASSERT_NE(any.as<sample::Pod>(), nullptr);
  EXPECT_EQ(any.as<sample::Port>(), nullptr);
  EXPECT_EQ(*any.as<sample::Pod>(), sample::Pod{});
}

}  // namespace
}  // namespace zefra::reflect

namespace zefra::reflect {
namespace {
TEST(Reflect, ApiObjectMarker) {
  EXPECT_TRUE(type_of<sample::Kindly>().api_object);
  EXPECT_FALSE(type_of<sample::Pod>().api_object);
}
}  // namespace
}  // namespace zefra::reflect
