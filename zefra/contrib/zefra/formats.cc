// SPDX-License-Identifier: Apache-2.0
#include "zefra/contrib/zefra/formats.h"

#include <array>

#include "zefra/base/json/json.h"
#include "zefra/base/yaml/writer.h"

namespace zefra::cmd {
namespace {

Result<std::string> render_json(const api::v1beta1::ContainerManifest& manifest) {
  return json::marshal_indent(manifest, "", "  ");
}

Result<std::string> render_yaml(const api::v1beta1::ContainerManifest& manifest) {
  return yaml::marshal(manifest);
}

// The array's length is deduced from its rows, and as a constant it is ready before any dynamic
// initialization runs.
constexpr std::array kFormats = {
    OutputFormat{"json", "generate json manifest", "JSON", render_json},
    OutputFormat{"yaml", "generate yaml manifest", "YAML", render_yaml},
};

}  // namespace

// The span borrows the table, which has static storage, so it stays valid until the program ends.
std::span<const OutputFormat> output_formats() { return kFormats; }

}  // namespace zefra::cmd
