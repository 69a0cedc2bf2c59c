/*
 * Renders a manifest as JSON indented by two spaces for kJson and as YAML otherwise, handing on
 * the marshaller's Result.
 */
#include "contrib/zefra/render.h"

#include "base/json/json.h"
#include "base/yaml/writer.h"

namespace zefra::cmd {

Result<std::string> render_manifest(const api::v1beta1::ContainerManifest& manifest,
                                    Format format) {
  if (format == Format::kJson) return json::marshal_indent(manifest, "", "  ");
  return yaml::marshal(manifest);
}

}  // namespace zefra::cmd
