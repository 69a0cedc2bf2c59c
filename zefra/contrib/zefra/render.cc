#include "zefra/contrib/zefra/render.h"

#include <new>

#include "zefra/base/json/json.h"
#include "zefra/base/yaml/writer.h"

namespace zefra::cmd {

Result<std::string> render_manifest(const api::v1beta1::ContainerManifest& manifest,
                                    Format format) {
  try {
    if (format == Format::kJson) return json::marshal_indent(manifest, "", "  ");
    return yaml::marshal(manifest);
  } catch (const std::bad_alloc&) {
    return make_error(std::string(kOutOfMemory));
  }
}

}  // namespace zefra::cmd
