#include <gtest/gtest.h>

#include "zefra/base/reflect/any.h"
#include "zefra/base/reflect/record.h"

namespace sample {
namespace self = ::sample;
using zefra::reflect::Int;
using zefra::reflect::Int64;
using zefra::reflect::List;
using zefra::reflect::Map;
using zefra::reflect::Ptr;
using zefra::reflect::Uint64;

inline constexpr std::string_view kPackage = "sample";

ZEFRA_NAMED_STRING(Protocol)

#define SAMPLE_META_FIELDS(FIELD, EMBED)                \
  FIELD(Kind, ZEFRA_TAG("kind,omitempty"), std::string) \
  FIELD(ID, ZEFRA_TAG("id,omitempty"), std::string)     \
  FIELD(ResourceVersion, ZEFRA_TAG("resourceVersion,omitempty"), Uint64)
ZEFRA_RECORD(Meta, SAMPLE_META_FIELDS)

#define SAMPLE_PORT_FIELDS(FIELD, EMBED)                \
  FIELD(Name, ZEFRA_TAG("name,omitempty"), std::string) \
  FIELD(ContainerPort, ZEFRA_TAG("containerPort"), Int) \
  FIELD(Delay, ZEFRA_TAG("delay,omitempty"), Int64)     \
  FIELD(Protocol, ZEFRA_TAG("protocol,omitempty"), self::Protocol)
ZEFRA_RECORD(Port, SAMPLE_PORT_FIELDS)

ZEFRA_EMPTY_RECORD(Always)
ZEFRA_NAMED_CONTAINER(Labels, Map<std::string, std::string>)

#define SAMPLE_POD_FIELDS(FIELD, EMBED)                           \
  EMBED(Meta, ZEFRA_TAG(",inline"), self::Meta)                   \
  FIELD(Labels, ZEFRA_TAG("labels,omitempty"), self::Labels)      \
  FIELD(Ports, ZEFRA_TAG("ports,omitempty"), List<self::Port>)    \
  FIELD(Always, ZEFRA_TAG("always,omitempty"), Ptr<self::Always>) \
  FIELD(Extra, ZEFRA_TAG("extra"), Map<std::string, Int>)
ZEFRA_RECORD(Pod, SAMPLE_POD_FIELDS)

// Two embedded records that both carry Kind: a tie at depth one.
#define SAMPLE_TWIN_FIELDS(FIELD, EMBED) \
  EMBED(Meta, "", self::Meta)            \
  EMBED(Pod, "", self::Pod)
ZEFRA_RECORD(Twin, SAMPLE_TWIN_FIELDS)
}  // namespace sample

namespace zefra::reflect {
namespace {

TEST(Reflect, DisplayTextsAndKinds) {
  struct Row {
    const Type& type;
    Kind kind;
    std::string_view name;
    std::string display;
  };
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
  EXPECT_EQ(&type_of<List<sample::Port>>().elem(), &type_of<sample::Port>());
  EXPECT_EQ(&type_of<sample::Labels>().key(), &type_of<std::string>());
}

TEST(Reflect, FieldsKeepDeclarationOrderTagsAndEmbedding) {
  const Type& pod = type_of<sample::Pod>();
  ASSERT_EQ(pod.fields.size(), 5u);
  EXPECT_EQ(pod.fields[0].name, "Meta");
  EXPECT_TRUE(pod.fields[0].embedded);
  EXPECT_EQ(pod.fields[0].tag, R"(json:",inline" yaml:",inline")");
  EXPECT_EQ(pod.fields[2].name, "Ports");
  EXPECT_FALSE(pod.fields[2].embedded);
  EXPECT_EQ(&pod.fields[2].type(), &type_of<List<sample::Port>>());

  sample::Pod p;
  p.Meta.ID = "x";
  EXPECT_EQ(pod.fields[0].in(&p), &p.Meta);
  EXPECT_EQ(*static_cast<std::string*>(type_of<sample::Meta>().fields[1].in(&p.Meta)), "x");
}

TEST(Reflect, TagLookup) {
  EXPECT_EQ(tag_lookup(R"(json:"id,omitempty" yaml:"id")", "json"), "id,omitempty");
  EXPECT_EQ(tag_lookup(R"(json:"id,omitempty" yaml:"id")", "yaml"), "id");
  EXPECT_EQ(tag_lookup(R"(json:"id")", "yaml"), std::nullopt);
  EXPECT_EQ(tag_lookup(R"(json:"a\"b")", "json"), "a\"b");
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
  EXPECT_EQ(promoted->indices, (std::vector<std::size_t>{0, 2}));
  EXPECT_FALSE(find_field(pod, "Missing"));

  sample::Pod p;
  p.Meta.ResourceVersion = 7;
  EXPECT_EQ(locate_field(pod, &p, *promoted, false), &p.Meta.ResourceVersion);

  // Kind sits at depth one in Meta and at depth two in Pod: the shallower one wins.
  const Type& twin = type_of<sample::Twin>();
  auto kind = find_field(twin, "Kind");
  ASSERT_TRUE(kind);
  EXPECT_EQ(kind->indices, (std::vector<std::size_t>{0, 0}));
  // Meta is both a field of Twin (depth zero) and of Pod: the field of Twin wins.
  EXPECT_EQ(find_field(twin, "Meta")->indices, (std::vector<std::size_t>{0}));
}

TEST(Reflect, DeepEqualTellsAbsentFromEmpty) {
  sample::Pod a, b;
  EXPECT_EQ(a, b);
  b.Ports.emplace();
  EXPECT_NE(a, b);
  a.Ports.emplace();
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
  EXPECT_EQ(
      go_syntax(port),
      R"(sample.Port{Name:"web", ContainerPort:80, Delay:0, Protocol:sample.Protocol("TCP")})");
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
  list.ops.make_list(&ports, 2, 5);
  ASSERT_TRUE(ports);
  EXPECT_EQ(ports->size(), 2u);
  EXPECT_EQ(list.ops.capacity(&ports), 5u);
  static_cast<sample::Port*>(list.ops.at(&ports, 1))->ContainerPort = 9;
  EXPECT_EQ((*ports)[1].ContainerPort, 9);

  const Type& labels = type_of<sample::Labels>();
  sample::Labels m;
  std::string key = "b";
  *static_cast<std::string*>(labels.ops.slot(&m, &key)) = "2";
  key = "a";
  *static_cast<std::string*>(labels.ops.slot(&m, &key)) = "1";
  std::string seen;
  labels.ops.for_each(&m, [&](const void* k, const void* v) {
    seen += *static_cast<const std::string*>(k) + "=" + *static_cast<const std::string*>(v) + ";";
  });
  EXPECT_EQ(seen, "a=1;b=2;");

  const Type& ptr = type_of<Ptr<sample::Port>>();
  Ptr<sample::Port> p;
  EXPECT_EQ(ptr.ops.deref(&p), nullptr);
  auto* made = static_cast<sample::Port*>(ptr.ops.make_pointee(&p));
  EXPECT_EQ(made, p.get());

  Any any = Any::make(type_of<sample::Pod>());
  ASSERT_NE(any.as<sample::Pod>(), nullptr);
  EXPECT_EQ(any.as<sample::Port>(), nullptr);
  EXPECT_EQ(*any.as<sample::Pod>(), sample::Pod{});
}

}  // namespace
}  // namespace zefra::reflect

namespace sample {
#define SAMPLE_KIND_FIELDS(FIELD, EMBED) EMBED(Meta, ZEFRA_TAG(",inline"), self::Meta)
ZEFRA_API_OBJECT(Kindly, SAMPLE_KIND_FIELDS)
}  // namespace sample

namespace zefra::reflect {
namespace {
TEST(Reflect, ApiObjectMarker) {
  EXPECT_TRUE(type_of<sample::Kindly>().api_object);
  EXPECT_FALSE(type_of<sample::Pod>().api_object);
}
}  // namespace
}  // namespace zefra::reflect
