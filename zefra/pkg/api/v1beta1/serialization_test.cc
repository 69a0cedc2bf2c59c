// SPDX-License-Identifier: Apache-2.0
// How the API records come out of the JSON and YAML writers and back through the readers: fixed
// renderings of rich objects in both versions, and a write-and-read round trip of every kind.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>

#include "zefra/base/json/json.h"
#include "zefra/base/yaml/reader.h"
#include "zefra/base/yaml/writer.h"
#include "zefra/pkg/api/internal/kinds.h"
#include "zefra/pkg/api/testing/populate.h"
#include "zefra/pkg/api/types.h"
#include "zefra/pkg/api/v1beta1/internal/kinds.h"
#include "zefra/pkg/api/v1beta1/types.h"

namespace zefra::api {
namespace {

namespace ext = ::zefra::api::v1beta1;

// A failed write becomes the text "error: ..." instead of ending the test, so the comparison with
// the expected text fails and shows the writer's message in its output.
std::string show(const Result<std::string>& r) { return r ? *r : "error: " + r.error().message; }

template <class T>
std::string json_of(const T& v) {
  return show(json::marshal(v));
}
template <class T>
std::string indented_json_of(const T& v) {
  return show(json::marshal_indent(v, "", "  "));
}
template <class T>
std::string yaml_of(const T& v) {
  return show(yaml::marshal(v));
}

// The date is fixed at 1 October 2014 and only the clock part varies. Tests that need another
// offset call in() on the result, which moves the zone but keeps the instant: utc(12, 0, 0) at two
// hours east is written as 14:00:00+02:00.
util::Time utc(int hour, int minute, int second, int nanos = 0) {
  return time::date(2014, 10, 1, hour, minute, second, nanos, time::Location::utc());
}

TEST(Serialization, PodListWithoutPods) {
  ext::PodList absent;
  ext::PodList empty;
  // emplace() makes the member hold a list of length zero, which is not the same as never having
  // been set. JSON keeps the two apart as [] and null. YAML drops the key for both, so a reader of
  // the YAML text cannot tell which one was written.
  empty.Items.emplace();
  // JSON always writes "items"; YAML leaves it out when there are no pods.
  EXPECT_EQ(json_of(absent), R"({"creationTimestamp":null,"items":null})");
  EXPECT_EQ(json_of(empty), R"({"creationTimestamp":null,"items":[]})");
  EXPECT_EQ(yaml_of(absent), "creationTimestamp: null\n");
  EXPECT_EQ(yaml_of(empty), "creationTimestamp: null\n");

  PodList internal_empty;
  internal_empty.Items.emplace();
  EXPECT_EQ(json_of(PodList{}), R"({"creationTimestamp":null,"items":null})");
  EXPECT_EQ(json_of(internal_empty), R"({"creationTimestamp":null,"items":[]})");
  EXPECT_EQ(yaml_of(internal_empty), "creationTimestamp: null\n");

  // Lists without the mark in YAML are written either way.
  EXPECT_EQ(yaml_of(ext::ServiceList{}), "creationTimestamp: null\nitems: []\n");
  // An empty host is still written here, whereas the empty host in a pod's currentState is left
  // out; the choice belongs to each member, not to its name.
  EXPECT_EQ(json_of(ext::BoundPods{}), R"({"creationTimestamp":null,"host":"","items":null})");
}

// CurrentState stays untouched on purpose of contrast: next to the filled DesiredState it shows
// which members are written even when empty (version, id, volumes, containers, restartPolicy) and
// which vanish (host).
ext::Pod rich_v1beta1_pod() {
  ext::Pod pod;
  pod.TypeMeta.ID = "web";
  pod.TypeMeta.UID = "u-1";
  pod.TypeMeta.CreationTimestamp = utc(12, 0, 0, 750'000'000);  // the fraction is not written
  pod.TypeMeta.SelfLink = "/api/v1beta1/pods/web";
  pod.TypeMeta.ResourceVersion = 42;
  pod.TypeMeta.Namespace = "default";
  // The order given here does not matter, because std::map holds "a" before "b" whichever comes
  // first.
  pod.TypeMeta.Annotations = std::map<std::string, std::string>{{"b", "2"}, {"a", "1"}};
  pod.Labels = std::map<std::string, std::string>{{"app", "web"}};
  ext::ContainerManifest& m = pod.DesiredState.Manifest;
  m.Version = "v1beta1";
  m.ID = "web";
  ext::Container c;
  c.Name = "web";
  c.Image = "nginx";
  c.Ports.emplace().push_back(ext::Port{.ContainerPort = 80, .Protocol = "TCP"});
  m.Containers.emplace().push_back(c);
  // The pointed-to object has no content to show, so the choice is carried by the pointer being
  // set: it is written as "always": {}, while the null pointers of currentState leave
  // restartPolicy as {}.
  m.RestartPolicy.Always = std::make_shared<ext::RestartPolicyAlways>();
  pod.DesiredState.Host = "node-1";
  return pod;
}

TEST(Serialization, V1beta1PodInBothFormats) {
  const ext::Pod pod = rich_v1beta1_pod();
  // Lists that were never set but are always written appear as null, such as volumes here. The
  // YAML text for the same pod shows them as [].
  EXPECT_EQ(indented_json_of(pod), R"({
  "id": "web",
  "uid": "u-1",
  "creationTimestamp": "2014-10-01T12:00:00Z",
  "selfLink": "/api/v1beta1/pods/web",
  "resourceVersion": 42,
  "namespace": "default",
  "annotations": {
    "a": "1",
    "b": "2"
  },
  "labels": {
    "app": "web"
  },
  "desiredState": {
    "manifest": {
      "version": "v1beta1",
      "id": "web",
      "volumes": null,
      "containers": [
        {
          "name": "web",
          "image": "nginx",
          "ports": [
            {
              "containerPort": 80,
              "protocol": "TCP"
            }
          ],
          "imagePullPolicy": ""
        }
      ],
      "restartPolicy": {
        "always": {}
      }
    },
    "host": "node-1"
  },
  "currentState": {
    "manifest": {
      "version": "",
      "id": "",
      "volumes": null,
      "containers": null,
      "restartPolicy": {}
    }
  }
})");
  // Quotes appear only where plain text would be read as something else: the annotation "1" would
  // come back as a number and an empty string as no value, while web and the timestamp stay bare.
  EXPECT_EQ(yaml_of(pod), R"(id: web
uid: u-1
creationTimestamp: 2014-10-01T12:00:00Z
selfLink: /api/v1beta1/pods/web
resourceVersion: 42
namespace: default
annotations:
  a: "1"
  b: "2"
labels:
  app: web
desiredState:
  manifest:
    version: v1beta1
    id: web
    volumes: []
    containers:
    - name: web
      image: nginx
      ports:
      - containerPort: 80
        protocol: TCP
      imagePullPolicy: ""
    restartPolicy:
      always: {}
  host: node-1
currentState:
  manifest:
    version: ""
    id: ""
    volumes: []
    containers: []
    restartPolicy: {}
)");
}

TEST(Serialization, TypeMetaOfEachVersion) {
  ext::TypeMeta external;
  external.ID = "web";
  external.UID = "u-1";
  external.Namespace = "ns";
  // The offset survives writing: the time is not turned back into UTC, so noon UTC appears as
  // 14:00:00+02:00 in both formats.
  external.CreationTimestamp = utc(12, 0, 0).in(time::Location::fixed("", 2 * 3600));
  TypeMeta internal;
  internal.Name = "web";
  internal.UID = "u-1";
  internal.Namespace = "ns";
  internal.ResourceVersion = "42";
  // v1beta1: "uid" right after "id", resource version 0 left out; internal: "uid" after
  // "namespace", the resource version a string.
  EXPECT_EQ(json_of(external),
            R"({"id":"web","uid":"u-1","creationTimestamp":"2014-10-01T14:00:00+02:00",)"
            R"("namespace":"ns"})");
  EXPECT_EQ(json_of(internal), R"({"name":"web","creationTimestamp":null,)"
                               R"("resourceVersion":"42","namespace":"ns","uid":"u-1"})");
  EXPECT_EQ(yaml_of(external),
            "id: web\nuid: u-1\ncreationTimestamp: 2014-10-01T14:00:00+02:00\nnamespace: ns\n");
  EXPECT_EQ(yaml_of(internal),
            "name: web\ncreationTimestamp: null\nresourceVersion: \"42\"\nnamespace: ns\n"
            "uid: u-1\n");
  // This is 2^64 - 1, the largest unsigned 64-bit value. It has to come out digit for digit; a
  // detour through a double would round it up to 18446744073709551616.
  external.ResourceVersion = 18446744073709551615u;
  // The TypeMeta members are written flat, at the same level as podID and host and ahead of them,
  // not under a key of their own.
  EXPECT_EQ(json_of(ext::Binding{.TypeMeta = external, .PodID = "p", .Host = "h"}),
            R"({"id":"web","uid":"u-1","creationTimestamp":"2014-10-01T14:00:00+02:00",)"
            R"("resourceVersion":18446744073709551615,"namespace":"ns","podID":"p","host":"h"})");
}

TEST(Serialization, ContainerStateTimesAreWrittenInJsonOnly) {
  ext::ContainerStatus status;
  status.State.Running = std::make_shared<ext::ContainerStateRunning>();
  // Unlike creationTimestamp, this time keeps its fraction in JSON, with trailing zeros dropped:
  // 750,000,000 ns is written as .75.
  status.State.Running->StartedAt = utc(12, 0, 0, 750'000'000);
  // Both termination times stay unset. They are written as year 1 rather than null or nothing, and
  // the exit code 0 is written as well.
  status.State.Termination = std::make_shared<ext::ContainerStateTerminated>();
  status.State.Termination->Signal = 9;
  EXPECT_EQ(json_of(status),
            R"({"state":{"running":{"startedAt":"2014-10-01T12:00:00.75Z"},)"
            R"("termination":{"exitCode":0,"signal":9,"startedAt":"0001-01-01T00:00:00Z",)"
            R"("finishedAt":"0001-01-01T00:00:00Z"}},"restartCount":0,"image":""})");
  // The running time is set and the termination times are not, yet YAML gives {} for all of them,
  // so their values cannot be recovered from YAML text.
  EXPECT_EQ(yaml_of(status), R"(state:
  running:
    startedAt: {}
  termination:
    exitCode: 0
    signal: 9
    startedAt: {}
    finishedAt: {}
restartCount: 0
image: ""
)");

  // Reading keeps both the half second and the +02:00 offset, so formatting the result gives back
  // the input text unchanged.
  ext::ContainerStateRunning read;
  ASSERT_TRUE(json::unmarshal(R"({"startedAt":"2014-10-01T14:00:00.5+02:00"})", read).ok());
  EXPECT_EQ(read.StartedAt.format_rfc3339_nano(), "2014-10-01T14:00:00.5+02:00");
}

TEST(Serialization, StatusCauseTypeTravelsUnderReason) {
  ext::Status status;
  status.Status = "Failure";
  status.Reason = "Invalid";
  status.Code = 422;
  status.Details = std::make_shared<ext::StatusDetails>();
  status.Details->ID = "web";
  status.Details->Kind = "pods";
  status.Details->Causes.emplace().push_back(
      ext::StatusCause{.Type = "FieldValueRequired", .Field = "id"});
  // The same text serves as the expected output and, further down, as the input to the reader, so
  // writer and reader are held to one spelling of the keys.
  const std::string want_json =
      R"({"creationTimestamp":null,"status":"Failure","reason":"Invalid","details":{"id":"web",)"
      R"("kind":"pods","causes":[{"reason":"FieldValueRequired","field":"id"}]},"code":422})";
  EXPECT_EQ(json_of(status), want_json);
  EXPECT_EQ(yaml_of(status), R"(creationTimestamp: null
status: Failure
reason: Invalid
details:
  id: web
  kind: pods
  causes:
  - reason: FieldValueRequired
    field: id
code: 422
)");
  ext::Status back;
  ASSERT_TRUE(json::unmarshal(want_json, back).ok());
  // The two objects hold separate StatusDetails allocations, so this passes only if equality
  // compares what Details points to and not the pointers.
  EXPECT_EQ(back, status);
  ext::StatusCause cause;
  ASSERT_TRUE(yaml::unmarshal("reason: X\n", cause).ok());
  EXPECT_EQ(cause.Type, "X");
}

TEST(Serialization, MinionResourcesAndResourceListKeyOrder) {
  ext::Minion minion;
  minion.HostIP = "10.0.0.1";
  // The kind of each value must show in the text: the integer 1024 is written bare, the string "2"
  // gets quotes in YAML as well, and 500m needs none there because it cannot be read as a number.
  ext::ResourceList capacity(std::map<ext::ResourceName, util::IntOrString>{
      {"memory", util::IntOrString::from_int(1024)},
      {"cpu", util::IntOrString::from_string("500m")},
      {"a10", util::IntOrString::from_int(1)},
      {"a2", util::IntOrString::from_string("2")},
  });
  minion.NodeResources.Capacity = capacity;
  // JSON orders keys byte by byte, YAML naturally (a2 before a10).
  EXPECT_EQ(json_of(minion), R"({"creationTimestamp":null,"hostIP":"10.0.0.1","resources":)"
                             R"({"capacity":{"a10":1,"a2":"2","cpu":"500m","memory":1024}}})");
  EXPECT_EQ(yaml_of(minion), R"(creationTimestamp: null
hostIP: 10.0.0.1
resources:
  capacity:
    a2: "2"
    a10: 1
    cpu: 500m
    memory: 1024
)");
  // An empty capacity is left out, but the resources object around it is still written as {}.
  EXPECT_EQ(json_of(ext::Minion{}), R"({"creationTimestamp":null,"resources":{}})");
  EXPECT_EQ(yaml_of(Minion{}), "creationTimestamp: null\nresources: {}\n");

  // A value the IntOrString cannot take is skipped in YAML; the other entries stay.
  ext::ResourceList read;
  // A list and a boolean are neither an integer nor a string. The read still reports success, so a
  // caller learns of the skipped entries only by looking at the result.
  ASSERT_TRUE(yaml::unmarshal("cpu: 1\nmemory: [1]\ndisk: true\ngpu: \"2\"\n", read).ok());
  const ext::ResourceList want(std::map<ext::ResourceName, util::IntOrString>{
      {"cpu", util::IntOrString::from_int(1)},
      {"gpu", util::IntOrString::from_string("2")},
  });
  EXPECT_TRUE(reflect::deep_equal(read, want)) << reflect::go_syntax(read);
}

TEST(Serialization, MinionListMembersOfEachVersion) {
  ext::MinionList external;
  external.Minions.emplace().push_back(ext::Minion{});
  MinionList internal;
  internal.Items.emplace().push_back(Minion{});
  EXPECT_EQ(json_of(external), R"({"creationTimestamp":null,"minions":[{"creationTimestamp":null,)"
                               R"("resources":{}}]})");
  EXPECT_EQ(json_of(internal), R"({"creationTimestamp":null,"items":[{"creationTimestamp":null,)"
                               R"("resources":{}}]})");
  ext::MinionList both;
  // Each key fills its own member even when both are present; neither list replaces the other or
  // is merged into it.
  ASSERT_TRUE(yaml::unmarshal("minions:\n- hostIP: a\nitems:\n- hostIP: b\n", both).ok());
  ASSERT_TRUE(both.Minions && both.Items);
  EXPECT_EQ(both.Minions->at(0).HostIP, "a");
  EXPECT_EQ(both.Items->at(0).HostIP, "b");
}

TEST(Serialization, EventTimestampAndEnvVarOfEachVersion) {
  ext::Event event;
  // The offset is -(10800 + 1800) = -12600 seconds, that is -03:30, so noon UTC is written as
  // 08:30. A half-hour zone checks that the minutes of a negative offset carry the right sign.
  event.Timestamp = utc(12, 0, 0).in(time::Location::fixed("", -(3 * 3600 + 1800)));
  // The resource version of a referenced object is a string here, although v1beta1 writes its own
  // resourceVersion as a number.
  event.InvolvedObject.ResourceVersion = "7";
  EXPECT_EQ(json_of(event), R"({"creationTimestamp":null,"involvedObject":{"resourceVersion":"7"},)"
                            R"("timestamp":"2014-10-01T08:30:00-03:30"})");
  EXPECT_EQ(json_of(ext::EnvVar{.Name = "A", .Key = "A", .Value = "1"}),
            R"({"name":"A","key":"A","value":"1"})");
  EXPECT_EQ(json_of(EnvVar{.Name = "A", .Value = "1"}), R"({"name":"A","value":"1"})");
  EXPECT_EQ(yaml_of(VolumeMount{.Name = "v", .ReadOnly = true, .MountPath = "/m"}),
            "name: v\nreadOnly: true\nmountPath: /m\n");
}

// ---- Round trips ----

template <class T>
void expect_round_trip() {
  // The same assertions run for many kinds, so the name is what tells which one failed. A failed
  // ASSERT leaves only this function: the rest of this kind is skipped, but the walk over the
  // other kinds goes on.
  const std::string name(reflect::type_of<T>().display);
  const T json_source = testing::populated<T>();
  Result<std::string> json_text = json::marshal(json_source);
  ASSERT_TRUE(json_text.ok()) << name << ": " << json_text.error().message;
  T from_json{};
  zefra::VoidResult read_json = json::unmarshal(*json_text, from_json);
  ASSERT_TRUE(read_json.ok()) << name << ": " << read_json.error().message;
  EXPECT_EQ(from_json, json_source) << name << "\n" << *json_text;

  // Times such as startedAt are written to YAML as {}, so an object carrying them could not
  // compare equal after the read. The YAML half therefore starts from a source populated with
  // plain_times off, and the JSON half covers those times.
  const T yaml_source = testing::populated<T>({.plain_times = false});
  Result<std::string> yaml_text = yaml::marshal(yaml_source);
  ASSERT_TRUE(yaml_text.ok()) << name << ": " << yaml_text.error().message;
  T from_yaml{};
  zefra::VoidResult read_yaml = yaml::unmarshal(*yaml_text, from_yaml);
  ASSERT_TRUE(read_yaml.ok()) << name << ": " << read_yaml.error().message;
  EXPECT_EQ(from_yaml, yaml_source) << name << "\n" << *yaml_text;
}

TEST(Serialization, EveryV1beta1KindSurvivesAWriteAndARead) {
  // The kinds come from the list itself, so one added to it is tested without a change here,
  // provided it can be populated, written, read and compared.
  ext::Kinds::each([]<class Kind> { expect_round_trip<Kind>(); });
}

TEST(Serialization, EveryInternalKindSurvivesAWriteAndARead) {
  Kinds::each([]<class Kind> { expect_round_trip<Kind>(); });
}

// A port given by a name that looks like a number: the YAML writer quotes exactly the texts that
// a plain reading would take as numbers, so every name comes back as a name.
TEST(Serialization, PortNamesThatLookLikeNumbersSurviveYaml) {
  // A one and 63 zeros are the binary digits of 2^63, one more than the largest signed 64-bit
  // value. With a minus sign the same digits give exactly the smallest one.
  const std::string two63 = "1" + std::string(63, '0');
  const std::pair<std::string, std::string> rows[] = {
      {"8080", "\"8080\""},
      {"0x1f", "\"0x1f\""},
      {"0Xa", "0Xa"},  // "0X" starts no hexadecimal number
      {"0b" + two63, "\"0b" + two63 + "\""},
      {"-0b" + two63, "\"-0b" + two63 + "\""},
      {"0b" + std::string(70, '1'), "\"0b" + std::string(70, '1') + "\""},
      {"+0x8000000000000000", "+0x8000000000000000"},
  };
  for (const auto& [name, written] : rows) {
    ext::TCPSocketAction action;
    action.Port = util::IntOrString::from_string(name);
    const std::string text = yaml_of(action);
    // The exact text is compared as well as the value read back, because the read alone would not
    // notice needless quotes. Missing quotes would show there: a bare 8080 returns as an integer,
    // which differs from the string "8080".
    EXPECT_EQ(text, "port: " + written + "\n") << name;
    ext::TCPSocketAction back;
    ASSERT_TRUE(yaml::unmarshal(text, back).ok()) << text;
    EXPECT_EQ(back.Port, action.Port) << text;
  }
  // Plain input: "0x" reads as a number, "0X" as a name; binary digits as a number however long.
  const std::pair<std::string, util::IntOrString> plain[] = {
      {"port: 0xa", util::IntOrString::from_int(10)},
      {"port: 0Xa", util::IntOrString::from_string("0Xa")},
      {"port: -0b" + two63, util::IntOrString::from_int(std::numeric_limits<std::int64_t>::min())},
  };
  for (const auto& [text, want] : plain) {
    ext::TCPSocketAction back;
    ASSERT_TRUE(yaml::unmarshal(text, back).ok()) << text;
    EXPECT_EQ(back.Port, want) << text;
  }
  // A binary number past the signed range is a number the port cannot hold: the port is skipped.
  ext::TCPSocketAction kept;
  // The port holds a value before the read, so the check can tell a skipped key, which leaves
  // "web" in place, from one that resets the port.
  kept.Port = util::IntOrString::from_string("web");
  ASSERT_TRUE(yaml::unmarshal("port: 0b" + two63, kept).ok());
  EXPECT_EQ(kept.Port, util::IntOrString::from_string("web"));
}

// A member left at its default would pass a round trip even if the writer dropped it, so samples
// from different depths must differ from their defaults.
TEST(Serialization, PopulatedObjectsHoldEveryMember) {
  // The round trips above are only as good as the values they carry.
  const ext::Pod pod = testing::populated<ext::Pod>();
  ASSERT_TRUE(pod.DesiredState.Manifest.Containers);
  const ext::Container& c = pod.DesiredState.Manifest.Containers->at(0);
  // These pointers are tested before the checks below follow LivenessProbe; a null one ends the
  // test here instead of crashing it.
  ASSERT_TRUE(c.LivenessProbe && c.LivenessProbe->HTTPGet && c.Lifecycle && c.Lifecycle->PreStop);
  EXPECT_NE(c.LivenessProbe->InitialDelaySeconds, 0);
  EXPECT_FALSE(pod.TypeMeta.CreationTimestamp.is_zero());
  EXPECT_NE(pod.TypeMeta.ResourceVersion, 0u);
  ASSERT_TRUE(pod.DesiredState.Info);
  EXPECT_EQ(pod.DesiredState.Info->size(), 2u);
  // This time sits behind a map entry and a pointer, so it shows that populating reaches through
  // both, and that plain times are filled when no options are given.
  EXPECT_FALSE(pod.DesiredState.Info->begin()->second.State.Running->StartedAt.is_zero());
}

}  // namespace
}  // namespace zefra::api
