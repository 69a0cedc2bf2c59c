// SPDX-License-Identifier: Apache-2.0
// The image record an engine reports for an inspected image, and the reading of its exposed
// ports. Every listed member is decoded and type-checked, although only the configuration's
// exposed ports are used.
#pragma once

#include <string>
#include <string_view>

#include "zefra/base/error/error.h"
#include "zefra/base/reflect/record.h"
#include "zefra/contrib/zefra/manifest.h"

namespace zefra::cmd::docker {

using namespace reflect::prelude;

#define ZEFRA_RECORDS "zefra/contrib/zefra/image.def"
#include "zefra/base/reflect/declare_records.h"

// Decodes an image record; the error is the JSON reader's own text.
Result<Image> decode_image(std::string_view body);

// The exposed-port set of an image. An image without a configuration exposes no ports.
ExposedPorts exposed_ports(const Image& image);

}  // namespace zefra::cmd::docker
