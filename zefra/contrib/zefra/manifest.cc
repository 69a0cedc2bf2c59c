// SPDX-License-Identifier: Apache-2.0
#include "zefra/contrib/zefra/manifest.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>

#include "zefra/base/strconv/internal/strconv.h"
#include "zefra/base/strconv/internal/unicode_case.h"

namespace zefra::cmd {

namespace v1beta1 = api::v1beta1;

std::string parseDockerImage(std::string_view imageName) {
  std::size_t slash = imageName.rfind('/');
  return std::string(slash == std::string_view::npos ? imageName : imageName.substr(slash + 1));
}

namespace {

// A port key split as users read it: "8080/tcp/extra" is port 8080, protocol tcp.
struct PortKey {
  std::string_view key;
  std::string_view port;
  std::string_view protocol;
  std::int64_t number = 0;
};

PortKey split_port_key(std::string_view key) {
  PortKey split{key, key, "tcp"};
  if (std::size_t slash = key.find('/'); slash != std::string_view::npos) {
    split.port = key.substr(0, slash);
    std::string_view rest = key.substr(slash + 1);
    split.protocol = rest.substr(0, rest.find('/'));
  }
  return split;
}

}  // namespace

Result<v1beta1::Container> assemble_container(std::string_view imageName, std::string_view baseName,
                                              const ExposedPorts& ports) {
  v1beta1::Container container;
  container.Name = std::string(baseName);
  container.Image = std::string(imageName);

  std::vector<PortKey> keys;
  keys.reserve(ports.size());
  for (const std::string& key : ports) {
    PortKey split = split_port_key(key);
    auto number = strconv::parse_int(split.port);
    if (!number) {
      return Error{"failed to parse port " + strconv::quote(split.port) + ": " +
                   number.error().message};
    }
    split.number = *number;
    keys.push_back(split);
  }
  // The same image gives the same bytes on every run: ports in numeric order, then by protocol,
  // then by the whole key ("80/udp" before "8080/tcp" before "9000/tcp").
  std::sort(keys.begin(), keys.end(), [](const PortKey& a, const PortKey& b) {
    return std::tie(a.number, a.protocol, a.key) < std::tie(b.number, b.protocol, b.key);
  });

  for (const PortKey& key : keys) {
    v1beta1::Port port;
    port.Name = container.Name + "-" + std::string(key.protocol) + "-" + std::string(key.port);
    port.ContainerPort = key.number;
    port.Protocol = strconv::to_upper(key.protocol);
    if (!container.Ports) container.Ports.emplace();
    container.Ports->push_back(std::move(port));
  }
  return container;
}

v1beta1::ContainerManifest assemble_manifest(std::string_view podName,
                                             std::vector<v1beta1::Container> containers) {
  v1beta1::ContainerManifest manifest;
  manifest.Version = "v1beta1";
  manifest.ID = std::string(podName) + "-pod";
  manifest.Containers = std::move(containers);
  manifest.RestartPolicy.Always = std::make_shared<v1beta1::RestartPolicyAlways>();
  return manifest;
}

}  // namespace zefra::cmd
