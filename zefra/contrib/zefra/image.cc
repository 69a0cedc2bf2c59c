#include "zefra/contrib/zefra/image.h"

#include "zefra/base/json/json.h"

namespace zefra::cmd::docker {

Result<Image> decode_image(std::string_view body) {
  Image image;
  ZEFRA_TRY(json::unmarshal(body, image));
  return image;
}

ExposedPorts exposed_ports(const Image& image) {
  ExposedPorts ports;
  if (image.Config && image.Config->ExposedPorts) {
    for (const auto& [key, ignored] : *image.Config->ExposedPorts) ports.insert(key);
  }
  return ports;
}

}  // namespace zefra::cmd::docker
