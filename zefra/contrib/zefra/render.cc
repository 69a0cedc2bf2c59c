// SPDX-License-Identifier: Apache-2.0
#include "zefra/contrib/zefra/render.h"

#include <new>

namespace zefra::cmd {

// Calls the renderer held by the chosen format and converts a std::bad_alloc into an error result,
// which run reports like other render failures.
Result<std::string> render_manifest(const api::v1beta1::ContainerManifest& manifest,
                                    const OutputFormat& format) {
  try {
    return format.render(manifest);
  } catch (const std::bad_alloc&) {
    return make_error(std::string(kOutOfMemory));
  }
}

}  // namespace zefra::cmd
