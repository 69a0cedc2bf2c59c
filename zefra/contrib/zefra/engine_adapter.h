// SPDX-License-Identifier: Apache-2.0
// The engine seam's production form: the engine client, with the image record decoded into its
// exposed-port set. Running out of memory while fetching or decoding the record fails the
// inspection with kOutOfMemory (or with the transport's text naming it, when the transport noticed).
#pragma once

#include <memory>
#include <string_view>

#include "zefra/base/error/error.h"
#include "zefra/contrib/zefra/seams.h"

namespace zefra::cmd {

Result<std::unique_ptr<Engine>> connect_engine(std::string_view endpoint,
                                               const http::EnvironmentLookup& environment);

}  // namespace zefra::cmd
