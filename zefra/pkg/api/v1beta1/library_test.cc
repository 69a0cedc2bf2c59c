// SPDX-License-Identifier: Apache-2.0
// The conveniences for the library's users on real API objects: ensure() on records' optional
// fields, encoding and converting const objects, records printed with <<, and the YAML and
// indented JSON forms of an encoding.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "zefra/base/error/testing.h"
#include "zefra/base/json/json.h"
#include "zefra/base/reflect/ensure.h"
#include "zefra/base/yaml/stream_testing.h"
#include "zefra/pkg/api/register.h"
#include "zefra/pkg/api/types.h"
#include "zefra/pkg/api/v1beta1/register.h"
#include "zefra/pkg/api/v1beta1/types.h"
#include "zefra/pkg/runtime/print.h"

namespace zefra::api {
namespace {

using runtime::Object;
using stream_testing::printed;

// A handle writes its object, so a const object gets none.
template <class T>
concept HasHandle = requires(T& value) { Object::ref(value); };
static_assert(HasHandle<Pod> && !HasHandle<const Pod>);

class Library : public ::testing::Test {
 protected:
  void SetUp() override { v1beta1::Register(); }

  // A labelled pod of one container with one port, filled through ensure().
  static Pod web_pod() {
    Pod pod;
    pod.TypeMeta.Name = "web";
    ensure(pod.Labels)["tier"] = "frontend";
    pod.DesiredState.Manifest.Version = "v1beta1";
    pod.DesiredState.Manifest.ID = "web";
    Container& container = ensure(pod.DesiredState.Manifest.Containers).emplace_back();
    container.Name = "web";
    container.Image = "user/web:1";
    ensure(container.Ports).push_back(Port{.ContainerPort = 80, .Protocol = "TCP"});
    return pod;
  }
  static std::string text_of(const Result<std::string>& text) {
    return text.ok() ? *text : "error: " + text.error().message;
  }
};

TEST_F(Library, EnsureMakesAbsentFieldsPresentAndKeepsPresentOnes) {
  // On the wire: absent lists and maps are null, ensured ones [] and {}; an ensured pointee is
  // a zero record.
  EXPECT_EQ(text_of(json::marshal(reflect::Map<std::string, std::string>())), "null");
  reflect::Map<std::string, std::string> map;
  (void)ensure(map);
  EXPECT_EQ(text_of(json::marshal(map)), "{}");
  reflect::List<int> list;
  ensure(list);
  EXPECT_EQ(text_of(json::marshal(list)), "[]");
  ensure(list).push_back(1);
  ensure(list).push_back(2);  // a present list is added to, not replaced
  EXPECT_EQ(text_of(json::marshal(list)), "[1,2]");

  Container container;
  ensure(container.LivenessProbe).InitialDelaySeconds = 5;
  ensure(ensure(container.LivenessProbe).HTTPGet).Path = "/healthz";
  EXPECT_EQ(container.LivenessProbe->InitialDelaySeconds, 5);  // the same pointee, reached again
  EXPECT_EQ(container.LivenessProbe->HTTPGet->Path, "/healthz");

  // In a whole object: the manifest's volumes, ensured, are written [] where the untouched
  // current state's stay null.
  Pod pod;
  ensure(pod.DesiredState.Manifest.Volumes);
  EXPECT_EQ(text_of(Scheme().EncodeToVersion(pod, "v1beta1")),
            R"({"kind":"Pod","creationTimestamp":null,"apiVersion":"v1beta1",)"
            R"("desiredState":{"manifest":{"version":"","id":"","volumes":[],"containers":null,"restartPolicy":{}}},)"
            R"("currentState":{"manifest":{"version":"","id":"","volumes":null,"containers":null,"restartPolicy":{}}}})");
}

TEST_F(Library, ConstObjectsEncodeAsHandlesDoAndStayUntouched) {
  // Version and kind set in the object: encoding through a handle into the object's own version
  // empties them, as it always has; a const object keeps them.
  Pod pod = web_pod();
  pod.TypeMeta.Kind = "Pod";
  pod.TypeMeta.APIVersion = "";
  for (const char* version : {"v1beta1", ""}) {
    const Pod before = pod;
    const Pod& read_only = pod;
    Pod handled = pod;
    const auto through_handle = Scheme().EncodeToVersion(Object::ref(handled), version);
    ASSERT_TRUE(through_handle.ok()) << error_text(through_handle);
    EXPECT_EQ(text_of(Scheme().EncodeToVersion(read_only, version)), *through_handle) << version;
    EXPECT_EQ(pod, before) << version;
  }

  // Errors are EncodeToVersion's.
  runtime::Scheme empty;
  const Pod& read_only = pod;
  EXPECT_EQ(error_text(empty.EncodeToVersion(read_only, "v1beta1")),
            "type api.Pod is not registered and it will be impossible to Decode it, therefore "
            "Encode will refuse to encode it.");
  EXPECT_EQ(error_text(Scheme().EncodeToVersion(read_only, "v9")), "No version 'v9'");
}

TEST_F(Library, ConvertReadsAConstSourceAsItReadsAHandle) {
  Pod source = web_pod();
  source.TypeMeta.ResourceVersion = "12";
  ensure(source.DesiredState.Manifest.Containers).front().Env = {{{.Name = "MODE", .Value = "on"}}};
  const Pod& read_only = source;
  const Pod before = source;

  v1beta1::Pod from_const;
  v1beta1::Pod from_handle;
  Pod handled = source;
  ASSERT_TRUE(Scheme().Convert(read_only, Object::ref(from_const)).ok());
  ASSERT_TRUE(Scheme().Convert(Object::ref(handled), Object::ref(from_handle)).ok());
  EXPECT_EQ(from_const, from_handle);
  EXPECT_EQ(from_const.TypeMeta.ID, "web");
  EXPECT_EQ(from_const.TypeMeta.ResourceVersion, 12u);
  EXPECT_EQ(from_const.DesiredState.Manifest.Containers->front().Env->front().Key, "MODE");
  EXPECT_EQ(source, before);

  // And back, from a const v1beta1 record.
  const v1beta1::Pod& external = from_const;
  Pod back;
  ASSERT_TRUE(Scheme().Convert(external, Object::ref(back)).ok());
  EXPECT_EQ(back, before);

  // Failures are those of a conversion through handles.
  v1beta1::Service service;
  struct Case {
    const char* name;
    Object out;
  };
  for (const Case& c : {Case{"no object", Object()}, Case{"another kind", Object::ref(service)}}) {
    const std::string want = error_text(Scheme().Convert(Object::ref(handled), c.out));
    ASSERT_NE(want, "<ok>") << c.name;
    EXPECT_EQ(error_text(Scheme().Convert(read_only, c.out)), want) << c.name;
  }
}

// The member keys in the order a text names them: "key": in JSON, key: at a YAML line's start.
std::vector<std::string> json_keys(const std::string& text) {
  std::vector<std::string> keys;
  const std::regex key("\"([^\"]*)\":");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), key); it != std::sregex_iterator();
       ++it) {
    keys.push_back((*it)[1]);
  }
  return keys;
}
std::vector<std::string> yaml_keys(const std::string& text) {
  std::vector<std::string> keys;
  const std::regex key("^[ -]*([A-Za-z]+):", std::regex::multiline);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), key); it != std::sregex_iterator();
       ++it) {
    keys.push_back((*it)[1]);
  }
  return keys;
}

constexpr const char* kPodYAML = R"(kind: Pod
id: web
creationTimestamp: null
apiVersion: v1beta1
labels:
  tier: frontend
desiredState:
  manifest:
    version: v1beta1
    id: web
    volumes: []
    containers:
    - name: web
      image: user/web:1
      ports:
      - containerPort: 80
        protocol: TCP
      imagePullPolicy: ""
    restartPolicy: {}
currentState:
  manifest:
    version: ""
    id: ""
    volumes: []
    containers: []
    restartPolicy: {}
)";

constexpr const char* kPodJSON = R"({
  "kind": "Pod",
  "id": "web",
  "creationTimestamp": null,
  "apiVersion": "v1beta1",
  "labels": {
    "tier": "frontend"
  },
  "desiredState": {
    "manifest": {
      "version": "v1beta1",
      "id": "web",
      "volumes": null,
      "containers": [
        {
          "name": "web",
          "image": "user/web:1",
          "ports": [
            {
              "containerPort": 80,
              "protocol": "TCP"
            }
          ],
          "imagePullPolicy": ""
        }
      ],
      "restartPolicy": {}
    }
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
})";

constexpr const char* kPodListYAML = R"(kind: PodList
creationTimestamp: null
resourceVersion: 7
apiVersion: v1beta1
items:
- id: web
  creationTimestamp: null
  labels:
    tier: frontend
  desiredState:
    manifest:
      version: v1beta1
      id: web
      volumes: []
      containers:
      - name: web
        image: user/web:1
        ports:
        - containerPort: 80
          protocol: TCP
        imagePullPolicy: ""
      restartPolicy: {}
  currentState:
    manifest:
      version: ""
      id: ""
      volumes: []
      containers: []
      restartPolicy: {}
)";

constexpr const char* kPodListJSON = R"({
  "kind": "PodList",
  "creationTimestamp": null,
  "resourceVersion": 7,
  "apiVersion": "v1beta1",
  "items": [
    {
      "id": "web",
      "creationTimestamp": null,
      "labels": {
        "tier": "frontend"
      },
      "desiredState": {
        "manifest": {
          "version": "v1beta1",
          "id": "web",
          "volumes": null,
          "containers": [
            {
              "name": "web",
              "image": "user/web:1",
              "ports": [
                {
                  "containerPort": 80,
                  "protocol": "TCP"
                }
              ],
              "imagePullPolicy": ""
            }
          ],
          "restartPolicy": {}
        }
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
    }
  ]
})";

TEST_F(Library, PrintedFormsHoldTheEncodingsMembersInItsOrder) {
  Pod pod = web_pod();
  PodList list;
  list.TypeMeta.ResourceVersion = "7";
  ensure(list.Items).push_back(web_pod());
  struct Case {
    const char* name;
    Object object;
    const char* yaml;
    const char* json;
  };
  for (const Case& c : {Case{"Pod", Object::ref(pod), kPodYAML, kPodJSON},
                        Case{"PodList", Object::ref(list), kPodListYAML, kPodListJSON}}) {
    SCOPED_TRACE(c.name);
    const Pod pod_before = pod;
    const PodList list_before = list;
    const auto encoded = Scheme().EncodeToVersion(c.object, "v1beta1");
    ASSERT_TRUE(encoded.ok()) << error_text(encoded);
    const auto yaml = runtime::encode_yaml(Scheme(), c.object, "v1beta1");
    const auto json = runtime::encode_indented_json(Scheme(), c.object, "v1beta1");
    ASSERT_TRUE(yaml.ok()) << error_text(yaml);
    ASSERT_TRUE(json.ok()) << error_text(json);
    EXPECT_EQ(*yaml, c.yaml);
    EXPECT_EQ(*json, c.json);
    // The indented JSON is the encoding laid out; the YAML names the same members in order.
    EXPECT_EQ(text_of(json::compact_value(*json)), *encoded);
    EXPECT_EQ(yaml_keys(*yaml), json_keys(*encoded));
    EXPECT_EQ(json_keys(*json), json_keys(*encoded));
    // Printing only reads the object.
    EXPECT_EQ(pod, pod_before);
    EXPECT_EQ(list, list_before);
  }

  // The YAML leaves out a PodList's "items" when it has none, as its yaml mark says.
  const PodList none;
  EXPECT_EQ(text_of(runtime::encode_yaml(Scheme(), none, "v1beta1")),
            "kind: PodList\ncreationTimestamp: null\napiVersion: v1beta1\n");
  EXPECT_EQ(text_of(runtime::encode_indented_json(Scheme(), none, "v1beta1", "\t")),
            "{\n\t\"kind\": \"PodList\",\n\t\"creationTimestamp\": null,\n\t\"apiVersion\": "
            "\"v1beta1\",\n\t\"items\": null\n}");
  // Into the internal version, which writes no apiVersion.
  EXPECT_EQ(json_keys(text_of(runtime::encode_indented_json(Scheme(), pod, ""))),
            json_keys(text_of(Scheme().EncodeToVersion(pod, ""))));
}

TEST_F(Library, RecordsOfBothVersionsPrintTheirOwnYAMLForm) {
  // A record prints its members, in its version's keys, without an envelope and without the last
  // line feed: the v1beta1 Pod is the encoding's YAML without "kind" and "apiVersion".
  v1beta1::Pod external;
  ASSERT_TRUE(Scheme().DecodeInto(kPodYAML, Object::ref(external)).ok());
  std::string want = kPodYAML;
  for (const char* envelope : {"kind: Pod\n", "apiVersion: v1beta1\n"}) {
    ASSERT_NE(want.find(envelope), std::string::npos);
    want.erase(want.find(envelope), std::string_view(envelope).size());
  }
  want.pop_back();
  EXPECT_EQ(printed(external), want);

  // The internal version's own members: a name where v1beta1 has an id, no key beside an
  // environment variable's name.
  Pod internal = web_pod();
  Container& container = ensure(internal.DesiredState.Manifest.Containers).front();
  container.Env = {{{.Name = "MODE", .Value = "on"}}};
  EXPECT_EQ(printed(container),
            "name: web\nimage: user/web:1\nports:\n- containerPort: 80\n  protocol: TCP\nenv:\n"
            "- name: MODE\n  value: \"on\"\nimagePullPolicy: \"\"");
  v1beta1::Pod converted;
  ASSERT_TRUE(Scheme().Convert(internal, Object::ref(converted)).ok());
  EXPECT_EQ(printed(converted.DesiredState.Manifest.Containers->front().Env->front()),
            "name: MODE\nkey: MODE\nvalue: \"on\"");
  EXPECT_EQ(printed(internal.TypeMeta), "name: web\ncreationTimestamp: null");
  EXPECT_EQ(printed(converted.TypeMeta), "id: web\ncreationTimestamp: null");
}

// What the printers write decodes to the texts printed, whatever texts a map holds as keys and
// values, the merge key "<<" and texts that read as other types among them. (The YAML writes an
// absent list as an empty one, so only the labels are compared.)
TEST_F(Library, PrintedFormsDecodeToTheObjectPrinted) {
  const std::string data =
      R"({"kind":"Pod","apiVersion":"v1beta1","labels":{"<<":"v","~":"<<","yes":"","a":"null"}})";
  auto obj = Scheme().Decode(data);
  ASSERT_TRUE(obj.ok()) << error_text(obj);
  for (const auto& printed : {runtime::encode_yaml(Scheme(), *obj, "v1beta1"),
                              runtime::encode_indented_json(Scheme(), *obj, "v1beta1")}) {
    ASSERT_TRUE(printed.ok()) << error_text(printed);
    auto back = Scheme().Decode(*printed);
    ASSERT_TRUE(back.ok()) << error_text(back) << "\n" << *printed;
    ASSERT_NE(back->as<Pod>(), nullptr);
    EXPECT_EQ(back->as<Pod>()->Labels, obj->as<Pod>()->Labels) << *printed;
  }
}

TEST_F(Library, PrintingFailsAsEncodingDoes) {
  Pod pod = web_pod();
  runtime::Scheme unregistered;
  struct Case {
    const runtime::Scheme* scheme;
    Object object;
    const char* version;
  };
  for (const Case& c : {Case{&Scheme(), Object::ref(pod), "v9"}, Case{&Scheme(), Object(), "v1beta1"},
                        Case{&unregistered, Object::ref(pod), "v1beta1"}}) {
    const std::string want = error_text(c.scheme->EncodeToVersion(c.object, c.version));
    ASSERT_NE(want, "<ok>");
    EXPECT_EQ(error_text(runtime::encode_yaml(*c.scheme, c.object, c.version)), want);
    EXPECT_EQ(error_text(runtime::encode_indented_json(*c.scheme, c.object, c.version)), want);
  }
}

}  // namespace
}  // namespace zefra::api
