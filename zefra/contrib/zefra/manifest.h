// SPDX-License-Identifier: Apache-2.0
// Shaping the manifest from image references and the ports their images expose. Pure data: no
// input or output happens here.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "zefra/base/error/error.h"
#include "zefra/pkg/api/v1beta1/types.h"

namespace zefra::cmd {

// The port keys an image exposes ("80/tcp", "53/udp"), without order or duplicates.
using ExposedPorts = std::set<std::string, std::less<>>;

// The text after the last "/" of an image reference; the whole reference when it has none.
std::string parseDockerImage(std::string_view imageName);

// One container for an image reference: named after the base name, with one port entry per
// exposed port. A port text that is a range of ports ("8000-8002": two unsigned decimal numbers
// of at most 65535 around one "-", the first not above the second) stands for each port of it,
// as if the key had been reported once per port ("8000/tcp", "8001/tcp", "8002/tcp"); a port
// that a range and another key both name is listed once. A port's protocol is the key's protocol
// text with every letter in its simple Unicode upper case ("é" gives "É"; "ß" has none and stays);
// bytes that are not valid UTF-8 stay as they are. Fails with "failed to parse port %q: %v" when a
// port text is neither a range nor a decimal integer of 64 bits.
Result<api::v1beta1::Container> assemble_container(std::string_view imageName,
                                                   std::string_view baseName,
                                                   const ExposedPorts& ports);

// The manifest of a pod named `podName` holding `containers`, restarting them always.
api::v1beta1::ContainerManifest assemble_manifest(std::string_view podName,
                                                  std::vector<api::v1beta1::Container> containers);

}  // namespace zefra::cmd
