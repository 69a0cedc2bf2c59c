// SPDX-License-Identifier: Apache-2.0
// Decodes a v1beta1 Pod and a v1beta1 PodList into the internal version, labels them, and
// encodes them back as v1beta1 JSON.
#include <iostream>
#include <string_view>

#include "zefra/base/reflect/ensure.h"
#include "zefra/pkg/api/register.h"
#include "zefra/pkg/api/types.h"
#include "zefra/pkg/api/v1beta1/register.h"

using namespace zefra;

constexpr std::string_view kPod = R"({"kind": "Pod", "apiVersion": "v1beta1", "id": "web",
  "desiredState": {"manifest": {"version": "v1beta1", "id": "web",
    "containers": [{"name": "web", "image": "user/web", "ports": [{"containerPort": 80}]}]}}})";

constexpr std::string_view kPodList = R"(kind: PodList
apiVersion: v1beta1
items:
- id: web-1
- id: web-2
  labels: {tier: backend}
)";

Result<std::string> label_pod() {
  // Decode gives a new object of the internal version, whatever version the text is in.
  ZEFRA_ASSIGN_OR_RETURN(runtime::Object object, api::Scheme().Decode(kPod));
  api::Pod* pod = object.as<api::Pod>();
  if (pod == nullptr) return make_error("not a Pod");
  ensure(pod->Labels)["tier"] = "frontend";
  return api::Scheme().EncodeToVersion(object, "v1beta1");
}

Result<std::string> label_pod_list() {
  // DecodeInto fills an object of your choosing, here a PodList of the internal version.
  api::PodList list;
  ZEFRA_TRY(api::Scheme().DecodeInto(kPodList, runtime::Object::ref(list)));
  for (api::Pod& pod : ensure(list.Items)) ensure(pod.Labels)["app"] = "web";
  return api::Scheme().EncodeToVersion(runtime::Object::ref(list), "v1beta1");
}

int main() {
  // Registering fills the shared scheme with the kinds of both versions: call it once first.
  api::v1beta1::Register();
  for (auto encoded : {label_pod(), label_pod_list()}) {
    if (!encoded) {
      std::cerr << "error: " << encoded.error() << '\n';
      return 1;
    }
    std::cout << *encoded << '\n';
  }
  return 0;
}
