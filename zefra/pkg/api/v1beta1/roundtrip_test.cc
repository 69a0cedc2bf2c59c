// SPDX-License-Identifier: Apache-2.0
// Every kind survives internal -> v1beta1 -> internal, in memory and through the v1beta1 codec.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>

#include "zefra/base/json/json.h"
#include "zefra/base/memory/testing.h"
#include "zefra/base/reflect/values.h"
#include "zefra/pkg/api/internal/kinds.h"
#include "zefra/pkg/api/register.h"
#include "zefra/pkg/api/testing/populate.h"
#include "zefra/pkg/api/v1beta1/register.h"
#include "zefra/pkg/api/v1beta1/testing_objects.h"
#include "zefra/pkg/api/v1beta1/types.h"
#include "zefra/pkg/runtime/print.h"

namespace zefra::api::v1beta1 {
namespace {

using runtime::Object;
namespace t = api::testing;
using t::own;

// Sends one filled object of each kind from internal to v1beta1 and back, first by conversion and
// then as encoded bytes, and checks that nothing is lost. The objects are held as type-erased
// Objects, so one loop serves all kinds; the small helpers reach the record behind an Object,
// compare two of them and print them for failure messages. The later tests decode container start
// times in several spellings, check the errors for unusable ones, and copy an external object. The
// tests rely on the fixture having registered both versions.
const void* record_of(const Object& obj) { return obj.any().type()->ops.deref(obj.any().get()); }

// The type check must come first: deep_equal reads both records through the description of the
// first, which is only valid when both have the same type.
bool same(const Object& a, const Object& b) {
  return a.type() == b.type() && reflect::deep_equal(*a.type(), record_of(a), record_of(b));
}

std::string show(const Object& obj) { return reflect::go_syntax(*obj.type(), record_of(obj)); }

// Objects written by hand, for the kinds that have them: values a reader of the test recognises.
std::map<std::string, Object> written_kinds() {
  api::ReplicationControllerList rcs;
  rcs.TypeMeta = t::meta("rcs", 0);
  rcs.Items = std::vector<api::ReplicationController>{t::replication_controller(1),
                                                      t::replication_controller(2)};
  api::ServiceList services;
  services.TypeMeta = t::meta("services", 0);
  services.Items = std::vector<api::Service>{t::service(1), t::service(2)};
  api::MinionList minions;
  minions.TypeMeta = t::meta("minions", 0);
  minions.Items = std::vector<api::Minion>{t::minion(1), t::minion(2)};
  api::ServerOp op;
  op.TypeMeta = t::meta("op", 1);
  api::ServerOpList ops;
  ops.TypeMeta = t::meta("ops", 0);
  ops.Items = std::vector<api::ServerOp>{op, op};
  api::EndpointsList endpoints;
  endpoints.TypeMeta = t::meta("endpoints", 0);
  endpoints.Items = std::vector<api::Endpoints>{t::endpoints(1), t::endpoints(2)};
  api::Binding binding;
  binding.TypeMeta = t::meta("binding", 1);
  binding.PodID = "pod-1";
  binding.Host = "host-1";
  api::EventList events;
  events.TypeMeta = t::meta("events", 0);
  events.Items = std::vector<api::Event>{t::event(1), t::event(2)};
  api::ContainerManifestList manifests;
  manifests.TypeMeta = t::meta("manifests", 0);
  manifests.Items = std::vector<api::ContainerManifest>{t::manifest(1), t::manifest(2)};
  api::BoundPods bound;
  bound.TypeMeta = t::meta("bound", 0);
  bound.Host = "host-9";
  bound.Items = std::vector<api::BoundPod>{t::bound_pod(1), t::bound_pod(2)};

  return {
      {"PodList", own(t::pod_list(2))},
      {"Pod", own(t::pod(1))},
      {"ReplicationControllerList", own(rcs)},
      {"ReplicationController", own(t::replication_controller(1))},
      {"ServiceList", own(services)},
      {"Service", own(t::service(1))},
      {"MinionList", own(minions)},
      {"Minion", own(t::minion(1))},
      {"Status", own(t::status(1))},
      {"ServerOpList", own(ops)},
      {"ServerOp", own(op)},
      {"Endpoints", own(t::endpoints(1))},
      {"EndpointsList", own(endpoints)},
      {"Binding", own(binding)},
      {"Event", own(t::event(1))},
      {"EventList", own(events)},
      {"ContainerManifest", own(t::manifest(1))},
      {"ContainerManifestList", own(manifests)},
      {"BoundPod", own(t::bound_pod(1))},
      {"BoundPods", own(bound)},
  };
}

// Every internal kind, each with every field at every depth set, and the objects written by hand.
std::vector<std::pair<std::string, Object>> populated_kinds() {
  std::vector<std::pair<std::string, Object>> out;
  std::map<std::string, Object> written = written_kinds();
  api::Kinds::each([&]<class Kind> {
    const std::string kind(reflect::type_of<Kind>().name);
    out.emplace_back(kind, own(t::populated<Kind>({.convertible = true})));
    if (auto it = written.find(kind); it != written.end()) out.emplace_back(kind, it->second);
  });
  return out;
}

// Both versions must be registered before a test converts, encodes or creates objects by name.
class RoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override { Register(); }
};

TEST_F(RoundTripTest, EveryKindConvertsThereAndBack) {
  for (const auto& [kind, internal] : populated_kinds()) {
    EXPECT_EQ(api::Scheme().ObjectVersionAndKind(internal)->kind, kind);
    // A zero object would come back whatever the conversions dropped.
    auto zero = api::Scheme().New("", kind);
    ASSERT_TRUE(zero.ok()) << kind;
    EXPECT_FALSE(same(internal, *zero)) << kind << " holds no values";
    auto external = api::Scheme().New("v1beta1", kind);
    ASSERT_TRUE(external.ok()) << kind;
    auto there = api::Scheme().Convert(internal, *external);
    ASSERT_TRUE(there.ok()) << kind << ": " << there.error().message;
    auto back = api::Scheme().New("", kind);
    ASSERT_TRUE(back.ok()) << kind;
    auto again = api::Scheme().Convert(*external, *back);
    ASSERT_TRUE(again.ok()) << kind << ": " << again.error().message;
    EXPECT_TRUE(same(internal, *back))
        << kind << "\nwant " << show(internal) << "\ngot  " << show(*back);
  }
}

TEST_F(RoundTripTest, EveryKindEncodesAndDecodes) {
  for (const auto& [kind, internal] : populated_kinds()) {
    auto data = Codec().Encode(internal);
    // The manifest does convert in memory, as the test above shows; it is only the encoding that
    // has to fail, so the decode and copy steps are skipped for it.
    if (kind == "ContainerManifest") {
      // No TypeMeta and no Kind field: the kind cannot be written.
      ASSERT_FALSE(data.ok());
      // Only the start of the message is compared, because the text goes on with the record's
      // contents.
      EXPECT_EQ(
          data.error().message.rfind("couldn't find Kind field in v1beta1.ContainerManifest{", 0),
          0u)
          << data.error().message;
      continue;
    }
    ASSERT_TRUE(data.ok()) << kind << ": " << data.error().message;
    EXPECT_NE(data->find(R"("apiVersion":"v1beta1")"), std::string::npos) << kind;
    // The adjacent raw strings join around the name, so for Pod this looks for "kind":"Pod" with
    // its quotes; a nested object with the same kind would match as well.
    EXPECT_NE(data->find(R"("kind":")" + kind + R"(")"), std::string::npos) << kind;
    auto decoded = Codec().Decode(*data);
    ASSERT_TRUE(decoded.ok()) << kind << ": " << decoded.error().message;
    // Equality with the original, which was never given the v1beta1 version, requires the decoder
    // to convert back to the internal record.
    EXPECT_TRUE(same(internal, *decoded)) << kind << "\n" << *data << "\ngot " << show(*decoded);
    // A copy is a new internal object with the same content.
    auto copy = api::Scheme().Copy(internal);
    ASSERT_TRUE(copy.ok()) << kind;
    EXPECT_TRUE(same(internal, *copy)) << kind;
  }
}

// Container states hold plain time values, which the writer gives as RFC 3339 text with a
// fraction and an offset; decoding takes that text back from JSON and from YAML, quoted or plain.
TEST_F(RoundTripTest, ContainerStateTimesReadBackFromTheirText) {
  const std::string running = R"("running":{"startedAt":)";
  // The head leaves five objects open, which the five braces of the tail close; the one opened by
  // "running" is closed where the row's text is inserted.
  const std::string json_head =
      R"({"kind":"Pod","apiVersion":"v1beta1","id":"p","currentState":{"info":{"a":{"state":{)";
  const std::string json_tail = "}}}}}";
  // The text ends right after "startedAt: ", so each row only has to append its value and a
  // newline.
  const std::string yaml_head =
      "kind: Pod\napiVersion: v1beta1\nid: p\ncurrentState:\n  info:\n    a:\n      state:\n"
      "        running:\n          startedAt: ";
  struct Row {
    std::string text;
    std::string instant;  // as written back, UTC or the offset read
  };
  // The written form keeps the fraction and the offset as read: 07:30:01-05:30 is not turned into
  // 13:00:01Z. The last row is the zero time, which must also read back as ordinary text.
  const Row rows[] = {
      {"2014-10-01T12:00:01Z", "2014-10-01T12:00:01Z"},
      {"2014-10-01T12:00:01.5Z", "2014-10-01T12:00:01.5Z"},
      {"2014-10-01T12:00:01.123456789+02:00", "2014-10-01T12:00:01.123456789+02:00"},
      {"2014-10-01T07:30:01-05:30", "2014-10-01T07:30:01-05:30"},
      {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z"},
  };
  for (const Row& row : rows) {
    // The same time is given as a JSON string, as a plain YAML scalar and as a quoted one; the
    // plain form must not be taken for something other than a time.
    const std::string inputs[] = {
        json_head + running + "\"" + row.text + "\"}" + json_tail,
        yaml_head + row.text + "\n",
        yaml_head + "'" + row.text + "'\n",
    };
    for (const std::string& input : inputs) {
      auto decoded = Codec().Decode(input);
      ASSERT_TRUE(decoded.ok()) << input << "\n" << decoded.error().message;
      const api::Pod* pod = decoded->as<api::Pod>();
      ASSERT_NE(pod, nullptr);
      // at() throws if the entry "a" was not decoded, which fails the test at this point.
      const auto& started = pod->CurrentState.Info->at("a").State.Running->StartedAt;
      EXPECT_EQ(started.format_rfc3339_nano(), row.instant) << input;
    }
  }
}

// Any other text, or a scalar that is not text, fails as it always did.
TEST_F(RoundTripTest, ContainerStateTimesRefuseOtherTexts) {
  // Each value stands at the same place: line 1, column 99.
  const std::string where =
      "yaml: line 1, column 99, at currentState.info[a].state.running.startedAt: ";
  const std::pair<std::string, std::string> rows[] = {
      {R"("2014-10-01")", "cannot unmarshal !!str `2014-10-01` into time.Time"},
      {R"("2014-10-01 12:00:01Z")", "cannot unmarshal !!str `2014-10-01 12:00:01Z` into time.Time"},
      {R"("2014-10-01T12:00:01")", "cannot unmarshal !!str `2014-10-01T12:00:01` into time.Time"},
      {R"("yesterday")", "cannot unmarshal !!str `yesterday` into time.Time"},
      {R"("")", "cannot unmarshal !!str `` into time.Time"},
      {"1412164801", "cannot unmarshal !!int `1412164801` into time.Time"},
      {"true", "cannot unmarshal !!bool `true` into time.Time"},
      {"[]", "cannot unmarshal !!seq into time.Time"},
  };
  for (const auto& [value, message] : rows) {
    const std::string input =
        R"({"kind":"Pod","apiVersion":"v1beta1","currentState":{"info":{"a":{"state":{)"
        R"("running":{"startedAt":)" +
        value + "}}}}}}";
    auto decoded = Codec().Decode(input);
    ASSERT_FALSE(decoded.ok()) << input;
    EXPECT_EQ(decoded.error().message, where + message) << input;
  }
}

// Whatever the scheme writes it reads back, to an object that is written as the same bytes:
// keys of any length, long after the writer's escapes too, in labels and annotations of a Pod
// alone and inside a list.
TEST_F(RoundTripTest, WhatIsWrittenReadsBackToTheSameBytes) {
  std::string escapes;  // written as 1,200 characters of \u003c
  escapes.assign(200, '<');
  const std::string texts[] = {
      escapes,
      std::string(1021, 'k'),  // the ":" 1,025 characters after the key's start
      std::string(100 * 1024, 'k'),
      std::string(600, 'k') + "\xc3\xa9&>" + std::string(600, 'j'),
      "short",
      // Characters the writer writes as they are, which libyaml refuses or takes as line breaks.
      "del\x7f c1\xc2\x80\xc2\x9f nel\xc2\x85 bom\xef\xbb\xbf nonchars\xef\xbf\xbe\xef\xbf\xbf",
      std::string(1100, 'k') + "\xef\xbb\xbf\xc2\x85",
  };
  for (const std::string& text : texts) {
    api::Pod pod = t::pod(1);
    pod.Labels = std::map<std::string, std::string>{{text, "v"}, {"a", text}};
    pod.TypeMeta.Annotations = std::map<std::string, std::string>{{text + "2", text}};
    api::PodList list = t::pod_list(2);
    list.Items->push_back(pod);
    for (const Object& object : {own(pod), own(list)}) {
      auto first = Codec().Encode(object);
      ASSERT_TRUE(first.ok()) << first.error().message;
      auto decoded = Codec().Decode(*first);
      ASSERT_TRUE(decoded.ok()) << text.size() << " characters: " << decoded.error().message;
      EXPECT_TRUE(same(object, *decoded)) << text.size() << " characters";
      auto second = Codec().Encode(*decoded);
      ASSERT_TRUE(second.ok()) << second.error().message;
      EXPECT_TRUE(*second == *first) << text.size() << " characters";
    }
  }
}

// EncodeToVersion converts and writes a list one element at a time; its text is the one that
// converting the whole object, setting its envelope and writing it gives, whatever the list
// holds: elements that differ, no elements, or no list at all.
TEST_F(RoundTripTest, EncodingWritesWhatTheConvertedObjectWrites) {
  api::PodList two_pods;
  two_pods.Items.emplace(2);
  two_pods.Items->at(0).TypeMeta.Name = "a";
  two_pods.Items->at(0).TypeMeta.ResourceVersion = "7";
  two_pods.Items->at(0).Labels = std::map<std::string, std::string>{{"app", "a"}};
  two_pods.Items->at(1).TypeMeta.Name = "b";
  api::PodList no_pods;
  no_pods.Items.emplace();
  api::ReplicationControllerList no_controllers;
  no_controllers.Items.emplace();
  api::EventList no_events;
  no_events.Items.emplace();
  api::BoundPods no_bound_pods;
  no_bound_pods.Items.emplace();
  struct Case {
    std::string name;
    Object obj;
    std::string want;  // a part of the text
  };
  const Case cases[] = {
      {"elements that differ", Object::ref(two_pods),
       R"("items":[{"id":"a","creationTimestamp":null,"resourceVersion":7,)"},
      {"the second element's own", Object::ref(two_pods),
       R"(},{"id":"b","creationTimestamp":null,"desiredState":)"},
      {"no pods, no list", own(api::PodList{}), R"("items":null})"},
      {"no pods, empty list", Object::ref(no_pods), R"("items":[]})"},
      {"empty list left out", Object::ref(no_controllers), R"("apiVersion":"v1beta1"})"},
      {"empty list left out, events", Object::ref(no_events), R"("apiVersion":"v1beta1"})"},
      {"empty list kept", Object::ref(no_bound_pods), R"("items":[]})"},
  };
  for (const Case& c : cases) {
    auto data = api::Scheme().EncodeToVersion(c.obj, "v1beta1");
    ASSERT_TRUE(data.ok()) << c.name << ": " << data.error().message;
    EXPECT_NE(data->find(c.want), std::string::npos) << c.name << ": " << *data;

    const std::string kind = api::Scheme().ObjectVersionAndKind(c.obj)->kind;
    auto converted = api::Scheme().New("v1beta1", kind);
    ASSERT_TRUE(converted.ok()) << c.name;
    ASSERT_TRUE(api::Scheme().Convert(c.obj, *converted).ok()) << c.name;
    ASSERT_TRUE(api::Scheme().raw().SetVersionAndKind("v1beta1", kind, converted->any()).ok());
    auto whole = json::marshal(*converted->type(), record_of(*converted));
    ASSERT_TRUE(whole.ok()) << c.name;
    EXPECT_EQ(*data, *whole) << c.name;
  }
}

// Expects `step`, run in a child process whose address space is limited to `limit` bytes, to give
// a text that matches `want`.
void expect_within(std::size_t limit, const std::function<std::string()>& step,
                   const std::string& want) {
  memory::expect_in_child(
      [&] {
        if (!memory::limit_address_space(limit)) std::_Exit(2);
        return step();
      },
      want);
}

std::string shown(const Result<std::string>& r) {
  return r ? std::to_string(r->size()) + " bytes" : r.error().message;
}
std::string shown(const Result<Object>& r) { return r ? "decoded" : r.error().message; }
std::string shown(const VoidResult& r) { return r ? "decoded" : r.error().message; }

// What a text or an object holds, never a count or a sample in it, decides the room taken: a list
// whose first items are large and the rest small is written, a list announcing millions of
// entries gives the error its first entry earns, and a long text is escaped in pieces. Where the
// memory runs out, the call says so as an error.
TEST_F(RoundTripTest, LargeDataIsHandledWithinAnAddressSpaceLimit) {
  if (!memory::kAddressSpaceLimitsApply) {
    GTEST_SKIP() << "AddressSanitizer needs unlimited address space";
  }
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  expect_within(
      1024 * kMiB,
      [] {
        PodList list;
        list.Items.emplace();
        for (int i = 0; i < 16; ++i) {
          Pod& pod = list.Items->emplace_back();
          pod.TypeMeta.Annotations.emplace().emplace("a", std::string(kMiB, 'x'));
        }
        list.Items->resize(100016);
        return shown(api::Scheme().EncodeToVersion(Object::ref(list), "v1beta1"));
      },
      "40081388 bytes");

  const std::string not_a_pod =
      "yaml: line 1, column 51, at items\\[0\\]: cannot unmarshal !!int `0` into v1beta1.Pod";
  std::string zeros = R"({"kind":"PodList","apiVersion":"v1beta1","items":[0)";
  for (int i = 1; i < 5'000'000; ++i) zeros += ",0";
  zeros += "]}";
  std::string yaml_zeros = "kind: PodList\napiVersion: v1beta1\nitems:\n";
  for (int i = 0; i < 2'000'000; ++i) yaml_zeros += "- 0\n";
  const std::string yaml_not_a_pod =
      "yaml: line 4, column 3, at items\\[0\\]: cannot unmarshal !!int `0` into v1beta1.Pod";
  expect_within(
      1024 * kMiB, [&] { return shown(api::Scheme().Decode(zeros)); }, not_a_pod);
  expect_within(
      1024 * kMiB, [&] { return shown(api::Scheme().Decode(yaml_zeros)); }, yaml_not_a_pod);
  expect_within(
      1024 * kMiB,
      [&] {
        api::PodList list;
        return shown(api::Scheme().DecodeInto(zeros, Object::ref(list)));
      },
      not_a_pod);

  // One long text, written while its room is taken piece by piece.
  expect_within(
      384 * kMiB,
      [] {
        Pod pod;
        pod.TypeMeta.Annotations.emplace().emplace("a", std::string(64 * kMiB, 'x'));
        return shown(api::Scheme().EncodeToVersion(Object::ref(pod), "v1beta1"));
      },
      "67109155 bytes");

  // A list whose elements fill far more than the limit: decoding says so.
  std::string empties = R"({"kind":"PodList","apiVersion":"v1beta1","items":[{})";
  for (int i = 1; i < 5'500'000; ++i) empties += ",{}";
  empties += "]}";
  expect_within(
      768 * kMiB, [&] { return shown(api::Scheme().Decode(empties)); }, "out of memory");
  expect_within(
      768 * kMiB,
      [&] {
        api::PodList list;
        return shown(api::Scheme().DecodeInto(empties, Object::ref(list)));
      },
      "out of memory");

  // More than the limit holds: an error, not an exception.
  expect_within(
      256 * kMiB,
      [] {
        Pod pod;
        pod.TypeMeta.Annotations.emplace().emplace("a", std::string(128 * kMiB, '<'));
        return shown(api::Scheme().EncodeToVersion(Object::ref(pod), "v1beta1"));
      },
      "out of memory");
}

// The printers convert the object, then write a text several times its size: with room for the
// conversion and not for the text, they give the error, as encoding does. The room is counted
// from what the process holds once the object is made, so the limit falls in the same place
// on every run.
TEST_F(RoundTripTest, PrintersRunningOutOfMemoryGiveTheError) {
  if (!memory::kAddressSpaceLimitsApply) {
    GTEST_SKIP() << "AddressSanitizer needs unlimited address space";
  }
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // Each byte is written as four ("\x01") in YAML and six ("\u0001") in JSON.
  const std::string controls(16 * kMiB, '\x01');
  using Print = std::function<Result<std::string>(const Object&)>;
  const std::pair<std::string, Print> printers[] = {
      {"YAML",
       [](const Object& obj) { return runtime::encode_yaml(api::Scheme(), obj, "v1beta1"); }},
      {"indented JSON",
       [](const Object& obj) {
         return runtime::encode_indented_json(api::Scheme(), obj, "v1beta1");
       }},
      {"JSON", [](const Object& obj) { return api::Scheme().EncodeToVersion(obj, "v1beta1"); }},
  };
  for (const auto& [name, print] : printers) {
    SCOPED_TRACE(name);
    memory::expect_in_child(
        [&] {
          Pod pod;
          pod.TypeMeta.Annotations.emplace().emplace("a", controls);
          const Object obj = Object::ref(pod);
          // Room for the converted copy and some to spare, not for the text.
          if (!memory::limit_address_space_beyond_use(40 * kMiB)) return std::string("no limit");
          return shown(print(obj));
        },
        "out of memory");
  }
}

// Copying does not keep the version of its source: a v1beta1 pod comes back as an internal one,
// with its ID moved to Name.
TEST_F(RoundTripTest, ExternalCopyIsInternal) {
  auto pod = std::make_shared<Pod>();
  pod->TypeMeta.ID = "ext";
  auto copy = api::Scheme().Copy(Object::of(pod));
  ASSERT_TRUE(copy.ok());
  ASSERT_NE(copy->as<api::Pod>(), nullptr);
  EXPECT_EQ(copy->as<api::Pod>()->TypeMeta.Name, "ext");
}

}  // namespace
}  // namespace zefra::api::v1beta1
