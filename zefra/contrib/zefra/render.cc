#include "zefra/contrib/zefra/render.h"

#include "zefra/base/json/json.h"
#include "zefra/base/yaml/writer.h"

namespace zefra::cmd {

Result<std::string> render_manifest(const api::v1beta1::ContainerManifest& manifest,
                                    Format format) {
  if (format == Format::kJson) return json::marshal_indent(manifest, "", "  ");
  return yaml::marshal(manifest);
}

}  // namespace zefra::cmd
