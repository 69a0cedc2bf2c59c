// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/conversion/converter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "zefra/base/error/testing.h"
#include "zefra/base/reflect/record.h"
#include "zefra/pkg/conversion/testing_types.h"

namespace convertsample {
using namespace zefra::reflect::prelude;

#define ZEFRA_RECORDS "zefra/pkg/conversion/converter_test_records.def"
#include "zefra/base/reflect/declare_records.h"

#define ZEFRA_RECORDS "zefra/pkg/conversion/converter_test_records.def"
#define ZEFRA_RECORDS_PACKAGE "convertsample"
#include "zefra/base/reflect/define_records.h"

}  // namespace convertsample

namespace zefra::conversion {
namespace {

using reflect::Any;
using reflect::Int;
using reflect::Int64;
using reflect::Uint64;
using reflect::List;
using reflect::Map;
using reflect::Ptr;
using testing::RecordingLogger;

ext::Port port(std::string name, Int number, std::string protocol) {
  ext::Port p;
  p.Name = std::move(name);
  p.Number = number;
  p.Protocol = std::move(protocol);
  return p;
}

ext::Item populated_item() {
  ext::Item item;
  item.Meta.Kind = "Item";
  item.Meta.ID = "web";
  item.Meta.ResourceVersion = 42;
  item.Main = port("main", 80, "TCP");
  item.Ports = std::vector<ext::Port>{port("a", 1, "UDP"), port("b", 2, "TCP")};
  item.Ref = std::make_shared<ext::Port>(port("ref", 3, ""));
  item.Labels = std::map<std::string, std::string>{{"app", "web"}};
  item.ByName = std::map<std::string, ext::Port>{{"x", port("x", 9, "TCP")}};
  item.Dir.Path = "/tmp";
  item.Count = 7;
  return item;
}

class ConverterTest : public ::testing::Test {
 protected:
  ConverterTest() {
    EXPECT_TRUE(c.Register(testing::ext_meta_to_internal()).ok());
    EXPECT_TRUE(c.Register(testing::internal_meta_to_ext()).ok());
  }
  template <class In, class Out>
  VoidResult convert(const In& in, Out& out, FieldMatchingFlags flags = 0) {
    return c.Convert(&in, &out, flags, nullptr);
  }
  Converter c;
};

TEST_F(ConverterTest, WalksEveryKindOfValue) {
  ext::Item in = populated_item();
  internal::Item out;
  ASSERT_TRUE(convert(in, out).ok());
  EXPECT_EQ(out.Meta.Name, "web");
  EXPECT_EQ(out.Meta.ResourceVersion, "42");
  EXPECT_EQ(out.Main.Name, "main");
  EXPECT_EQ(out.Main.Protocol, "TCP");
  ASSERT_TRUE(out.Ports);
  ASSERT_EQ(out.Ports->size(), 2u);
  EXPECT_EQ((*out.Ports)[1].Name, "b");
  EXPECT_EQ((*out.Ports)[1].Protocol, "TCP");
  ASSERT_TRUE(out.Ref);
  EXPECT_EQ(out.Ref->Number, 3);
  EXPECT_EQ(out.Labels, in.Labels);
  ASSERT_TRUE(out.ByName);
  EXPECT_EQ(out.ByName->at("x").Number, 9);
  EXPECT_EQ(out.Dir.Path, "/tmp");
  EXPECT_EQ(out.Count, 7);

  // And back: the same object again.
  ext::Item back;
  ASSERT_TRUE(convert(out, back).ok());
  EXPECT_EQ(back, in);
}

TEST_F(ConverterTest, NullStaysNullAndEmptyStaysEmpty) {
  ext::Item in;
  in.Ports.emplace();
  in.Ports->reserve(9);
  in.ByName.emplace();
  internal::Item out;
  out.Labels = std::map<std::string, std::string>{{"stale", "value"}};
  out.Ref = std::make_shared<internal::Port>();
  ASSERT_TRUE(convert(in, out).ok());
  ASSERT_TRUE(out.Ports);
  EXPECT_TRUE(out.Ports->empty());
  EXPECT_EQ(out.Ports->capacity(), 9u);
  ASSERT_TRUE(out.ByName);
  EXPECT_TRUE(out.ByName->empty());
  EXPECT_FALSE(out.Labels);  // a null source map makes the destination null
  EXPECT_FALSE(out.Ref);     // likewise a null pointer
}

TEST_F(ConverterTest, ListKeepsSourceCapacity) {
  ext::Item in;
  in.Ports = std::vector<ext::Port>{port("a", 1, "")};
  in.Ports->reserve(5);
  internal::Item out;
  ASSERT_TRUE(convert(in, out).ok());
  EXPECT_EQ(out.Ports->size(), 1u);
  EXPECT_EQ(out.Ports->capacity(), 5u);
}

TEST_F(ConverterTest, SameTypeIsCopiedWholeUnlessAFunctionIsRegistered) {
  RecordingLogger log;
  c.Debug = &log;
  ext::Item in = populated_item();
  ext::Item out;
  ASSERT_TRUE(convert(in, out).ok());
  EXPECT_EQ(out, in);
  EXPECT_EQ(out.Ref, in.Ref);  // a whole copy shares the pointee
  EXPECT_TRUE(log.lines.empty());

  int calls = 0;
  ASSERT_TRUE(c.Register(conversion_func([&](const ext::Item*, ext::Item* o, Scope&) -> VoidResult {
                 ++calls;
                 o->Count = -1;
                 return {};
               })).ok());
  ASSERT_TRUE(convert(in, out).ok());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(out.Count, -1);
  EXPECT_EQ(log.lines,
            std::vector<std::string>{"Calling custom conversion of 'ext.Item' to 'ext.Item'"});
}

TEST_F(ConverterTest, TraceLines) {
  RecordingLogger log;
  c.Debug = &log;
  ext::Item in;
  in.Ref = std::make_shared<ext::Port>();
  internal::Item out;
  ASSERT_TRUE(convert(in, out).ok());
  // Same-type fields (Count, Labels) and whole-value conversions (Protocol, Dir) leave no line.
  const std::vector<std::string> want = {
      "Trying to convert 'ext.Item' to 'internal.Item'",
      "Calling custom conversion of 'ext.Meta' to 'internal.Meta'",
      "Trying to convert 'ext.Port' to 'internal.Port'",
      "Trying to convert '[]ext.Port' to '[]internal.Port'",
      "Trying to convert '*ext.Port' to '*internal.Port'",
      "Trying to convert 'ext.Port' to 'internal.Port'",
      "Trying to convert 'map[string]ext.Port' to 'map[string]internal.Port'",
  };
  EXPECT_EQ(log.lines, want);
}

TEST_F(ConverterTest, MissingFieldsFollowTheFlags) {
  struct Case {
    FieldMatchingFlags flags;
    std::string want;
  };
  // ext.Flat has Count and Only; internal.Flat has Base (holding Count) and Only.
  const Case cases[] = {
      {0, "Base not present in src (ext.Flat to internal.Flat)"},
      {WalkSourceFields, "<ok>"},  // Count is found as a promoted field
      {SkipMissingFields, "<ok>"},
      {WalkSourceFields | SkipMissingFields, "<ok>"},
  };
  for (const Case& k : cases) {
    ext::Flat in;
    in.Count = 3;
    in.Only = 4;
    internal::Flat out;
    EXPECT_EQ(error_text(convert(in, out, k.flags)), k.want) << k.flags.bits();
    if (k.want == "<ok>") {
      EXPECT_EQ(out.Only, 4);
      EXPECT_EQ(out.Base.Count, k.flags.IsSet(WalkSourceFields) ? 3 : 0) << k.flags.bits();
    }
  }
  // The other way round: Base is missing in the destination.
  internal::Flat in;
  ext::Flat out;
  EXPECT_EQ(error_text(convert(in, out, WalkSourceFields)),
            "Base not present in dest (internal.Flat to ext.Flat)");
  EXPECT_EQ(error_text(convert(in, out)), "<ok>");  // dest order finds Count promoted in src
}

// One converter keeps one decision for a record pair, with the field links of both walk orders:
// converting in one order and then in the other, either way round, finds each field's own.
TEST_F(ConverterTest, OneDecisionServesBothWalkOrders) {
  convertsample::PA in;
  in.X = std::string(40, 'x');
  in.Y = 7;
  const FieldMatchingFlags orders[][2] = {{WalkDestFields, WalkSourceFields},
                                          {WalkSourceFields, WalkDestFields}};
  for (const auto& order : orders) {
    Converter fresh;
    for (const FieldMatchingFlags walk : order) {
      convertsample::PB out;
      out.W = "kept";
      ASSERT_TRUE(
          fresh.Convert(&in, &out, walk | SkipTypeNameCheck | SkipMissingFields, nullptr).ok())
          << order[0].bits() << " then " << order[1].bits() << ", at " << walk.bits();
      EXPECT_EQ(out.W, "kept");
      EXPECT_EQ(out.X, std::string(40, 'x')) << order[0].bits() << ", at " << walk.bits();
      EXPECT_EQ(out.Y, 7) << order[0].bits() << ", at " << walk.bits();
    }
  }
}

TEST_F(ConverterTest, MetaWithoutFunctionFailsOnRenamedField) {
  Converter plain;
  ext::Meta in;
  internal::Meta out;
  EXPECT_EQ(error_text(plain.Convert(&in, &out, 0, nullptr)),
            "Name not present in src (ext.Meta to internal.Meta)");
  EXPECT_EQ(error_text(plain.Convert(&in, &out, WalkSourceFields, nullptr)),
            "ID not present in dest (ext.Meta to internal.Meta)");
}

TEST_F(ConverterTest, NameRuleAndConvertibleScalars) {
  ext::Numbers in;
  in.Small = 5;
  in.Big = 6;
  in.Text = "TCP";
  internal::Numbers out;
  EXPECT_EQ(error_text(convert(in, out)),
            "Can't convert int to int64 because type names don't match (int, int64).");
  ASSERT_TRUE(convert(in, out, SkipTypeNameCheck).ok());
  EXPECT_EQ(out.Small, 5);
  EXPECT_EQ(out.Big, 6);
  EXPECT_EQ(out.Text, "TCP");

  // string against a named string fails the rule too.
  std::string s = "x";
  internal::Protocol p;
  EXPECT_EQ(error_text(convert(s, p)),
            "Can't convert string to internal.Protocol because type names don't match (string, "
            "Protocol).");
  // Named types of the same name in two versions convert.
  ext::Protocol e = "UDP";
  ASSERT_TRUE(convert(e, p).ok());
  EXPECT_EQ(p, "UDP");
}

TEST_F(ConverterTest, ConvertibleValueTable) {
  // Integers become the text of their code point; one that is no code point (negative, a
  // surrogate, beyond U+10FFFF) becomes U+FFFD.
  const std::pair<Int, std::string> code_points[] = {
      {65, "A"},
      {0x20AC, "\xE2\x82\xAC"},
      {0xD7FF, "\xED\x9F\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0xDFFF, "\xEF\xBF\xBD"},
      {0xE000, "\xEE\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, "\xEF\xBF\xBD"},
      {-1, "\xEF\xBF\xBD"},
  };
  for (auto [code_point, want] : code_points) {
    std::string text;
    ASSERT_TRUE(convert(code_point, text, SkipTypeNameCheck).ok()) << code_point;
    EXPECT_EQ(text, want) << code_point;
  }
  // Texts and byte strings convert both ways.
  std::string text;
  reflect::Bytes bytes("raw");
  ASSERT_TRUE(convert(bytes, text, SkipTypeNameCheck).ok());
  EXPECT_EQ(text, "raw");
  // Floats truncate into integers and saturate at the ends of the range, 2^63 and 2^64 included,
  // where a plain C++ conversion is undefined.
  constexpr Int64 kMaxInt64 = std::numeric_limits<Int64>::max();
  constexpr Int64 kMinInt64 = std::numeric_limits<Int64>::min();
  const std::pair<double, Int64> to_int64[] = {
      {2.9, 2}, {-2.9, -2}, {1e300, kMaxInt64}, {-1e300, kMinInt64}, {0x1p63, kMaxInt64},
      {-0x1p63, kMinInt64},
  };
  for (auto [f, want] : to_int64) {
    Int64 i = 0;
    ASSERT_TRUE(convert(f, i, SkipTypeNameCheck).ok()) << f;
    EXPECT_EQ(i, want) << f;
  }
  const std::pair<double, Uint64> to_uint64[] = {
      {2.9, 2}, {0x1p63, Uint64{1} << 63}, {0x1p64, std::numeric_limits<Uint64>::max()},
      {1e300, std::numeric_limits<Uint64>::max()}, {-1.0, 0},
  };
  for (auto [f, want] : to_uint64) {
    Uint64 u = 0;
    ASSERT_TRUE(convert(f, u, SkipTypeNameCheck).ok()) << f;
    EXPECT_EQ(u, want) << f;
  }
}

// Converts one record into another by its steps, field by field in walk order, with the
// elements of each walked list one at a time when `by_element`.
template <class In, class Out>
VoidResult convert_by_steps(const Converter& c, In& in, Out& out, FieldMatchingFlags flags,
                            Source source, bool by_element = false) {
  auto steps = c.record_steps(reflect::type_of<In>(), reflect::type_of<Out>(), flags, nullptr,
                              source);
  if (!steps) return make_error("no steps");
  for (std::size_t i = 0; i < steps->size(); ++i) {
    if (!by_element || !steps->walks_elements(i)) {
      ZEFRA_TRY(steps->convert(i, &in, &out));
      continue;
    }
    const reflect::Type& from = steps->source_type(i);
    const reflect::Type& to = steps->dest_type(i);
    void* list = const_cast<void*>(steps->source_field(i, &in));
    void* dest = steps->dest_field(i, &out);
    if (from.ops.is_null(list)) {
      ZEFRA_TRY(steps->convert(i, &in, &out));
      continue;
    }
    to.ops.make_list(dest, 0, 0);
    steps->begin_elements(i);
    for (std::size_t j = 0; j < from.ops.size(list); ++j) {
      ZEFRA_TRY(steps->convert_element(i, from.ops.at(list, j), to.ops.append(dest)));
    }
  }
  return {};
}

// Moving out of a source that is dropped afterwards gives what copying gives: in every kind of
// value, and where a walk reads one source value twice (a record and a field promoted from it).
TEST_F(ConverterTest, ConsumingGivesWhatCopyingGives) {
  ext::Item source = populated_item();
  internal::Item copied;
  ASSERT_TRUE(c.Convert(ptr_to(source), ptr_to(copied), 0, nullptr).ok());
  ext::Item dropped = populated_item();
  internal::Item moved;
  ASSERT_TRUE(convert_by_steps(c, dropped, moved, 0, Source::Dropped).ok());
  EXPECT_EQ(moved, copied);
  EXPECT_EQ(source, populated_item());  // copying leaves the source as it was

  // Texts too long to be stored inline, so that a move would leave them empty.
  const std::string kind(40, 'k');
  const std::string label(40, 'v');
  ext::Item same = populated_item();
  same.Meta.Kind = kind;
  same.Labels = std::map<std::string, std::string>{{"app", label}};
  ext::Item back;
  ASSERT_TRUE(c.Convert(ptr_to(same), ptr_to(back), 0, nullptr).ok());
  EXPECT_EQ(back.Meta.Kind, kind);
  EXPECT_EQ(back.Labels, (std::map<std::string, std::string>{{"app", label}}));

  ext::Item twice = populated_item();
  twice.Meta.Kind = kind;
  convertsample::MetaAndKind out;
  ASSERT_TRUE(
      convert_by_steps(c, twice, out, SkipTypeNameCheck | SkipMissingFields, Source::Dropped)
          .ok());
  EXPECT_EQ(out.Meta.Kind, kind);
  EXPECT_EQ(out.Kind, kind);
}

// A dropped list's walked elements are released as they are converted, so a decoded list never
// lives twice over; a kept source is left whole.
TEST_F(ConverterTest, ConsumingReleasesWalkedListElements) {
  auto list_of_two = [] {
    ext::ItemList list;
    list.Items = std::vector<ext::Item>{populated_item(), populated_item()};
    list.Items->at(1).Meta.ID = "db";
    return list;
  };
  ext::ItemList source = list_of_two();
  internal::ItemList copied;
  ASSERT_TRUE(c.Convert(ptr_to(source), ptr_to(copied), 0, nullptr).ok());
  EXPECT_EQ(source, list_of_two());

  for (const bool by_element : {false, true}) {
    ext::ItemList kept = list_of_two();
    internal::ItemList out;
    ASSERT_TRUE(convert_by_steps(c, kept, out, 0, Source::Kept, by_element).ok());
    EXPECT_EQ(out, copied) << by_element;
    EXPECT_EQ(kept, list_of_two()) << by_element;
  }
  ext::ItemList dropped = list_of_two();
  internal::ItemList moved;
  ASSERT_TRUE(convert_by_steps(c, dropped, moved, 0, Source::Dropped).ok());
  EXPECT_EQ(moved, copied);
  ASSERT_TRUE(dropped.Items);
  EXPECT_EQ(*dropped.Items, std::vector<ext::Item>(2));
}

// Taking a record pair's conversion step by step, a walked list element by element, gives what
// the whole conversion gives: the value, the first error, and the trace lines.
TEST_F(ConverterTest, StepsGiveWhatTheWholeConversionGives) {
  ext::ItemList source;
  source.Meta.ID = "all";
  source.Items = std::vector<ext::Item>{populated_item(), populated_item()};
  source.Items->at(1).Meta.ID = "db";
  for (const bool null_items : {false, true}) {
    ext::ItemList in = source;
    if (null_items) in.Items.reset();
    RecordingLogger whole_log;
    c.Debug = &whole_log;
    internal::ItemList whole;
    ASSERT_TRUE(c.Convert(ptr_to(in), ptr_to(whole), 0, nullptr).ok());
    RecordingLogger steps_log;
    c.Debug = &steps_log;
    internal::ItemList stepped;
    ASSERT_TRUE(convert_by_steps(c, in, stepped, 0, Source::Kept, true).ok());
    EXPECT_EQ(stepped, whole) << null_items;
    EXPECT_EQ(steps_log.lines, whole_log.lines) << null_items;
  }
  c.Debug = nullptr;

  // Only a list whose elements are walked is one.
  auto steps = c.record_steps(reflect::type_of<ext::Item>(), reflect::type_of<internal::Item>(), 0,
                              nullptr, Source::Kept);
  ASSERT_TRUE(steps);
  std::size_t walked = 0;
  for (std::size_t i = 0; i < steps->size(); ++i) walked += steps->walks_elements(i) ? 1 : 0;
  EXPECT_EQ(walked, 1u);  // Ports, not Labels, Meta or Ref

  // A missing field fails at its step, as the walk fails there.
  ext::Item item = populated_item();
  convertsample::MetaAndKind narrow;
  const FieldMatchingFlags flags = SkipTypeNameCheck | WalkSourceFields;
  const VoidResult whole = c.Convert(ptr_to(item), ptr_to(narrow), flags, nullptr);
  ASSERT_FALSE(whole.ok());
  const VoidResult stepped = convert_by_steps(c, item, narrow, flags, Source::Kept);
  ASSERT_FALSE(stepped.ok());
  EXPECT_EQ(stepped.error().message, whole.error().message);
}

TEST_F(ConverterTest, IdenticalRecordsConvertWhole) {
  RecordingLogger log;
  c.Debug = &log;
  ext::Dir in;
  in.Path = "/p";
  internal::Dir out;
  ASSERT_TRUE(convert(in, out).ok());
  EXPECT_EQ(out.Path, "/p");
  EXPECT_TRUE(log.lines.empty());  // not walked
}

TEST_F(ConverterTest, CouldNotCopy) {
  std::string s = "true";
  bool b = false;
  EXPECT_EQ(error_text(convert(s, b, SkipTypeNameCheck)), "Couldn't copy 'string' into 'bool'");
  List<std::string> list;
  Map<std::string, std::string> map;
  EXPECT_EQ(error_text(convert(list, map)), "Couldn't copy '[]string' into 'map[string]string'");
  EXPECT_EQ(error_text(convert(map, list)), "Couldn't copy 'map[string]string' into '[]string'");
}

TEST_F(ConverterTest, FailureLeavesEarlierFieldsWritten) {
  ext::Triple in;
  in.A = "first";
  in.B = 2;
  in.C = std::vector<Int>{1};
  in.D = "fourth";
  internal::Triple out;
  EXPECT_EQ(error_text(convert(in, out)),
            "Can't convert int to string because type names don't match (int, string).");
  EXPECT_EQ(out.A, "first");
  EXPECT_EQ(out.B, 2);
  ASSERT_TRUE(out.C);  // the new list was attached before its element failed
  EXPECT_EQ(out.C->size(), 1u);
  EXPECT_EQ(out.D, "");  // never reached
}

TEST_F(ConverterTest, FailedMapEntryIsNotStored) {
  Map<std::string, Int> in = std::map<std::string, Int>{{"a", 1}};
  Map<std::string, std::string> out;
  EXPECT_FALSE(convert(in, out).ok());
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->empty());
}

TEST_F(ConverterTest, MapEntriesConvertTheirKeysAndValues) {
  // Keys and values converted as whole values: 1.2 and 1.7 both become 1, and the later entry
  // wins, as storing the converted entries in order does.
  Map<double, std::string> numbered =
      std::map<double, std::string>{{1.2, "a"}, {1.7, "b"}, {3.0, "c"}};
  Map<Int, ext::Protocol> by_int;
  ASSERT_TRUE(convert(numbered, by_int, SkipTypeNameCheck).ok());
  EXPECT_EQ(*by_int, (std::map<Int, ext::Protocol>{{1, "b"}, {3, "c"}}));

  // A key that fails stores nothing of its entry.
  Map<Int, std::string> keyed = std::map<Int, std::string>{{1, "a"}};
  Map<std::string, std::string> by_text;
  EXPECT_EQ(error_text(convert(keyed, by_text)),
            "Can't convert int to string because type names don't match (int, string).");
  ASSERT_TRUE(by_text);
  EXPECT_TRUE(by_text->empty());

  // Converted keys with walked record values.
  Map<ext::Protocol, ext::Port> ports = std::map<ext::Protocol, ext::Port>{
      {"TCP", port("web", 80, "TCP")}, {"UDP", port("dns", 53, "UDP")}};
  Map<internal::Protocol, internal::Port> converted;
  ASSERT_TRUE(convert(ports, converted).ok());
  ASSERT_TRUE(converted);
  ASSERT_EQ(converted->size(), 2u);
  EXPECT_EQ(converted->at("TCP").Name, "web");
  EXPECT_EQ(converted->at("UDP").Number, 53);
}

TEST_F(ConverterTest, LaterFunctionsAndNamesReachPartsAlreadyWalked) {
  // The first conversion walks every Port field by field and keeps what it decided.
  const ext::Item in = populated_item();
  internal::Item out;
  ASSERT_TRUE(convert(in, out).ok());
  int calls = 0;
  ASSERT_TRUE(
      c.Register(conversion_func([&](const ext::Port* i, internal::Port* o, Scope&) -> VoidResult {
         ++calls;
         o->Name = "f:" + i->Name;
         return {};
       })).ok());
  internal::Item again;
  ASSERT_TRUE(convert(in, again).ok());
  EXPECT_EQ(calls, 5);  // Main, the two list elements, the pointee and the map value
  EXPECT_EQ((*again.Ports)[1].Name, "f:b");
  EXPECT_EQ(again.ByName->at("x").Name, "f:x");

  // A name function that tells the two Protocol types apart fails a field that passed before.
  Converter plain;
  const ext::Port web = port("web", 80, "TCP");
  internal::Port converted;
  ASSERT_TRUE(plain.Convert(&web, &converted, 0, nullptr).ok());
  plain.set_name_func([](const reflect::Type& t) -> std::string_view {
    return t.name == "Protocol" ? std::string_view(t.display) : t.name;
  });
  EXPECT_EQ(error_text(plain.Convert(&web, &converted, 0, nullptr)),
            "Can't convert ext.Protocol to internal.Protocol because type names don't match "
            "(ext.Protocol, internal.Protocol).");
}

TEST_F(ConverterTest, ConcurrentConversionsShareDecisions) {
  // Threads starting together on a converter that has decided nothing yet.
  Converter fresh;
  ASSERT_TRUE(fresh.Register(testing::ext_meta_to_internal()).ok());
  const ext::Item in = populated_item();
  internal::Item want;
  ASSERT_TRUE(convert(in, want).ok());
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        internal::Item out;
        if (!fresh.Convert(&in, &out, 0, nullptr).ok() || !(out == want)) ++failures;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST_F(ConverterTest, TagsSeenByFunctions) {
  std::vector<std::pair<std::string, std::string>> seen;
  ASSERT_TRUE(c.Register(conversion_func([&](const ext::Port* in, internal::Port* out,
                                             Scope& s) -> VoidResult {
                 seen.emplace_back(std::string(s.SrcTag()), std::string(s.DestTag()));
                 out->Name = in->Name;
                 return {};
               })).ok());
  ext::Item in;
  in.Ports = std::vector<ext::Port>{port("a", 1, "")};
  in.Ref = std::make_shared<ext::Port>();
  in.ByName = std::map<std::string, ext::Port>{{"k", port("k", 1, "")}};
  internal::Item out;
  ASSERT_TRUE(convert(in, out).ok());
  // Main (a field), then the list element, the pointee and the map entry: dest order is
  // Meta, Count, Main, Ports, Ref, Labels, ByName, Dir.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"yaml:\"main\" json:\"main\"", "json:\"main\""}, {"", ""}, {"", ""}, {"", ""}};
  EXPECT_EQ(seen, want);
  // The top-level object sees the empty tag.
  seen.clear();
  ext::Port top;
  internal::Port top_out;
  ASSERT_TRUE(convert(top, top_out).ok());
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"", ""}}));
}

TEST_F(ConverterTest, RegisteringAgainReplaces) {
  for (int version : {1, 2}) {
    ASSERT_TRUE(c.Register(conversion_func([version](const ext::Dir*, internal::Dir* out,
                                                     Scope&) -> VoidResult {
                   out->Path = "v" + std::to_string(version);
                   return {};
                 })).ok());
  }
  ext::Dir in;
  internal::Dir out;
  ASSERT_TRUE(convert(in, out).ok());
  EXPECT_EQ(out.Path, "v2");
}

TEST_F(ConverterTest, FunctionErrorsPassUnchanged) {
  ASSERT_TRUE(c.Register(conversion_func([](const ext::Dir*, internal::Dir*, Scope&) -> VoidResult {
                 return make_error("bad dir");
               })).ok());
  ext::Item in;
  internal::Item out;
  EXPECT_EQ(error_text(convert(in, out)), "bad dir");
}

TEST_F(ConverterTest, ScopeConvertStartsFreshAndKeepsMeta) {
  Meta meta{"ext", ""};
  const Meta* seen_meta = nullptr;
  FieldMatchingFlags inner_flags = 0;
  std::string inner_tag = "unset";
  ASSERT_TRUE(c.Register(conversion_func([&](const ext::Port* in, internal::Port* out,
                                             Scope& s) -> VoidResult {
                 inner_flags = s.Flags();
                 inner_tag = std::string(s.SrcTag());
                 seen_meta = s.Meta();
                 out->Name = in->Name;
                 return {};
               })).ok());
  ASSERT_TRUE(c.Register(conversion_func([](const ext::Dir* in, internal::Dir* out,
                                            Scope& s) -> VoidResult {
                 // Convert a part through the scope with other flags.
                 ext::Port p;
                 internal::Port q;
                 ZEFRA_TRY(s.Convert(&p, &q, SkipMissingFields));
                 out->Path = in->Path;
                 return {};
               })).ok());
  ext::Dir in;
  internal::Dir out;
  ASSERT_TRUE(c.Convert(&in, &out, WalkSourceFields, &meta).ok());
  EXPECT_EQ(seen_meta, &meta);
  EXPECT_EQ(inner_flags, SkipMissingFields);
  EXPECT_EQ(inner_tag, "");
}

TEST_F(ConverterTest, PointerArguments) {
  ext::Port p;
  internal::Port q;
  EXPECT_EQ(error_text(c.Convert(ptr_to(p), Any::of(q), 0, nullptr)),
            "Need pointer, but got internal.Port{Name:\"\", Number:0, "
            "Protocol:internal.Protocol(\"\")}");
  EXPECT_EQ(error_text(c.Convert(Any::of(Int(1)), Any::of(Int(2)), 0, nullptr)),
            "Need pointer, but got 2");  // dest is tested first
  EXPECT_EQ(error_text(c.Convert(Any::of(Int(1)), ptr_to(q), 0, nullptr)),
            "Need pointer, but got 1");
  EXPECT_EQ(error_text(c.Convert(ptr_to(p), Any(), 0, nullptr)), "Need pointer, but got <nil>");
  EXPECT_EQ(error_text(c.Convert(ptr_to(p), Any::of(Ptr<internal::Port>()), 0, nullptr)),
            "Can't write to dest");
  EXPECT_EQ(error_text(c.Convert(Any::of(Ptr<ext::Port>()), ptr_to(q), 0, nullptr)),
            "Can't read from src");
  p.Name = "n";
  ASSERT_TRUE(c.Convert(ptr_to(p), ptr_to(q), 0, nullptr).ok());
  EXPECT_EQ(q.Name, "n");
  EXPECT_EQ(error_text(c.Convert<ext::Port, internal::Port>(&p, nullptr, 0, nullptr)),
            "Can't write to dest");
}

TEST_F(ConverterTest, FunctionDisplay) {
  EXPECT_EQ(testing::ext_meta_to_internal().display(),
            "func(*ext.Meta, *internal.Meta, conversion.Scope) error");
}

}  // namespace
}  // namespace zefra::conversion
