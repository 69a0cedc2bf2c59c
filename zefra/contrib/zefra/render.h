// SPDX-License-Identifier: Apache-2.0
// The renderer seam's production form: the format's own renderer (see formats.h). Running out of
// memory while rendering fails with kOutOfMemory.
#pragma once

#include <string>

#include "zefra/base/error/error.h"
#include "zefra/contrib/zefra/seams.h"

namespace zefra::cmd {

Result<std::string> render_manifest(const api::v1beta1::ContainerManifest& manifest,
                                    const OutputFormat& format);

}  // namespace zefra::cmd
