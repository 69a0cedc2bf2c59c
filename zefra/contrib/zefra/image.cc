// SPDX-License-Identifier: Apache-2.0
#include "zefra/contrib/zefra/image.h"

#include "zefra/base/json/json.h"

namespace zefra::cmd::docker {

// Decodes an engine's image record from JSON and reduces its configuration to a sorted set of port
// keys.
#define ZEFRA_RECORDS "zefra/contrib/zefra/image.def"
#define ZEFRA_RECORDS_PACKAGE "docker"
#include "zefra/base/reflect/define_records.h"

Result<Image> decode_image(std::string_view body) {
  Image image;
  ZEFRA_TRY(json::unmarshal(body, image));
  return image;
}

ExposedPorts exposed_ports(const Image& image) {
  ExposedPorts ports;
  // The configuration and the port map inside it may each be absent; either way the set stays
  // empty.
  if (image.Config && image.Config->ExposedPorts) {
    for (const auto& [key, ignored] : *image.Config->ExposedPorts) ports.insert(key);
  }
  return ports;
}

}  // namespace zefra::cmd::docker
