// SPDX-License-Identifier: Apache-2.0
#include "zefra/contrib/zefra/render.h"

#include "zefra/base/error/internal/out_of_memory.h"

namespace zefra::cmd {

// Calls the format's own render function inside out_of_memory_as_error, which turns a thrown
// bad_alloc or length_error into an error value.
Result<std::string> render_manifest(const api::v1beta1::ContainerManifest& manifest,
                                    const OutputFormat& format) {
  return out_of_memory_as_error([&] { return format.render(manifest); });
}

}  // namespace zefra::cmd
