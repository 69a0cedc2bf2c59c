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

// Turns image references and port keys into manifest structures. Each key is split, its number
// parsed and the results sorted before one port entry is written per key; the finished containers
// are then wrapped with a pod id and a restart policy. A port that is no number ends the assembly
// with an error, so no partial container is returned.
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

// A reported range, and the text after its port ("/tcp") that each of its ports' keys shares.
struct RangeKey {
  std::string_view after_port;
  std::string_view protocol;
  PortRange range;
};

// Reads one reported key: a single port becomes its entry, a range is kept for later.
VoidResult add_port_key(std::string_view key, std::vector<PortKey>& keys,
                        std::vector<RangeKey>& ranges) {
  const SplitKey split = split_port_key(key);
  if (std::optional<PortRange> range = port_range(split.port)) {
    ranges.push_back({key.substr(split.port.size()), split.protocol, *range});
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

// Appends one entry per port that the ranges cover, each port once: ranges that share the text
// after the port are taken in order and their overlaps skipped, so the work follows the ports
// named, not the sum of the ranges' sizes.
void add_range_ports(std::vector<RangeKey>& ranges, std::vector<PortKey>& keys) {
  std::sort(ranges.begin(), ranges.end(), [](const RangeKey& a, const RangeKey& b) {
    return std::tie(a.after_port, a.range.first) < std::tie(b.after_port, b.range.first);
  });
  std::int64_t next = 0;  // the lowest port of this text after the port not yet added
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const RangeKey& r = ranges[i];
    if (i == 0 || r.after_port != ranges[i - 1].after_port) next = 0;
    for (std::int64_t number = std::max(r.range.first, next); number <= r.range.last; ++number) {
      std::string port = std::to_string(number);
      keys.push_back({port + std::string(r.after_port), port.size(), r.protocol, number});
    }
    next = std::max(next, r.range.last + 1);
  }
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
  std::vector<RangeKey> ranges;
  for (const std::string& key : ports) ZEFRA_TRY(add_port_key(key, keys, ranges));
  add_range_ports(ranges, keys);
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
