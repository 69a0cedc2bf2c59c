// SPDX-License-Identifier: Apache-2.0
// The dense pod list of the large-list benchmark, built in memory (internal version): per pod an
// id with metadata, two labels, a desired manifest of two containers (command, two ports, two
// env entries) and a current state with the status of both containers, one running since a
// given instant. About 1.2 kB of v1beta1 JSON per pod, more values per byte than most lists.
#pragma once

#include <string>

#include "zefra/base/time/time.h"
#include "zefra/pkg/api/types.h"

namespace zefra::bench {

inline api::Container dense_container(int pod, int index) {
  api::Container c;
  c.Name = "app-" + std::to_string(index);
  c.Image = "app-" + std::to_string(index) + ":1." + std::to_string(pod % 97);
  c.Command = std::vector<std::string>{"/app", "-v"};
  api::Port http;
  http.ContainerPort = 8080;
  http.Protocol = "TCP";
  api::Port metrics;
  metrics.Name = "m";
  metrics.HostPort = 9100 + index;
  metrics.ContainerPort = 9100;
  c.Ports = std::vector<api::Port>{http, metrics};
  c.Env = std::vector<api::EnvVar>{{"N", std::to_string(pod)}, {"M", "1"}};
  c.ImagePullPolicy = "PullIfNotPresent";
  return c;
}

inline api::Pod dense_pod(int i, const util::Time& created, const util::Time& started) {
  api::Pod p;
  p.TypeMeta.Name = "pod-" + std::to_string(i);
  p.TypeMeta.CreationTimestamp = created;
  p.TypeMeta.ResourceVersion = std::to_string(1000 + i);
  p.Labels = std::map<std::string, std::string>{{"app", "web"}, {"tier", "fe"}};
  api::ContainerManifest& m = p.DesiredState.Manifest;
  m.Version = "v1beta1";
  m.ID = p.TypeMeta.Name;
  m.Containers = std::vector<api::Container>{dense_container(i, 0), dense_container(i, 1)};
  m.RestartPolicy.Always = std::make_shared<api::RestartPolicyAlways>();
  api::PodState& now = p.CurrentState;
  now.Status = "Running";
  now.Host = "node-" + std::to_string(i % 300);
  now.HostIP = "10.1." + std::to_string(i % 250) + ".1";
  now.PodIP = "10.2." + std::to_string(i % 250) + "." + std::to_string(i % 200 + 2);
  std::map<std::string, api::ContainerStatus> info;
  for (int c = 0; c < 2; ++c) {
    api::ContainerStatus status;
    status.State.Running = std::make_shared<api::ContainerStateRunning>();
    status.State.Running->StartedAt = started;
    status.RestartCount = c;
    status.Image = m.Containers->at(c).Image;
    info.emplace("app-" + std::to_string(c), std::move(status));
  }
  now.Info = api::PodInfo(std::move(info));
  return p;
}

inline api::PodList dense_pod_list(int pods) {
  const util::Time created = *time::parse_rfc3339("2014-10-01T12:00:00Z");
  const util::Time started = *time::parse_rfc3339("2014-10-01T12:00:05Z");
  api::PodList list;
  list.TypeMeta.ResourceVersion = "99";
  list.Items.emplace();
  list.Items->reserve(static_cast<std::size_t>(pods));
  for (int i = 0; i < pods; ++i) list.Items->push_back(dense_pod(i, created, started));
  return list;
}

}  // namespace zefra::bench
