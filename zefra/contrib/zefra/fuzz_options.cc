// Splits the input on NUL bytes into an argument list and parses it against a fresh set holding
// every option the command has, registered as start-up registers them; parsing, reporting and
// the listing must never crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zefra/base/flag/flag.h"
#include "zefra/base/log/leveled_options.h"
#include "zefra/contrib/zefra/run.h"
#include "zefra/pkg/util/logs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  std::size_t start = 0;
  for (;;) {
    const auto end = input.find('\0', start);
    args.emplace_back(input.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }

  zefra::flag::Set set;
  zefra::log::register_leveled_logger_options(set);
  zefra::util::init_logs(set);
  zefra::cmd::register_options(set);

  const zefra::flag::ParseResult result = set.parse(args);
  if (result.args.size() > args.size()) __builtin_trap();
  const std::string report = set.report(result, "./zefra");
  if (result.kind != zefra::flag::ParseResult::Kind::kOk && report.empty()) __builtin_trap();
  for (const char* name : {"stderrthreshold", "vmodule", "log_backtrace_at", "v"}) {
    static_cast<void>(set.lookup(name)->value->string());
  }
  return 0;
}
