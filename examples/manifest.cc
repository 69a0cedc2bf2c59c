// SPDX-License-Identifier: Apache-2.0
// Builds a v1beta1 ContainerManifest by hand, as the zefra command does, and prints it as
// indented JSON and as YAML.
#include <iostream>

#include "zefra/base/json/json.h"
#include "zefra/base/reflect/ensure.h"
#include "zefra/base/yaml/writer.h"
#include "zefra/pkg/api/v1beta1/types.h"

using namespace zefra;

int main() {
  api::v1beta1::ContainerManifest manifest;
  manifest.Version = "v1beta1";
  manifest.ID = "web-pod";
  ensure(manifest.RestartPolicy.Always);  // a present, empty record: "always": {}

  api::v1beta1::Container& web = ensure(manifest.Containers).emplace_back();
  web.Name = "web";
  web.Image = "user/web:1.2";
  ensure(web.Ports).push_back({.Name = "http", .ContainerPort = 80, .Protocol = "TCP"});
  ensure(web.Env).push_back({.Name = "MODE", .Value = "production"});
  // Probed over HTTP on the port named "http": an IntOrString holding a text.
  api::v1beta1::HTTPGetAction& probe = ensure(ensure(web.LivenessProbe).HTTPGet);
  probe.Path = "/healthz";
  probe.Port = util::IntOrString::from_string("http");

  // Every record can be written as it is, with the JSON and YAML writers.
  auto json = json::marshal_indent(manifest, "", "  ");
  auto yaml = yaml::marshal(manifest);
  if (!json || !yaml) {
    std::cerr << "error: " << (json ? yaml.error() : json.error()) << '\n';
    return 1;
  }
  std::cout << *json << "\n---\n" << *yaml;
  return 0;
}
