// SPDX-License-Identifier: Apache-2.0
// zefra: bootstraps a pod manifest from container images.
//
// Start-up runs explicitly, in dependency order: the leveled logger's options, the utility
// package's option and forced logtostderr, the API registrations, then the command's options.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "zefra/base/flag/flag.h"
#include "zefra/base/io/write_all.h"
#include "zefra/base/log/fatal.h"
#include "zefra/base/log/leveled_options.h"
#include "zefra/contrib/zefra/engine_adapter.h"
#include "zefra/contrib/zefra/render.h"
#include "zefra/contrib/zefra/run.h"
#include "zefra/pkg/api/register.h"
#include "zefra/pkg/api/v1beta1/register.h"
#include "zefra/pkg/util/logs.h"

namespace {

int run_command(int argc, char** argv) {
  using namespace zefra;
  flag::Set& options = flag::command_line();
  log::register_leveled_logger_options(options);
  util::init_logs(options);
  api::Register();
  api::v1beta1::Register();
  cmd::Options own = cmd::register_options(options);

  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  cmd::Environment env;
  env.getenv = [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  env.connect = cmd::connect_engine;
  env.render = cmd::render_manifest;

  cmd::Outcome outcome = cmd::run(options, own, argc > 0 ? argv[0] : "zefra", args, env);
  // Diagnostics go out whole or as far as standard error takes them; nowhere is left to report to.
  static_cast<void>(io::write_all(STDERR_FILENO, outcome.diagnostics));
  if (!outcome.fatal.empty()) log::write_fatal_line(outcome.fatal);
  if (outcome.status != 0) return outcome.status;
  // The whole manifest or a failure. A reader that went away (zefra ... | head -c0) wanted no
  // more and is no failure; anything else leaves the manifest incomplete, which the status says
  // (the bytes already written cannot be taken back).
  if (auto written = io::write_all(STDOUT_FILENO, outcome.standard_output);
      !written && written.error().code != EPIPE) {
    log::write_fatal_line("failed to write the manifest: " + written.error().message);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that went away (zefra -json ... | head -c0) must not end us with SIGPIPE: the write
  // reports EPIPE instead, which the command takes as the reader's choice.
  std::signal(SIGPIPE, SIG_IGN);
  // The seams turn running out of memory into an error of their own; this catches the rest
  // (start-up, options, assembly), which ends like every other fault.
  try {
    return run_command(argc, argv);
  } catch (const std::bad_alloc&) {
    zefra::log::write_fatal_line(zefra::cmd::kOutOfMemory);
    return 1;
  }
}
