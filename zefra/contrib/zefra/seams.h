// SPDX-License-Identifier: Apache-2.0
// The two seams of the run: the engine client that tells which ports an image exposes, and the
// renderer that turns the finished manifest into the output bytes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "zefra/base/error/error.h"
#include "zefra/base/error/internal/out_of_memory.h"
#include "zefra/base/http/proxy.h"
#include "zefra/contrib/zefra/formats.h"
#include "zefra/contrib/zefra/manifest.h"
#include "zefra/pkg/api/v1beta1/types.h"

namespace zefra::cmd {

// The cause given when a step could not get the memory it needed.
using zefra::kOutOfMemory;

class Engine {
 public:
  virtual ~Engine() = default;
  // The exposed-port set of the image named by `reference`, passed as given on the command line.
  virtual Result<ExposedPorts> inspect(std::string_view reference) = 0;
};

// Checks and stores the endpoint text; makes no contact with the daemon. The run's environment
// is handed down for whatever else the engine client reads from it (the proxy variables).
using ConnectEngine = std::function<Result<std::unique_ptr<Engine>>(
    std::string_view endpoint, const http::EnvironmentLookup& environment)>;

// The whole output text of the manifest in the chosen format.
using RenderManifest =
    std::function<Result<std::string>(const api::v1beta1::ContainerManifest&, const OutputFormat&)>;

}  // namespace zefra::cmd
