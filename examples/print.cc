// SPDX-License-Identifier: Apache-2.0
// Prints an object in the forms people read: YAML and indented JSON of its v1beta1 encoding,
// with apiVersion and kind, in the members' encoding order, and a record of it with <<. The
// object may be const.
#include <iostream>

#include "zefra/base/reflect/ensure.h"
#include "zefra/pkg/api/register.h"
#include "zefra/pkg/api/types.h"
#include "zefra/pkg/api/v1beta1/register.h"
#include "zefra/pkg/runtime/print.h"

using namespace zefra;

api::Pod make_pod() {
  api::Pod pod;
  pod.TypeMeta.Name = "cache";
  ensure(pod.Labels)["tier"] = "backend";
  pod.DesiredState.Manifest.Version = "v1beta1";
  pod.DesiredState.Manifest.ID = "cache";
  ensure(pod.DesiredState.Manifest.Containers).push_back({.Name = "redis", .Image = "redis:7"});
  return pod;
}

int main() {
  api::v1beta1::Register();
  const api::Pod pod = make_pod();

  auto yaml = runtime::encode_yaml(api::Scheme(), pod, "v1beta1");
  if (!yaml) {
    std::cerr << "error: " << yaml.error() << '\n';
    return 1;
  }
  std::cout << *yaml << "---\n";

  auto json = runtime::encode_indented_json(api::Scheme(), pod, "v1beta1");
  if (!json) {
    std::cerr << "error: " << json.error() << '\n';
    return 1;
  }
  std::cout << *json << '\n';

  // The compact form, as a const object allows it too.
  std::cout << api::Scheme().EncodeToVersion(pod, "v1beta1").value_or("(failed)") << '\n';

  // Any record on its own, with <<: its YAML form, in its own version's keys, without an envelope.
  const api::Container& redis = pod.DesiredState.Manifest.Containers->front();
  std::cout << "---\n" << redis << '\n';
  return 0;
}
