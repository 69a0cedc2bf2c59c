/*
 * Tests the runtime scheme, its codecs and the embedding of one object in another, using a sample
 * API declared twice: rtapi is the internal version "" and rtv1 is "v1". The fixture registers the
 * same four kind names in both, so an object can be encoded by converting it to its namesake and
 * decoded the other way. A Holder's payload takes the same path one level down, as an object in
 * memory and as raw text in v1. The last tests drive the RawExtension hooks directly and through
 * the JSON and YAML readers, without a scheme.
 */
#include <gtest/gtest.h>

#include "zefra/base/error/testing.h"
#include "zefra/base/json/json.h"
#include "zefra/base/yaml/reader.h"
#include "zefra/pkg/runtime/codec.h"
#include "zefra/pkg/runtime/scheme.h"
#include "zefra/pkg/runtime/types.h"

// A sample API in two versions: "v1" (external) and the internal one. Holder carries a nested
// object: in memory as an EmbeddedObject, in v1 as a RawExtension.
namespace rtapi {
namespace self = ::rtapi;
using zefra::reflect::Int;
// Appears as the prefix in the expected error texts, such as "api.Widget is not an API object"; it
// differs from the namespace name.
inline constexpr std::string_view kPackage = "api";

#define RTAPI_TYPE_META_FIELDS(FIELD, EMBED)            \
  FIELD(Kind, ZEFRA_TAG("kind,omitempty"), std::string) \
  FIELD(Name, ZEFRA_TAG("name,omitempty"), std::string) \
  FIELD(APIVersion, ZEFRA_TAG("apiVersion,omitempty"), std::string)
// Declared as a plain record, not as an API object, so Object::of rejects it; the static_assert on
// can_wrap relies on this.
ZEFRA_RECORD(TypeMeta, RTAPI_TYPE_META_FIELDS)

#define RTAPI_WIDGET_FIELDS(FIELD, EMBED)               \
  EMBED(TypeMeta, ZEFRA_TAG(",inline"), self::TypeMeta) \
  FIELD(Size, ZEFRA_TAG("size"), Int)
ZEFRA_API_OBJECT(Widget, RTAPI_WIDGET_FIELDS)

#define RTAPI_HOLDER_FIELDS(FIELD, EMBED)               \
  EMBED(TypeMeta, ZEFRA_TAG(",inline"), self::TypeMeta) \
  FIELD(Payload, ZEFRA_TAG("payload"), ::zefra::runtime::EmbeddedObject)
ZEFRA_API_OBJECT(Holder, RTAPI_HOLDER_FIELDS)

// A plugin kind: no TypeMeta, its kind in the embedded PluginBase.
#define RTAPI_GADGET_FIELDS(FIELD, EMBED)                               \
  EMBED(PluginBase, ZEFRA_TAG(",inline"), ::zefra::runtime::PluginBase) \
  FIELD(Color, ZEFRA_TAG("color"), std::string)
ZEFRA_API_OBJECT(Gadget, RTAPI_GADGET_FIELDS)

// No TypeMeta and no Kind field, as a manifest.
#define RTAPI_MANIFEST_FIELDS(FIELD, EMBED) FIELD(Version, ZEFRA_TAG("version"), std::string)
ZEFRA_API_OBJECT(Manifest, RTAPI_MANIFEST_FIELDS)

// Never registered.
#define RTAPI_STRAY_FIELDS(FIELD, EMBED) EMBED(TypeMeta, ZEFRA_TAG(",inline"), self::TypeMeta)
ZEFRA_API_OBJECT(Stray, RTAPI_STRAY_FIELDS)
}  // namespace rtapi

namespace rtv1 {
namespace self = ::rtv1;
using zefra::reflect::Int;
inline constexpr std::string_view kPackage = "v1";

// ID takes the place of rtapi's Name, so the two can't be paired by field name and the fixture has
// to supply functions for both directions.
#define RTV1_TYPE_META_FIELDS(FIELD, EMBED)             \
  FIELD(Kind, ZEFRA_TAG("kind,omitempty"), std::string) \
  FIELD(ID, ZEFRA_TAG("id,omitempty"), std::string)     \
  FIELD(APIVersion, ZEFRA_TAG("apiVersion,omitempty"), std::string)
ZEFRA_RECORD(TypeMeta, RTV1_TYPE_META_FIELDS)

#define RTV1_WIDGET_FIELDS(FIELD, EMBED)                \
  EMBED(TypeMeta, ZEFRA_TAG(",inline"), self::TypeMeta) \
  FIELD(Size, ZEFRA_TAG("size"), Int)
ZEFRA_API_OBJECT(Widget, RTV1_WIDGET_FIELDS)

#define RTV1_HOLDER_FIELDS(FIELD, EMBED)                \
  EMBED(TypeMeta, ZEFRA_TAG(",inline"), self::TypeMeta) \
  FIELD(Payload, ZEFRA_TAG("payload"), ::zefra::runtime::RawExtension)
ZEFRA_API_OBJECT(Holder, RTV1_HOLDER_FIELDS)

#define RTV1_GADGET_FIELDS(FIELD, EMBED)                                \
  EMBED(PluginBase, ZEFRA_TAG(",inline"), ::zefra::runtime::PluginBase) \
  FIELD(Color, ZEFRA_TAG("color"), std::string)
ZEFRA_API_OBJECT(Gadget, RTV1_GADGET_FIELDS)

#define RTV1_MANIFEST_FIELDS(FIELD, EMBED) FIELD(Version, ZEFRA_TAG("version"), std::string)
ZEFRA_API_OBJECT(Manifest, RTV1_MANIFEST_FIELDS)
}  // namespace rtv1

namespace zefra::runtime {
namespace {

using conversion::Func;
using conversion::Scope;
using reflect::Int;

// Turns "does Object::of accept this type" into a constant: when the APIObject constraint isn't
// met, the requires-expression yields false instead of stopping the build.
template <class T>
constexpr bool can_wrap = requires(std::shared_ptr<T> p) {
  Object::of(p);
};
static_assert(can_wrap<rtapi::Widget>);
static_assert(!can_wrap<rtapi::TypeMeta>);  // not an API kind: does not compile

// Sets up a scheme with both directions of TypeMeta and the four kinds in each version. The kind
// names must agree between "" and "v1", because embedded objects are recreated in the other
// version by looking up the same kind name. Stray is left out on purpose, so tests can use it as
// an unregistered type.
class RuntimeTest : public ::testing::Test {
 protected:
  RuntimeTest() {
    EXPECT_TRUE(
        scheme
            .AddConversionFuncs({
                Func([](const rtapi::TypeMeta* in, rtv1::TypeMeta* out, Scope&) -> VoidResult {
                  out->Kind = in->Kind;
                  // The renamed field: a Widget named "w" in memory is written with "id":"w" in
                  // v1.
                  out->ID = in->Name;
                  out->APIVersion = in->APIVersion;
                  return {};
                }),
                Func([](const rtv1::TypeMeta* in, rtapi::TypeMeta* out, Scope&) -> VoidResult {
                  out->Kind = in->Kind;
                  // The inverse of the function above; without it a decoded v1 object would have
                  // no way to get its Name from ID.
                  out->Name = in->ID;
                  out->APIVersion = in->APIVersion;
                  return {};
                }),
            })
            .ok());
    scheme.AddKnownTypes<rtapi::Widget, rtapi::Holder, rtapi::Gadget, rtapi::Manifest>("");
    scheme.AddKnownTypes<rtv1::Widget, rtv1::Holder, rtv1::Gadget, rtv1::Manifest>("v1");
  }

  // Kind and APIVersion stay empty, the state in which objects are held in memory; encoding
  // supplies both.
  static Object widget(std::string name, Int size) {
    auto w = std::make_shared<rtapi::Widget>();
    w->TypeMeta.Name = std::move(name);
    w->Size = size;
    return Object::of(w);
  }

  Scheme scheme;
};

TEST_F(RuntimeTest, ObjectHandles) {
  Object none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.type(), nullptr);
  Object w = widget("a", 1);
  // The handle stores a pointer, but type() reports the record it points to.
  EXPECT_EQ(w.type(), &reflect::type_of<rtapi::Widget>());
  ASSERT_NE(w.as<rtapi::Widget>(), nullptr);
  // The match is on the exact C++ type: a Widget of the other version is a different record, even
  // under the same kind name.
  EXPECT_EQ(w.as<rtv1::Widget>(), nullptr);
  EXPECT_EQ(w.shared<rtapi::Widget>().get(), w.as<rtapi::Widget>());

  EXPECT_TRUE(Object::from(conversion::ptr_of(std::make_shared<rtapi::Widget>())).ok());
  // Each failure breaks one half of the rule: here a pointer to a record that is no API kind, next
  // an API kind that isn't held through a pointer.
  EXPECT_EQ(error_text(Object::from(conversion::ptr_of(std::make_shared<rtapi::TypeMeta>()))),
            "*api.TypeMeta is not an API object");
  EXPECT_EQ(error_text(Object::from(reflect::Any::of(rtapi::Widget{}))),
            "api.Widget is not an API object");
}

TEST_F(RuntimeTest, EnvelopeGoesIntoTypeMeta) {
  auto data = scheme.EncodeToVersion(widget("w", 3), "v1");
  ASSERT_TRUE(data.ok()) << data.error().message;
  EXPECT_EQ(*data, R"({"kind":"Widget","id":"w","apiVersion":"v1","size":3})");
  auto internal = scheme.EncodeToVersion(widget("w", 3), "");
  // The internal version is the empty string, so omitempty drops apiVersion here, while the v1
  // text above carries "v1".
  EXPECT_EQ(*internal, R"({"kind":"Widget","name":"w","size":3})");

  // A kind without TypeMeta or Kind field: the missing base field is skipped, the kind is not.
  EXPECT_EQ(error_text(scheme.EncodeToVersion(Object::make<rtapi::Manifest>(), "v1")),
            R"(couldn't find Kind field in v1.Manifest{Version:""})");
  // A plugin kind gets its kind through the promoted field.
  auto gadget = std::make_shared<rtapi::Gadget>();
  gadget->Color = "red";
  // There is no apiVersion in the output because Gadget embeds PluginBase and has no TypeMeta to
  // put one in.
  EXPECT_EQ(*scheme.EncodeToVersion(Object::of(gadget), "v1"),
            R"({"kind":"Gadget","color":"red"})");
  // Encoding must leave the caller's object without a kind, although the text has one.
  EXPECT_EQ(gadget->PluginBase.Kind, "");
}

TEST_F(RuntimeTest, NewAndDecode) {
  auto obj = scheme.New("v1", "Widget");
  ASSERT_TRUE(obj.ok());
  EXPECT_NE(obj->as<rtv1::Widget>(), nullptr);
  EXPECT_EQ(error_text(scheme.New("v1", "Nope")), "No type 'Nope' for version 'v1'");
  EXPECT_EQ(error_text(scheme.New("v2", "Widget")), "No version 'v2'");

  auto decoded = scheme.Decode(R"({"apiVersion":"v1","kind":"Widget","id":"d","size":4})");
  ASSERT_TRUE(decoded.ok());
  // The data is v1, yet the result is the internal record: "id" arrives as Name, and the kind and
  // version that steered the decoding are blank again in the object.
  auto* w = decoded->as<rtapi::Widget>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->TypeMeta.Name, "d");
  EXPECT_EQ(w->Size, 4);
  EXPECT_EQ(w->TypeMeta.Kind, "");
  EXPECT_EQ(w->TypeMeta.APIVersion, "");
  // Data without an apiVersion is looked up under version "", as the error shows.
  EXPECT_EQ(error_text(scheme.Decode(R"({"kind":"Nope"})")), "No type 'Nope' for version ''");
}

TEST_F(RuntimeTest, Copy) {
  // An external object copies into an internal one of the same kind.
  auto ext = std::make_shared<rtv1::Widget>();
  ext->TypeMeta.ID = "e";
  ext->Size = 5;
  auto copy = scheme.Copy(Object::of(ext));
  ASSERT_TRUE(copy.ok());
  ASSERT_NE(copy->as<rtapi::Widget>(), nullptr);
  // Converting on the way is what moves "e" from ID to Name; a plain copy would have given an
  // rtv1::Widget.
  EXPECT_EQ(copy->as<rtapi::Widget>()->TypeMeta.Name, "e");

  // An internal object copies into a new, equal one; the original keeps empty version and kind.
  Object original = widget("i", 6);
  // A leftover kind is planted to show that copying blanks it on the original too, so the original
  // is not untouched by Copy.
  original.as<rtapi::Widget>()->TypeMeta.Kind = "Stale";
  Object same = scheme.CopyOrDie(original);
  // This compares addresses, the next line values: the copy must be a separate record with equal
  // content.
  EXPECT_NE(same.as<rtapi::Widget>(), original.as<rtapi::Widget>());
  EXPECT_EQ(*same.as<rtapi::Widget>(), *original.as<rtapi::Widget>());
  EXPECT_EQ(original.as<rtapi::Widget>()->TypeMeta.Kind, "");

  // Copy reports the encoder's refusal, so only registered types can be copied.
  EXPECT_EQ(error_text(scheme.Copy(Object::make<rtapi::Stray>())),
            "type api.Stray is not registered and it will be impossible to Decode it, therefore "
            "Encode will refuse to encode it.");
}

TEST_F(RuntimeTest, CopyOrDieStops) {
  // Exit code 2 with a "panic:" message is how the failure surfaces; the statement runs in a child
  // process, so the test itself goes on.
  EXPECT_EXIT(scheme.CopyOrDie(Object::make<rtapi::Stray>()), ::testing::ExitedWithCode(2),
              "panic: type api.Stray is not registered");
}

TEST_F(RuntimeTest, Codecs) {
  auto v1 = CodecFor(scheme, "v1");
  auto internal = CodecFor(scheme, "");
  EXPECT_EQ(*v1->Encode(widget("c", 1)),
            R"({"kind":"Widget","id":"c","apiVersion":"v1","size":1})");
  EXPECT_EQ(*internal->Encode(widget("c", 1)), R"({"kind":"Widget","name":"c","size":1})");
  // Decode always yields the internal version.
  auto obj = v1->Decode(R"({"apiVersion":"v1","kind":"Widget","id":"x"})");
  ASSERT_TRUE(obj.ok());
  EXPECT_NE(obj->as<rtapi::Widget>(), nullptr);
  // DecodeInto fills the object in its own version.
  rtv1::Widget target;
  // The codec is bound to "" but the target is a v1 record, and the target decides: "id" is a v1
  // key and lands in ID. Object::ref doesn't own target, which is fine for a local that outlives
  // the call.
  ASSERT_TRUE(
      internal->DecodeInto(R"({"kind":"Widget","id":"y","size":2})", Object::ref(target)).ok());
  EXPECT_EQ(target.TypeMeta.ID, "y");
  EXPECT_EQ(target.Size, 2);
  // Kinds registered after the codec was made are visible through it.
  scheme.AddKnownTypes<rtapi::Stray>("");
  // Passes only because the codec refers to the scheme instead of copying it; internal was made
  // before Stray was registered.
  EXPECT_TRUE(internal->Encode(Object::make<rtapi::Stray>()).ok());
}

TEST_F(RuntimeTest, EmbeddedObjectToRawExtension) {
  struct Case {
    std::string name;
    Object held;
    std::string want;
  };
  auto gadget = std::make_shared<rtapi::Gadget>();
  gadget->Color = "blue";
  const Case cases[] = {
      {"none", Object(), "null"},
      {"widget", widget("in", 7), R"({"kind":"Widget","id":"in","apiVersion":"v1","size":7})"},
      {"plugin kind", Object::of(gadget), R"({"kind":"Gadget","color":"blue"})"},
  };
  for (const Case& c : cases) {
    rtapi::Holder in;
    in.Payload.Object = c.held;
    rtv1::Holder out;
    // Converting the Holder reaches embeddedObjectToRawExtension for Payload, which takes "v1"
    // from the scope as the version to encode the held object to. That is why the widget's text
    // has "id" and an apiVersion although the held object is internal.
    ASSERT_TRUE(scheme.Convert(Object::ref(in), Object::ref(out)).ok()) << c.name;
    EXPECT_EQ(std::string(out.Payload.RawJSON), c.want) << c.name;
  }
  // The held object is left as it was.
  EXPECT_EQ(gadget->PluginBase.Kind, "");

  rtapi::Holder in;
  in.Payload.Object = Object::make<rtapi::Stray>();
  rtv1::Holder out;
  // The failure to find the held object's kind comes out of the outer conversion unchanged.
  EXPECT_EQ(error_text(scheme.Convert(Object::ref(in), Object::ref(out))),
            "Unregistered type: api.Stray");
}

TEST_F(RuntimeTest, RawExtensionToEmbeddedObject) {
  struct Case {
    std::string name;
    std::string raw;
    std::string want;  // "kind name size", "none", or the error
  };
  // Without an apiVersion the payload is read as a record of the source version, "v1", so "id"
  // still finds its field. Only the exact text "null" means no object: an empty payload goes on to
  // the kind lookup and fails there with kind ''.
  const Case cases[] = {
      {"null", "null", "none"},
      {"v1 data", R"({"apiVersion":"v1","kind":"Widget","id":"a","size":1})", "Widget a 1"},
      {"no version: read as the source version", R"({"kind":"Widget","id":"b","size":2})",
       "Widget b 2"},
      {"empty is not null", "", "No type '' for version 'v1'"},
      {"unknown kind", R"({"kind":"Nope"})", "No type 'Nope' for version 'v1'"},
      {"YAML", "kind: Widget\nid: d\nsize: 4\n", "Widget d 4"},
  };
  for (const Case& c : cases) {
    rtv1::Holder in;
    in.Payload.RawJSON = c.raw;
    rtapi::Holder out;
    // Starts with an object already in place, so the "null" case proves that the payload is
    // cleared and not merely left alone.
    out.Payload.Object = widget("stale", 0);
    VoidResult s = scheme.Convert(Object::ref(in), Object::ref(out));
    if (!s.ok()) {
      // An unexpected failure is caught here too, since its message won't equal a text such as
      // "Widget a 1".
      EXPECT_EQ(s.error().message, c.want) << c.name;
      continue;
    }
    if (c.want == "none") {
      EXPECT_TRUE(out.Payload.Object.empty()) << c.name;
      continue;
    }
    auto* w = out.Payload.Object.as<rtapi::Widget>();
    ASSERT_NE(w, nullptr) << c.name;
    EXPECT_EQ(w->TypeMeta.Kind, "") << c.name;
    EXPECT_EQ("Widget " + w->TypeMeta.Name + " " + std::to_string(w->Size), c.want) << c.name;
  }

  // A plugin kind comes back without its kind.
  rtv1::Holder in;
  in.Payload.RawJSON = R"({"kind":"Gadget","color":"green"})";
  rtapi::Holder out;
  ASSERT_TRUE(scheme.Convert(Object::ref(in), Object::ref(out)).ok());
  auto* g = out.Payload.Object.as<rtapi::Gadget>();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Color, "green");
  // The kind picked the type to create and was then blanked by set_plugin_kind, since Gadget has
  // no TypeMeta for it.
  EXPECT_EQ(g->PluginBase.Kind, "");
}

TEST_F(RuntimeTest, HolderRoundTripThroughCodec) {
  auto holder = std::make_shared<rtapi::Holder>();
  holder->TypeMeta.Name = "h";
  holder->Payload.Object = widget("inner", 9);
  auto data = scheme.EncodeToVersion(Object::of(holder), "v1");
  ASSERT_TRUE(data.ok()) << data.error().message;
  // The inner object is part of the JSON, not a quoted string, because the payload's text is
  // written as it stands. Each level carries its own kind and apiVersion.
  EXPECT_EQ(*data, R"({"kind":"Holder","id":"h","apiVersion":"v1","payload":)"
                   R"({"kind":"Widget","id":"inner","apiVersion":"v1","size":9}})");
  // Reading back takes two stages: the v1 Holder keeps the payload as text, and converting it to
  // the internal Holder decodes that text into a Widget.
  auto back = scheme.Decode(*data);
  ASSERT_TRUE(back.ok()) << back.error().message;
  auto* h = back->as<rtapi::Holder>();
  ASSERT_NE(h, nullptr);
  auto* w = h->Payload.Object.as<rtapi::Widget>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->TypeMeta.Name, "inner");
  EXPECT_EQ(w->Size, 9);
}

TEST(RawExtension, Hooks) {
  RawExtension r;
  r.RawJSON = R"({"a":1})";
  EXPECT_EQ(*r.MarshalJSON(), R"({"a":1})");
  reflect::YamlForm form = r.GetYAML();
  EXPECT_EQ(form.tag, "");
  // The YAML form is one string holding the JSON text, not a mapping with the key "a".
  EXPECT_EQ(form.value, reflect::Dynamic::of_string(R"({"a":1})"));

  // The free function takes the target as a pointer, so the null check can be reached without
  // calling a method on a null object.
  EXPECT_EQ(error_text(UnmarshalRawExtension(nullptr, "{}")),
            "runtime.RawExtension: UnmarshalJSON on nil pointer");
  ASSERT_TRUE(r.UnmarshalJSON("[1,2]").ok());
  EXPECT_EQ(std::string(r.RawJSON), "[1,2]");

  EXPECT_TRUE(r.SetYAML("", reflect::Dynamic::null()));
  EXPECT_EQ(std::string(r.RawJSON), "null");
  // Built by hand to stand for what a YAML reader would pass: one mapping entry, kind to Widget.
  reflect::Dynamic mapping;
  mapping.kind = reflect::Dynamic::Kind::Mapping;
  mapping.entries.emplace_back(reflect::Dynamic::of_string("kind"),
                               reflect::Dynamic::of_string("Widget"));
  EXPECT_TRUE(r.SetYAML("", mapping));
  EXPECT_EQ(std::string(r.RawJSON), "kind: Widget\n");  // the YAML writer's form, not JSON
}

TEST(RawExtension, ReadByTheReaders) {
  rtv1::Holder holder;
  ASSERT_TRUE(json::unmarshal(R"({"payload": {"kind": "Widget", "size": 1}})", holder).ok());
  // The spaces after the colons and the comma survive, so the JSON reader hands over the source
  // text and not a re-encoded value.
  EXPECT_EQ(std::string(holder.Payload.RawJSON), R"({"kind": "Widget", "size": 1})");  // as read
  ASSERT_TRUE(yaml::unmarshal("payload:\n  kind: Widget\n", holder).ok());
  // YAML input arrives already parsed and is rendered again, so the indentation of the nested
  // block is gone.
  EXPECT_EQ(std::string(holder.Payload.RawJSON), "kind: Widget\n");
  ASSERT_TRUE(yaml::unmarshal("payload: null\n", holder).ok());
  // The holder still had the widget text from the step before, so a null must overwrite the field
  // instead of skipping it.
  EXPECT_EQ(std::string(holder.Payload.RawJSON), "null");
}

}  // namespace
}  // namespace zefra::runtime
