// SPDX-License-Identifier: Apache-2.0
// What one element of each list kind costs once decoded: the size of its record in each version,
// and the heap bytes an element holds in the internal list that Decode returns, for an empty
// element ("{}") and for a typical one, beside the bytes of text it takes. A service decoding
// untrusted text bounds its memory by the text's length times the largest ratio.
//   element_cost [ELEMENTS]   (default 20000 elements a list)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>

#include "bench/lists/heap_in_use.h"
#include "bench/lists/pod_list_fixture.h"
#include "zefra/base/json/json.h"
#include "zefra/base/reflect/ensure.h"
#include "zefra/pkg/api/register.h"
#include "zefra/pkg/api/v1beta1/register.h"
#include "zefra/pkg/api/v1beta1/types.h"

namespace {

namespace api = zefra::api;
namespace v1beta1 = zefra::api::v1beta1;
using zefra::bench::heap_in_use;

template <class List>
using Element = typename std::remove_cvref_t<decltype(*List{}.Items)>::value_type;

// A list of `n` copies of `element` (v1beta1 JSON) under "items".
std::string list_text(std::string_view kind, std::string_view element, std::size_t n) {
  std::string text = R"({"apiVersion":"v1beta1","kind":")" + std::string(kind) + R"(","items":[)";
  text.reserve(text.size() + n * (element.size() + 1) + 2);
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) text += ',';
    text += element;
  }
  return text + "]}";
}

// Heap bytes an element holds in the decoded internal list.
double held_per_element(std::string_view kind, std::string_view element, std::size_t n) {
  const std::string text = list_text(kind, element, n);
  const std::size_t before = heap_in_use();
  auto obj = api::Scheme().Decode(text);
  if (!obj.ok()) {
    std::fprintf(stderr, "element_cost: %.*s: %s\n", static_cast<int>(kind.size()), kind.data(),
                 obj.error().message.c_str());
    std::exit(1);
  }
  const std::size_t after = heap_in_use();
  return static_cast<double>(after - before) / static_cast<double>(n);
}

template <class List, class V1List>
void row(std::string_view kind, std::string_view typical, std::size_t n) {
  const double empty = held_per_element(kind, "{}", n);
  const double full = held_per_element(kind, typical, n);
  // Each element takes its own text and one comma.
  const double empty_text = 3;
  const double full_text = static_cast<double>(typical.size() + 1);
  std::printf("| %-25s | %8zu | %8zu | %8.0f | %7.0fx | %8.0f | %8.0f | %7.1fx |\n",
              std::string(kind).c_str(), sizeof(Element<List>), sizeof(Element<V1List>), empty,
              empty / empty_text, full_text, full, full / full_text);
}

// A typical Pod: one of the large-list benchmark's, as v1beta1 JSON.
std::string typical_pod() {
  api::PodList list = zefra::bench::dense_pod_list(1);
  auto text =
      api::Scheme().EncodeToVersion(zefra::runtime::Object::ref(list.Items->at(0)), "v1beta1");
  if (!text.ok()) std::exit(1);
  return *text;
}

constexpr std::string_view kContainer =
    R"({"name":"web","image":"user/web:1.2","command":["/web","-v"],"ports":[{"containerPort":)"
    R"(8080,"protocol":"TCP"}],"env":[{"name":"MODE","value":"prod"}],)"
    R"("imagePullPolicy":"PullIfNotPresent"})";

// A typical BoundPod: the container above in its pod's containers, read into the record and
// written from it, so that its keys and their order are the record's own.
std::string typical_bound_pod() {
  const std::string given =
      R"({"id":"web-1","spec":{"containers":[)" + std::string(kContainer) + "]}}";
  v1beta1::BoundPod pod;
  if (!zefra::json::unmarshal(given, pod).ok()) std::exit(1);
  auto text = zefra::json::marshal(pod);
  if (!text.ok()) std::exit(1);
  return *text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20000;
  v1beta1::Register();
  const std::string container(kContainer);
  const std::string manifest = R"({"version":"v1beta1","id":"web-1","containers":[)" + container +
                               R"(],)"
                               R"("restartPolicy":{"always":{}}})";
  std::printf("| %-25s | %8s | %8s | %8s | %8s | %8s | %8s | %8s |\n", "list kind", "internal",
              "v1beta1", "{} held", "x text", "typical", "held", "x text");
  std::printf("|%s|\n",
              "---------------------------|----------|----------|----------|----------|----------"
              "|----------|---------");
  row<api::PodList, v1beta1::PodList>("PodList", typical_pod(), n);
  row<api::BoundPods, v1beta1::BoundPods>("BoundPods", typical_bound_pod(), n);
  row<api::ContainerManifestList, v1beta1::ContainerManifestList>("ContainerManifestList", manifest,
                                                                  n);
  row<api::ReplicationControllerList, v1beta1::ReplicationControllerList>(
      "ReplicationControllerList",
      R"({"id":"web","desiredState":{"replicas":3,"replicaSelector":{"app":"web"},)"
      R"("podTemplate":{"desiredState":{"manifest":)" +
          manifest + R"(},"labels":{"app":"web"}}},"labels":{"app":"web"}})",
      n);
  row<api::ServiceList, v1beta1::ServiceList>(
      "ServiceList",
      R"({"id":"web","port":80,"selector":{"app":"web"},"containerPort":8080,)"
      R"("portalIP":"10.0.0.12"})",
      n);
  row<api::EndpointsList, v1beta1::EndpointsList>(
      "EndpointsList", R"({"id":"web","endpoints":["10.2.1.5:8080","10.2.1.6:8080"]})", n);
  row<api::MinionList, v1beta1::MinionList>(
      "MinionList", R"({"id":"node-1","hostIP":"10.1.0.1","resources":{"capacity":{"cpu":4}}})", n);
  row<api::EventList, v1beta1::EventList>(
      "EventList",
      R"({"id":"e1","involvedObject":{"kind":"Pod","name":"web-1"},"status":"running",)"
      R"("reason":"started","source":"node-1","timestamp":"2014-10-01T12:00:05Z"})",
      n);
  row<api::ServerOpList, v1beta1::ServerOpList>("ServerOpList", R"({"id":"op-1"})", n);
  return 0;
}
