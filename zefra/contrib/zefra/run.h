// SPDX-License-Identifier: Apache-2.0
// The command's spine: options, validation, the loop over image references, assembly and
// rendering. `run` never writes or exits itself; it says what to write and with which status
// to end, so the whole flow can be driven from tests.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zefra/base/flag/flag.h"
#include "zefra/contrib/zefra/seams.h"

namespace zefra::cmd {

// "usage: zefra [-json|-yaml] -id=ID username/image1 ... username/imageN", one option for each
// output format.
std::string usage_line();

// The command's own options, registered last at start-up: one boolean per output format, then -id.
struct Options {
  std::vector<bool*> generate;  // in the order of output_formats()
  std::string* podName;
};
Options register_options(flag::Set& set);

struct Outcome {
  int status = 0;
  std::string standard_output;  // written with one write, only on success
  std::string diagnostics;      // written to standard error unchanged (option errors, listing)
  std::string fatal;            // a message for the fatal log line, when the run failed
};

struct Environment {
  // Every environment variable the run reads comes through here: DOCKER_HOST, and the proxy
  // variables, handed to the engine client.
  http::EnvironmentLookup getenv;
  ConnectEngine connect;
  RenderManifest render;
};

Outcome run(flag::Set& set, const Options& options, std::string_view program,
            std::span<const std::string> args, const Environment& env);

}  // namespace zefra::cmd
