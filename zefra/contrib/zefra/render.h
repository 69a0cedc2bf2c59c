// The renderer seam's production form: indented JSON (empty prefix, two-space indent) or YAML.
// Running out of memory while rendering fails with kOutOfMemory.
#pragma once

#include <string>

#include "zefra/base/error/error.h"
#include "zefra/contrib/zefra/seams.h"

namespace zefra::cmd {

Result<std::string> render_manifest(const api::v1beta1::ContainerManifest& manifest, Format format);

}  // namespace zefra::cmd
