// SPDX-License-Identifier: Apache-2.0
// The whole run over arbitrary arguments: the input is split on NUL bytes into an argument list
// and run against an engine whose images expose ports taken from the input as well. Whatever the
// bytes, the run must end with a status and either output or a message, never both.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "zefra/base/log/leveled_options.h"
#include "zefra/contrib/zefra/render.h"
#include "zefra/contrib/zefra/run.h"
#include "zefra/pkg/util/logs.h"

namespace {

using namespace zefra;

// Every reference exists and exposes the port keys given as the last argument, split at ",".
class EchoEngine final : public cmd::Engine {
 public:
  explicit EchoEngine(cmd::ExposedPorts ports) : ports_(std::move(ports)) {}
  Result<cmd::ExposedPorts> inspect(std::string_view reference) override {
    if (reference.starts_with("missing")) return Error{"no such image"};
    return ports_;
  }

 private:
  cmd::ExposedPorts ports_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  for (std::size_t start = 0;;) {
    const auto end = input.find('\0', start);
    args.emplace_back(input.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  cmd::ExposedPorts ports;
  for (std::string_view last = args.back(); !last.empty();) {
    const auto comma = last.find(',');
    ports.emplace(last.substr(0, comma));
    if (comma == std::string_view::npos) break;
    last.remove_prefix(comma + 1);
  }

  flag::Set set;
  log::register_leveled_logger_options(set);
  util::init_logs(set);
  const cmd::Options options = cmd::register_options(set);
  cmd::Environment env;
  env.getenv = [&](std::string_view) -> std::optional<std::string> { return args.front(); };
  env.connect = [&](std::string_view endpoint,
                    const http::EnvironmentLookup&) -> Result<std::unique_ptr<cmd::Engine>> {
    if (endpoint.empty()) __builtin_trap();  // an empty DOCKER_HOST never gets this far
    return std::unique_ptr<cmd::Engine>(std::make_unique<EchoEngine>(ports));
  };
  env.render = cmd::render_manifest;

  const cmd::Outcome outcome = cmd::run(set, options, "./zefra", args, env);
  const bool failed = outcome.status != 0;
  if (failed && !outcome.standard_output.empty()) __builtin_trap();
  if (failed && outcome.fatal.empty() && outcome.diagnostics.empty()) __builtin_trap();
  if (!failed && outcome.standard_output.empty()) __builtin_trap();
  return 0;
}
