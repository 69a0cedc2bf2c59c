// SPDX-License-Identifier: Apache-2.0
#include "zefra/contrib/zefra/manifest.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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

// One port entry to be: the key as the engine reported it, or as it would have for this one port
// of a range.
struct PortKey {
  std::string key;
  std::size_t port_length = 0;  // the port text is the key's beginning
  std::string_view protocol;    // into the reported key
  std::int64_t number = 0;

  std::string_view port() const { return std::string_view(key).substr(0, port_length); }
};

// A key split as users read it: "8080/tcp/extra" is port text 8080, protocol tcp.
struct SplitKey {
  std::string_view port;
  std::string_view protocol;
};

SplitKey split_port_key(std::string_view key) {
  SplitKey split{key, "tcp"};
  if (std::size_t slash = key.find('/'); slash != std::string_view::npos) {
    split.port = key.substr(0, slash);
    std::string_view rest = key.substr(slash + 1);
    split.protocol = rest.substr(0, rest.find('/'));
  }
  return split;
}

struct PortRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

// "8000-8002": podman keeps EXPOSE 8000-8002/tcp as that one key, where Docker records one key
// per port. Only two unsigned decimal numbers of at most 65535 around one "-", the first not
// above the second, make a range; every other text is read as a single port.
std::optional<PortRange> port_range(std::string_view port) {
  constexpr std::uint64_t kHighestPort = 65535;
  const std::size_t dash = port.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  auto first = strconv::parse_uint(port.substr(0, dash));
  auto last = strconv::parse_uint(port.substr(dash + 1));
  if (!first || !last || *first > *last || *last > kHighestPort) return std::nullopt;
  return PortRange{static_cast<std::int64_t>(*first), static_cast<std::int64_t>(*last)};
}

// Appends the entries of one reported key: one, or one per port of its range.
VoidResult add_port_keys(std::string_view key, std::vector<PortKey>& keys) {
  const SplitKey split = split_port_key(key);
  const std::string_view after_port = key.substr(split.port.size());
  if (std::optional<PortRange> range = port_range(split.port)) {
    for (std::int64_t number = range->first; number <= range->last; ++number) {
      std::string port = std::to_string(number);
      keys.push_back({port + std::string(after_port), port.size(), split.protocol, number});
    }
    return {};
  }
  auto number = strconv::parse_int(split.port);
  if (!number) {
    return Error{"failed to parse port " + strconv::quote(split.port) + ": " +
                 number.error().message};
  }
  keys.push_back({std::string(key), split.port.size(), split.protocol, *number});
  return {};
}

}  // namespace

Result<v1beta1::Container> assemble_container(std::string_view imageName, std::string_view baseName,
                                              const ExposedPorts& ports) {
  v1beta1::Container container;
  container.Name = std::string(baseName);
  container.Image = std::string(imageName);

  // Room for the keys read; a range's ports are added as they are made.
  std::vector<PortKey> keys;
  keys.reserve(ports.size());
  for (const std::string& key : ports) ZEFRA_TRY(add_port_keys(key, keys));
  // The same image gives the same bytes on every run: ports in numeric order, then by protocol,
  // then by the whole key ("80/udp" before "8080/tcp" before "9000/tcp").
  const auto order = [](const PortKey& a, const PortKey& b) {
    return std::tie(a.number, a.protocol, a.key) < std::tie(b.number, b.protocol, b.key);
  };
  std::sort(keys.begin(), keys.end(), order);
  // The exposed ports are a set: a port that a range and a key of its own both name is one port.
  keys.erase(std::unique(keys.begin(), keys.end(),
                         [](const PortKey& a, const PortKey& b) { return a.key == b.key; }),
             keys.end());

  for (const PortKey& key : keys) {
    v1beta1::Port port;
    port.Name = container.Name + "-" + std::string(key.protocol) + "-" + std::string(key.port());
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
