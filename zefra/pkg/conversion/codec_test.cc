// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "zefra/base/error/testing.h"
#include "zefra/base/json/json.h"
#include "zefra/base/memory/testing.h"
#include "zefra/pkg/conversion/scheme.h"
#include "zefra/pkg/conversion/testing_types.h"

namespace zefra::conversion {
namespace {

using reflect::Any;
using reflect::Ptr;

// GoogleTest builds a new fixture for each test, so conversion functions, loggers, aliases and the
// internal version set in one test do not reach the next.
class CodecTest : public ::testing::Test {
 protected:
  // EXPECT is used because a fatal ASSERT returns from the function, which a constructor does not
  // allow.
  CodecTest() { EXPECT_TRUE(testing::add_sample_kinds(scheme).ok()); }
  Scheme scheme;
};

TEST_F(CodecTest, EncodeInternalToExternal) {
  internal::Item item;
  item.Meta.Name = "web";
  item.Meta.ResourceVersion = "7";
  item.Count = 2;
  // The object is passed as a pointer and is of the internal version, so it is first converted to
  // an ext::Item and that new object is written.
  auto data = scheme.EncodeToVersion(ptr_to(item), "ext");
  ASSERT_TRUE(data.ok()) << data.error().message;
  // Name becomes id, and the string "7" becomes the number 7. The kind and version were empty in
  // the object, so they come from the registered type and the requested version. The nested main
  // and dir records are written even at their zero values.
  EXPECT_EQ(*data, R"({"kind":"Item","id":"web","resourceVersion":7,"apiVersion":"ext",)"
                   R"("main":{"number":0},"dir":{"path":""},"count":2})");
  // The kind and version were set on the converted copy, so the caller's object stays as it was.
  EXPECT_EQ(item.Meta.Kind, "");
  EXPECT_EQ(item.Meta.APIVersion, "");
  EXPECT_EQ(item.Meta.Name, "web");
}

// With the object already in the target version there is no converted copy. Encoding through a
// pointer therefore writes the kind and version into the caller's own object and empties them
// afterwards; the earlier values are not put back.
TEST_F(CodecTest, EncodeInSameVersionEmptiesTheObjectsFields) {
  ext::Item item;
  item.Meta.Kind = "Stale";
  item.Meta.APIVersion = "v0";
  auto data = scheme.EncodeToVersion(ptr_to(item), "ext");
  ASSERT_TRUE(data.ok());
  // The stale kind and version do not reach the text: Item and ext replace them. An unset id and
  // resourceVersion are left out, while a count of 0 is written.
  EXPECT_EQ(
      *data,
      R"({"kind":"Item","apiVersion":"ext","main":{"number":0},"dir":{"path":""},"count":0})");
  EXPECT_EQ(item.Meta.Kind, "");
  EXPECT_EQ(item.Meta.APIVersion, "");
}

// The counterpart of the test above: an object handed over as a value, not as a pointer, keeps its
// stale kind, while the text still gets the right one.
TEST_F(CodecTest, EncodeByValueLeavesTheCallersValue) {
  ext::Item item;
  item.Meta.Kind = "Stale";
  auto data = scheme.EncodeToVersion(Any::ref(item), "ext");
  ASSERT_TRUE(data.ok());
  EXPECT_NE(data->find(R"("kind":"Item")"), std::string::npos);
  EXPECT_EQ(item.Meta.Kind, "Stale");
}

TEST_F(CodecTest, EncodeFailures) {
  ext::Port port;
  const std::string unregistered =
      "type ext.Port is not registered and it will be impossible to Decode it, therefore Encode "
      "will refuse to encode it.";
  // The refusal is the same for a pointer and for a value, and the message names the record type
  // without a "*" in both cases.
  EXPECT_EQ(error_text(scheme.EncodeToVersion(ptr_to(port), "ext")), unregistered);
  EXPECT_EQ(error_text(scheme.EncodeToVersion(Any::ref(port), "ext")), unregistered);
  internal::Item item;
  // Here the type is registered and the version is not, so a different error is expected from the
  // one above.
  EXPECT_EQ(error_text(scheme.EncodeToVersion(ptr_to(item), "v9")), "No version 'v9'");
  // A conversion failure passes unchanged and writes nothing.
  Scheme bare;
  // This scheme knows both types but has none of the sample conversion functions. The converter
  // then pairs fields by name, starting from the destination, and ext.Meta's ID has no namesake in
  // internal.Meta.
  bare.AddKnownTypes<internal::Item>("");
  bare.AddKnownTypes<ext::Item>("ext");
  EXPECT_EQ(error_text(bare.EncodeToVersion(ptr_to(item), "ext")),
            "ID not present in src (internal.Meta to ext.Meta)");
}

// ConvertToVersion gives, as a new object, what EncodeToVersion writes, with its errors, and
// only reads the object it is given, in its own version as in another.
TEST_F(CodecTest, ConvertToVersionIsTheObjectEncodingWrites) {
  internal::Item item;
  item.Meta.Name = "web";
  item.Meta.ResourceVersion = "7";
  item.Count = 2;
  ext::Item external;
  external.Meta.ID = "db";
  external.Meta.Kind = "Stale";
  struct Case {
    std::string name;
    Any obj;
    std::string version;
  };
  const Case cases[] = {
      {"another version", ptr_to(item), "ext"},
      {"its own version", ptr_to(external), "ext"},
      {"into the internal version", ptr_to(external), ""},
      {"a record by value", Any::ref(item), "ext"},
  };
  for (const Case& c : cases) {
    const internal::Item item_before = item;
    const ext::Item external_before = external;
    auto converted = scheme.ConvertToVersion(c.obj, c.version);
    ASSERT_TRUE(converted.ok()) << c.name << ": " << converted.error().message;
    EXPECT_EQ(item, item_before) << c.name;
    EXPECT_EQ(external, external_before) << c.name;
    auto record = EnforcePtr(*converted);
    ASSERT_TRUE(record.ok()) << c.name;
    auto written = json::marshal(*record->type(), record->get());
    ASSERT_TRUE(written.ok()) << c.name;
    EXPECT_EQ(*written, *scheme.EncodeToVersion(c.obj, c.version)) << c.name;
  }

  ext::Port port;
  Scheme bare;
  bare.AddKnownTypes<internal::Item>("");
  bare.AddKnownTypes<ext::Item>("ext");
  const std::pair<Any, std::string> failures[] = {
      {ptr_to(port), "ext"}, {ptr_to(item), "v9"}, {Any(), "ext"}};
  for (const auto& [obj, version] : failures) {
    EXPECT_EQ(error_text(scheme.ConvertToVersion(obj, version)),
              error_text(scheme.EncodeToVersion(obj, version)));
  }
  EXPECT_EQ(error_text(bare.ConvertToVersion(ptr_to(item), "ext")),
            "ID not present in src (internal.Meta to ext.Meta)");
}

// A list is converted and written one element at a time; the text is the one the whole
// conversion gives, and an element that cannot be converted fails the encoding with its error.
TEST_F(CodecTest, EncodeListsElementByElement) {
  internal::ItemList list;
  list.Meta.Name = "all";
  list.Items = std::vector<internal::Item>(3);
  for (int i = 0; i < 3; ++i) {
    list.Items->at(i).Meta.Name = "item-" + std::to_string(i);
    list.Items->at(i).Count = i;
  }
  list.Items->at(0).Meta.ResourceVersion = "7";  // each element starts from a zero one
  std::vector<std::string> converted;
  ASSERT_TRUE(scheme
                  .AddConversionFuncs({conversion_func(
                      [&](const internal::Item* in, ext::Item* out, Scope& s) -> VoidResult {
                        if (in->Count < 0) return make_error("count below zero");
                        converted.push_back(in->Meta.Name);
                        ZEFRA_TRY(s.Convert(&in->Meta, &out->Meta, 0));
                        out->Count = in->Count;
                        return {};
                      })})
                  .ok());
  auto data = scheme.EncodeToVersion(ptr_to(list), "ext");
  ASSERT_TRUE(data.ok()) << data.error().message;
  EXPECT_EQ(*data, R"({"kind":"ItemList","id":"all","apiVersion":"ext","items":[)"
                   R"({"id":"item-0","resourceVersion":7,"main":{"number":0},"dir":{"path":""},)"
                   R"("count":0},)"
                   R"({"id":"item-1","main":{"number":0},"dir":{"path":""},"count":1},)"
                   R"({"id":"item-2","main":{"number":0},"dir":{"path":""},"count":2}]})");
  EXPECT_EQ(converted, (std::vector<std::string>{"item-0", "item-1", "item-2"}));
  EXPECT_EQ(list.Items->at(2).Meta.Name, "item-2");  // the caller's object is only read

  list.Items->at(1).Count = -1;
  EXPECT_EQ(error_text(scheme.EncodeToVersion(ptr_to(list), "ext")), "count below zero");
}

// While tracing, a failing encoding shows each step once, as one whole conversion does.
TEST_F(CodecTest, TracedEncodingShowsEachStepOnce) {
  ASSERT_TRUE(scheme
                  .AddConversionFuncs({conversion_func(
                      [](const internal::Item* in, ext::Item*, Scope&) -> VoidResult {
                        if (in->Count < 0) return make_error("count below zero");
                        return {};
                      })})
                  .ok());
  internal::ItemList list;
  list.Items = std::vector<internal::Item>(2);
  // The first element converts and the second fails, so the trace holds steps from before the
  // failure as well as the failing one.
  list.Items->at(1).Count = -1;
  testing::RecordingLogger log;
  scheme.Log(&log);
  EXPECT_EQ(error_text(scheme.EncodeToVersion(ptr_to(list), "ext")), "count below zero");
  // The lines are copied before the log is cleared, because the same logger then records the plain
  // conversion it is compared with. The converter leaves no list for later while its Debug logger
  // is set.
  const std::vector<std::string> encoding = log.lines;
  log.lines.clear();
  ext::ItemList out;
  EXPECT_EQ(error_text(scheme.Convert(ptr_to(list), ptr_to(out))), "count below zero");
  // Two empty logs would also be equal, so the comparison below means something only when lines
  // were recorded.
  EXPECT_FALSE(encoding.empty());
  EXPECT_EQ(encoding, log.lines);
}

TEST_F(CodecTest, DecodeToInternal) {
  struct Case {
    std::string name;
    std::string data;
    std::string want_name;  // the decoded item's name, or the error
  };
  const Case cases[] = {
      {"external JSON", R"({"apiVersion":"ext","kind":"Item","id":"a","resourceVersion":5})", "a"},
      {"external YAML", "apiVersion: ext\nkind: Item\nid: b\n", "b"},
      {"internal, no version", R"({"kind":"Item","name":"c"})", "c"},
      {"unknown version", R"({"apiVersion":"v9","kind":"Item"})", "No version 'v9'"},
      {"no kind", R"({"apiVersion":"ext"})", "No type '' for version 'ext'"},
      {"no bytes", "", "No type '' for version ''"},
      {"unknown kind", R"({"kind":"Port"})", "No type 'Port' for version ''"},
      // Keys are matched as the reader matches them, the elements of lists taken as read.
      {"named before a merge", "apiVersion: ext\nkind: Item\nid: a\n<<: {id: b}\n", "a"},
      {"named by a merge only", "apiVersion: ext\nkind: Item\n<<: {id: b}\n", "b"},
      {"unknown key holding a mapping",
       R"({"kind":"Item","apiVersion":"ext","extra":{"a":1,"id":"wrong"},"id":"web"})", "web"},
      {"unknown key holding a sequence",
       R"({"kind":"Item","apiVersion":"ext","extra":["id","wrong"],"id":"web"})", "web"},
  };
  for (const Case& c : cases) {
    auto obj = scheme.Decode(c.data);
    if (!obj.ok()) {
      EXPECT_EQ(obj.error().message, c.want_name) << c.name;
      continue;
    }
    auto* item = obj->as<Ptr<internal::Item>>();
    ASSERT_NE(item, nullptr) << c.name;
    EXPECT_EQ((*item)->Meta.Name, c.want_name) << c.name;
    EXPECT_EQ((*item)->Meta.Kind, "") << c.name;
    EXPECT_EQ((*item)->Meta.APIVersion, "") << c.name;
  }
  auto obj = scheme.Decode(R"({"apiVersion":"ext","kind":"Item","resourceVersion":5})");
  EXPECT_EQ((*obj->as<Ptr<internal::Item>>())->Meta.ResourceVersion, "5");
}

// A list is converted as it is read: the object is the one the whole conversion gives. When an
// element cannot be converted and the text is wrong further on, the reader's error comes first,
// as the text is read whole before anything is converted.
TEST_F(CodecTest, DecodeConvertsListsAsTheyAreRead) {
  std::vector<std::string> converted;
  ASSERT_TRUE(scheme
                  .AddConversionFuncs({conversion_func(
                      [&](const ext::Item* in, internal::Item* out, Scope& s) -> VoidResult {
                        if (in->Count < 0) return make_error("count below zero");
                        converted.push_back(in->Meta.ID);
                        ZEFRA_TRY(s.Convert(&in->Meta, &out->Meta, 0));
                        out->Count = in->Count;
                        return {};
                      })})
                  .ok());
  struct Case {
    std::string name;
    std::string data;
    std::string want;  // the items' names and counts, or the error
  };
  const Case cases[] = {
      {"JSON",
       R"({"apiVersion":"ext","kind":"ItemList","id":"all","items":[{"id":"a","count":1},)"
       R"({"id":"b","count":2}]})",
       "all: a=1 b=2"},
      {"YAML", "apiVersion: ext\nkind: ItemList\nitems:\n- id: a\n  count: 1\n", ": a=1"},
      {"a later sequence replaces the first",
       R"({"apiVersion":"ext","kind":"ItemList","items":[{"id":"a"}],"items":[{"id":"b"}]})",
       ": b=0"},
      {"null after a sequence",
       R"({"apiVersion":"ext","kind":"ItemList","items":[{"id":"a"}],"items":null})", ": null"},
      {"empty", R"({"apiVersion":"ext","kind":"ItemList","items":[]})", ":"},
      {"no items", R"({"apiVersion":"ext","kind":"ItemList"})", ": null"},
      {"an element that cannot be converted",
       R"({"apiVersion":"ext","kind":"ItemList","items":[{"id":"a"},{"count":-1}]})",
       "count below zero"},
      {"and a text wrong further on",
       R"({"apiVersion":"ext","kind":"ItemList","items":[{"count":-1}],"resourceVersion":"x"})",
       "yaml: line 1, column 80, at resourceVersion: cannot unmarshal !!str `x` into uint64"},
  };
  for (const Case& c : cases) {
    converted.clear();
    auto obj = scheme.Decode(c.data);
    if (!obj.ok()) {
      EXPECT_EQ(obj.error().message, c.want) << c.name;
      continue;
    }
    if (c.name == "JSON") {
      EXPECT_EQ(converted, (std::vector<std::string>{"a", "b"}));
    }
    auto* list = obj->as<Ptr<internal::ItemList>>();
    ASSERT_NE(list, nullptr) << c.name;
    std::string got = (*list)->Meta.Name + ":";
    if (!(*list)->Items) got += " null";
    for (const internal::Item& item : (*list)->Items.value_or(std::vector<internal::Item>{})) {
      got += " " + item.Meta.Name + "=" + std::to_string(item.Count);
    }
    EXPECT_EQ(got, c.want) << c.name;
  }

  // Each element is converted as soon as it is read: those before a fault in the text have met
  // their conversion by the time reading stops.
  converted.clear();
  EXPECT_EQ(error_text(scheme.Decode(R"({"apiVersion":"ext","kind":"ItemList","items":[)"
                                     R"({"id":"a"},{"id":"b"},{"id":"c","count":"x"}]})")),
            "yaml: line 1, column 88, at items[2].count: cannot unmarshal !!str `x` into int");
  EXPECT_EQ(converted, (std::vector<std::string>{"a", "b"}));

  // The elements after one that cannot be converted are read, and no longer converted, as the
  // whole conversion stops at that element.
  converted.clear();
  EXPECT_EQ(error_text(scheme.Decode(R"({"apiVersion":"ext","kind":"ItemList","items":[)"
                                     R"({"id":"a"},{"count":-1},{"id":"c"}]})")),
            "count below zero");
  EXPECT_EQ(converted, (std::vector<std::string>{"a"}));
}

// A record with two walked lists around a field converted on its own, and conversion functions
// that fail on negative values: reading, converting and writing are interleaved, yet the error
// reported is the one the three steps taken one after the other give, converting in walk order.
class StepOrderTest : public CodecTest {
 protected:
  StepOrderTest() {
    scheme.AddKnownTypes<internal::Gauge>("");
    scheme.AddKnownTypes<ext::Gauge>("ext");
    auto port = [](const auto* in, auto* out, Scope&) -> VoidResult {
      if (in->Number < 0) return make_error("port " + std::to_string(in->Number));
      out->Name = in->Name;
      out->Number = in->Number;
      out->Protocol = decltype(out->Protocol)(in->Protocol);
      return {};
    };
    auto reading = [](const auto* in, auto* out, Scope&) -> VoidResult {
      if (in->Value < 0) return make_error("reading below zero");
      out->Value = in->Value;
      return {};
    };
    EXPECT_TRUE(scheme
                    .AddConversionFuncs({
                        conversion_func([=](const internal::Port* in, ext::Port* out, Scope& s) {
                          return port(in, out, s);
                        }),
                        conversion_func([=](const ext::Port* in, internal::Port* out, Scope& s) {
                          return port(in, out, s);
                        }),
                        conversion_func([=](const internal::Reading* in, ext::Reading* out,
                                            Scope& s) { return reading(in, out, s); }),
                        conversion_func([=](const ext::Reading* in, internal::Reading* out,
                                            Scope& s) { return reading(in, out, s); }),
                    })
                    .ok());
  }
  // Version and kind cannot be written into objects: the envelope step fails.
  void break_envelope() {
    scheme.MetaFactory =
        std::make_shared<SimpleMetaFactory>("APIVersion", "Nope", std::vector<std::string>{});
  }
  static constexpr std::string_view kEnvelopeError = "couldn't find Nope field in ";
};

TEST_F(StepOrderTest, Encoding) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string name;
    std::vector<int> before;  // port numbers
    double level;
    std::vector<int> after;
    bool broken_envelope;
    std::string want;  // the text, or the error (the envelope's: its start)
  };
  const Case cases[] = {
      {"no fault",
       {1, 2},
       0.5,
       {3},
       false,
       R"({"kind":"Gauge","apiVersion":"ext","before":[{"number":1},{"number":2}],)"
       R"("level":{"value":0.5},"after":[{"number":3}]})"},
      {"an element", {1, -2, -3}, 0, {}, false, "port -2"},
      {"the field after a failing list", {1, -2}, -1, {}, false, "port -2"},
      {"the field before a failing list", {1}, -1, {-3}, false, "reading below zero"},
      {"two failing lists", {-2}, 0, {-3}, false, "port -2"},
      {"writing, then a failing list", {1}, nan, {-3}, false, "port -3"},
      {"a failing list, then writing", {-2}, nan, {}, false, "port -2"},
      {"writing alone", {1}, nan, {3}, false, "json: unsupported value: NaN"},
      {"the envelope, and a failing list", {1}, 0, {4, -3}, true, "port -3"},
      {"the envelope alone", {1}, 0, {3}, true, std::string(kEnvelopeError)},
  };
  for (const Case& c : cases) {
    internal::Gauge gauge;
    auto ports = [](const std::vector<int>& numbers) {
      std::vector<internal::Port> out;
      for (int n : numbers) out.push_back({"", n, ""});
      return out;
    };
    gauge.Before = ports(c.before);
    gauge.Level.Value = c.level;
    gauge.After = ports(c.after);
    if (c.broken_envelope) break_envelope();
    auto data = scheme.EncodeToVersion(ptr_to(gauge), "ext");
    if (c.broken_envelope)
      scheme.MetaFactory = std::make_shared<SimpleMetaFactory>(DefaultMetaFactory());
    const std::string got = data.ok() ? *data : data.error().message;
    if (c.want == kEnvelopeError) {
      EXPECT_TRUE(got.starts_with(c.want)) << c.name << ": " << got;
    } else {
      EXPECT_EQ(got, c.want) << c.name;
    }
  }
}

TEST_F(StepOrderTest, Decoding) {
  struct Case {
    std::string name;
    std::string members;  // after "apiVersion" and "kind"
    bool broken_envelope;
    std::string want;  // the ports' numbers and the level, or the error (the envelope's: its start)
  };
  const Case cases[] = {
      {"no fault", R"("before":[{"number":1}],"level":{"value":2},"after":[{"number":3}])", false,
       "1 / 2 / 3"},
      {"an element", R"("before":[{"number":1},{"number":-2},{"number":-3}])", false, "port -2"},
      {"the field after a failing list", R"("before":[{"number":-2}],"level":{"value":-1})", false,
       "port -2"},
      {"the field before a failing list", R"("level":{"value":-1},"after":[{"number":-3}])", false,
       "reading below zero"},
      {"walk order, not the text's", R"("after":[{"number":-3}],"before":[{"number":-2}])", false,
       "port -2"},
      {"the field first in the text", R"("after":[{"number":-3}],"level":{"value":-1})", false,
       "reading below zero"},
      {"a failing list read again", R"("before":[{"number":-2}],"before":[{"number":5}])", false,
       "5 / 0 /"},
      {"a failing list, then null", R"("before":[{"number":-2}],"before":null)", false, "/ 0 /"},
      {"null, then a failing list", R"("before":null,"before":[{"number":-2}])", false, "port -2"},
      {"reading after a failing list", R"("before":[{"number":-2}],"level":{"value":"x"})", false,
       "yaml: line 1, column 78, at level.value: cannot unmarshal !!str `x` into float64"},
      {"the envelope, and a failing list", R"("before":[{"number":-2}])", true,
       std::string(kEnvelopeError)},
  };
  for (const Case& c : cases) {
    if (c.broken_envelope) break_envelope();
    auto obj = scheme.Decode(R"({"apiVersion":"ext","kind":"Gauge",)" + c.members + "}");
    if (c.broken_envelope)
      scheme.MetaFactory = std::make_shared<SimpleMetaFactory>(DefaultMetaFactory());
    std::string got;
    if (!obj.ok()) {
      got = obj.error().message;
    } else {
      const internal::Gauge& gauge = **obj->as<Ptr<internal::Gauge>>();
      auto numbers = [](const reflect::List<internal::Port>& ports) {
        std::string out;
        for (const internal::Port& p : ports.value_or(std::vector<internal::Port>{})) {
          out += std::to_string(p.Number) + " ";
        }
        return out;
      };
      std::ostringstream level;
      level << gauge.Level.Value;
      got = numbers(gauge.Before) + "/ " + level.str() + " / " + numbers(gauge.After);
      while (got.ends_with(' ')) got.pop_back();
    }
    if (c.want == kEnvelopeError) {
      EXPECT_TRUE(got.starts_with(c.want)) << c.name << ": " << got;
    } else {
      EXPECT_EQ(got, c.want) << c.name;
    }
  }
}

// How `work` went in a child process, measured from a high-water mark reset just before it.
enum class Growth { Within, Beyond, Failed, Unmeasured };
Growth growth_of(std::size_t limit, const std::function<bool()>& work) {
  const pid_t child = fork();
  if (child < 0) return Growth::Unmeasured;
  if (child == 0) {
    // Without huge pages, whose use depends on what else the machine is doing, what is counted
    // is what is touched.
    if (prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) _exit(static_cast<int>(Growth::Unmeasured));
    {
      std::ofstream clear("/proc/self/clear_refs");
      clear << "5";
      clear.flush();
      if (!clear) _exit(static_cast<int>(Growth::Unmeasured));
    }
    const std::size_t before = memory::status_bytes("VmRSS");
    if (!work()) _exit(static_cast<int>(Growth::Failed));
    const std::size_t grown = memory::status_bytes("VmHWM") - before;
    _exit(static_cast<int>(grown < limit ? Growth::Within : Growth::Beyond));
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return Growth::Failed;
  return static_cast<Growth>(WEXITSTATUS(status));
}

// A long list is converted as it is written, so that its elements never all exist in both
// versions, and the text is gathered from its blocks as each part of them is given back:
// encoding a list into another version takes about the text's own memory, where converting it
// whole and then writing it would take one more copy of its elements, and gathering the text
// while holding its blocks whole up to half the text again.
TEST_F(CodecTest, EncodingALongListHoldsItsElementsOnce) {
  if (memory::kAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer keeps freed memory aside, so the measurement means nothing";
  }
  constexpr std::size_t kItems = 2000;
  internal::ItemList list;
  list.Items.emplace(kItems);
  for (std::size_t i = 0; i < kItems; ++i) {
    list.Items->at(i).Meta.Name = std::to_string(i) + std::string(16 * 1024, 'x');
  }
  const std::size_t names = kItems * 16 * 1024;
  const Growth growth =
      growth_of(names * 5 / 4, [&] { return scheme.EncodeToVersion(ptr_to(list), "ext").ok(); });
  if (growth == Growth::Unmeasured) GTEST_SKIP() << "no /proc/self/clear_refs";
  EXPECT_EQ(growth, Growth::Within);
}

// A list read into an embedded record and also promoted from it is read twice by the walk: both
// places get its elements, decoding as encoding, as the whole conversion gives them.
TEST_F(CodecTest, ListsTheWalkReadsTwiceReachBothPlaces) {
  scheme.AddKnownTypes<internal::Bundle>("");
  scheme.AddKnownTypes<ext::Bundle>("ext");
  auto obj = scheme.Decode(R"({"apiVersion":"ext","kind":"Bundle","id":"b",)"
                           R"("items":[{"id":"x","count":1},{"id":"y"}]})");
  ASSERT_TRUE(obj.ok()) << obj.error().message;
  const internal::Bundle& bundle = **obj->as<Ptr<internal::Bundle>>();
  std::vector<internal::Item> want(2);
  want[0].Meta.Name = "x";
  want[0].Count = 1;
  want[1].Meta.Name = "y";
  EXPECT_EQ(bundle.Meta.Name, "b");
  EXPECT_EQ(bundle.Items, want);
  EXPECT_EQ(bundle.Group.Items, want);

  ext::Bundle external;
  external.Meta.ID = "b";
  external.Group.Items = std::vector<ext::Item>(2);
  external.Group.Items->at(0).Meta.ID = "x";
  internal::Bundle converted;
  ASSERT_TRUE(scheme.Convert(ptr_to(external), ptr_to(converted)).ok());
  EXPECT_EQ(converted.Items->size(), 2u);
  EXPECT_EQ(converted.Group.Items, converted.Items);
  auto data = scheme.EncodeToVersion(ptr_to(converted), "ext");
  ASSERT_TRUE(data.ok()) << data.error().message;
  EXPECT_EQ(*data, R"({"kind":"Bundle","id":"b","apiVersion":"ext","items":[)"
                   R"({"id":"x","main":{"number":0},"dir":{"path":""},"count":0},)"
                   R"({"main":{"number":0},"dir":{"path":""},"count":0}]})");
}

// A decoded list takes no more room than the elements the text holds, however it grew on the way.
TEST_F(CodecTest, DecodedListsHoldNoMoreRoomThanTheirElements) {
  for (const std::size_t n : {1u, 100u, 1000u, 70000u}) {
    std::string data = R"({"apiVersion":"ext","kind":"ItemList","items":[)";
    for (std::size_t i = 0; i < n; ++i) data += i == 0 ? "{}" : ",{}";
    data += "]}";
    auto obj = scheme.Decode(data);
    ASSERT_TRUE(obj.ok()) << n << ": " << obj.error().message;
    const internal::ItemList& list = **obj->as<Ptr<internal::ItemList>>();
    ASSERT_TRUE(list.Items) << n;
    EXPECT_EQ(list.Items->size(), n);
    EXPECT_EQ(list.Items->capacity(), n);
  }
}

// A long list grows as its elements are read, yet decoding it never holds much more than the
// list's own final room: the room it grows from is small enough that both together fit in it.
// Lengths across the steps of that growth, each list of megabytes, beside which the few hundred
// kilobytes the process itself stirs up do not count.
TEST_F(CodecTest, DecodingALongListPeaksAtItsOwnRoom) {
  if (memory::kAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer keeps freed memory aside, so the measurement means nothing";
  }
  for (const std::size_t n : {12000u, 16000u, 20000u, 40000u, 100000u, 130000u}) {
    std::string data = R"({"apiVersion":"ext","kind":"ItemList","items":[)";
    for (std::size_t i = 0; i < n; ++i) data += i == 0 ? "{}" : ",{}";
    data += "]}";
    const std::size_t room = n * sizeof(internal::Item);
    const Growth growth =
        growth_of(room * 3 / 2 + (2 << 20), [&] { return scheme.Decode(data).ok(); });
    if (growth == Growth::Unmeasured) GTEST_SKIP() << "no /proc/self/clear_refs";
    EXPECT_EQ(growth, Growth::Within) << n;
  }
}

TEST_F(CodecTest, DecodeWithInternalVersionSet) {
  // With ext as the internal version, a missing version is no longer a valid way to name it and is
  // refused with the data quoted. Versioned ext data then decodes to an ext::Item, with no
  // conversion to the internal types.
  scheme.InternalVersion = "ext";
  EXPECT_EQ(error_text(scheme.Decode(R"({"kind":"Item"})")),
            R"(version not set in '{"kind":"Item"}')");
  auto obj = scheme.Decode(R"({"apiVersion":"ext","kind":"Item","id":"x"})");
  ASSERT_TRUE(obj.ok());
  EXPECT_EQ((*obj->as<Ptr<ext::Item>>())->Meta.ID, "x");
}

TEST_F(CodecTest, DecodeReaderErrorsPass) {
  // A search bounded to position 0 tests for a prefix. The rest of the message belongs to the
  // reader and is left unchecked.
  EXPECT_EQ(error_text(scheme.Decode("{")).rfind("couldn't get version/kind: ", 0), 0u);
  // The version and kind can be read here; the failure comes from the count, which is not a
  // number.
  EXPECT_FALSE(scheme.Decode(R"({"kind":"Item","count":"many"})").ok());
}

TEST_F(CodecTest, DecodeInto) {
  // A kind registered under a second name keeps its first name: data must carry that one.
  scheme.AddKnownTypeWithName("", "Alias", ptr_of(std::make_shared<internal::Item>()));
  // The alias is registered in both versions, so the refusals below come from the name and not
  // from an unknown kind in one of them.
  scheme.AddKnownTypeWithName("ext", "Alias", ptr_of(std::make_shared<ext::Item>()));
  struct Case {
    std::string name;
    std::string data;
    std::string want;  // the filled item's "name/count", or the error
  };
  // A missing kind is taken from the object, which is why the unknown version is reported together
  // with 'Item'. A kind that is present must match the object's first name, so 'Alias' is refused
  // in both versions although it is registered for the same type. Empty input is an error here,
  // unlike "{}"-like data without a kind.
  const Case cases[] = {
      {"same version", R"({"kind":"Item","name":"a","count":1})", "a/1"},
      {"no kind", R"({"name":"b"})", "b/0"},
      {"other version", R"({"apiVersion":"ext","kind":"Item","id":"c","count":3})", "c/3"},
      {"other kind", R"({"kind":"ItemList"})", "data of kind 'ItemList', obj of type 'Item'"},
      {"second name", R"({"kind":"Alias","name":"d"})", "data of kind 'Alias', obj of type 'Item'"},
      {"second name, other version", R"({"apiVersion":"ext","kind":"Alias"})",
       "data of kind 'Alias', obj of type 'Item'"},
      {"unknown version", R"({"apiVersion":"v9"})",
       "Unable to create new object of type ('v9', 'Item')"},
      {"empty", "", "empty input"},
      {"unreadable", "{", ""},
  };
  for (const Case& c : cases) {
    // A new item per case keeps fields filled by one case out of the next. The stale kind shows
    // that a successful decode empties it even when the data gives no kind.
    internal::Item item;
    item.Meta.Kind = "Stale";
    VoidResult s = scheme.DecodeInto(c.data, ptr_to(item));
    if (!s.ok()) {
      // An empty expectation marks the unreadable case, where just the prefix is compared because
      // the remainder is the reader's own text.
      if (c.want.empty()) {
        EXPECT_EQ(s.error().message.rfind("couldn't get version/kind: ", 0), 0u) << c.name;
      } else {
        EXPECT_EQ(s.error().message, c.want) << c.name;
      }
      continue;
    }
    EXPECT_EQ(item.Meta.Name + "/" + std::to_string(item.Count), c.want) << c.name;
    EXPECT_EQ(item.Meta.Kind, "") << c.name;
    EXPECT_EQ(item.Meta.APIVersion, "") << c.name;
  }
  ext::Port port;
  // The data is valid, so the failure comes from the object's type, which has no registered name
  // to compare a kind with.
  EXPECT_EQ(error_text(scheme.DecodeInto("{}", ptr_to(port))), "Unregistered type: ext.Port");
}

TEST_F(CodecTest, RoundTrip) {
  internal::ItemList list;
  list.Meta.Name = "list";
  list.Items = std::vector<internal::Item>(2);
  (*list.Items)[0].Meta.Name = "a";
  (*list.Items)[1].Ports = std::vector<internal::Port>{{"p", 80, "TCP"}};
  auto data = scheme.EncodeToVersion(ptr_to(list), "ext");
  ASSERT_TRUE(data.ok());
  auto back = scheme.Decode(*data);
  ASSERT_TRUE(back.ok()) << back.error().message;
  // The comparison covers the whole list: the first item's null Ports, the second item's single
  // port, and the empty kind and version, which decoding has to clear again for the two to be
  // equal.
  EXPECT_EQ(**back->as<Ptr<internal::ItemList>>(), list);
}

TEST(MetaFactory, UpdateVersionAndKind) {
  ext::Item item;
  ext::Note note;
  ext::Port port;
  reflect::Map<std::string, std::string> labels = std::map<std::string, std::string>{};
  struct Case {
    std::string name;
    std::vector<std::string> base;
    Any obj;
    std::string want;
  };
  // With no base fields the names are looked up on the record itself, which also reaches those
  // promoted from Meta; with "Meta" they are looked up through that field. Note has no Meta, so
  // the lookup falls back to its own Kind. The failing rows pass a record without Kind, a pointer
  // to a map, and a note held by value instead of through a pointer.
  const Case cases[] = {
      {"promoted fields", {}, ptr_to(item), "<ok>"},
      {"through a base field", {"Meta"}, ptr_to(item), "<ok>"},
      {"missing base field is skipped", {"Meta"}, ptr_to(note), "<ok>"},
      {"no kind field",
       {"Meta"},
       ptr_to(port),
       R"(couldn't find Kind field in ext.Port{Name:"", Number:0, Protocol:ext.Protocol("")})"},
      {"not a record", {}, ptr_to(labels), "expected struct, but got map:  (map[string]string{})"},
      {"not a pointer", {}, Any::of(note), "expected pointer, but got Note"},
  };
  for (const Case& c : cases) {
    // error_text gives "<ok>" for a success, so good and bad outcomes fit in one column.
    EXPECT_EQ(error_text(UpdateVersionAndKind(c.base, "APIVersion", "v", "Kind", "K", c.obj)),
              c.want)
        << c.name;
  }
  // The rows hold pointers to these objects, so the updates are visible here. Both item rows write
  // the same values, and these checks do not tell which of them did.
  EXPECT_EQ(item.Meta.Kind, "K");
  EXPECT_EQ(item.Meta.APIVersion, "v");
  EXPECT_EQ(note.Kind, "K");
}

TEST(MetaFactory, Interpret) {
  SimpleMetaFactory f = DefaultMetaFactory();
  EXPECT_EQ(f.VersionField, "APIVersion");
  EXPECT_EQ(f.KindField, "Kind");
  EXPECT_TRUE(f.BaseFields.empty());
  struct Case {
    std::string data;
    VersionKind want;
  };
  // Other keys, such as id or a nested sequence, are ignored. A missing version or kind is left
  // empty without an error, and so is empty input; rejecting such data is left to the caller.
  const Case cases[] = {
      {R"({"apiVersion":"v1beta1","kind":"Pod","id":"x"})", {"v1beta1", "Pod"}},
      {"kind: Pod\nother: [1, 2]\n", {"", "Pod"}},
      {"", {"", ""}},
      {"{}", {"", ""}},
  };
  for (const Case& c : cases) {
    auto got = f.Interpret(c.data);
    ASSERT_TRUE(got.ok()) << c.data << ": " << got.error().message;
    EXPECT_EQ(*got, c.want) << c.data;
  }
  // A sequence at the top level has no fields to read the version and kind from, so it fails where
  // an empty record does not.
  EXPECT_EQ(error_text(f.Interpret("[1, 2]")).rfind("couldn't get version/kind: ", 0), 0u);
}

}  // namespace
}  // namespace zefra::conversion
