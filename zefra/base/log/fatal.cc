// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/log/fatal.h"

#include <unistd.h>

#include <cstdio>

#include "zefra/base/error/error.h"
#include "zefra/base/io/write_all.h"

namespace zefra::log {

std::string fatal_line(std::string_view message, const std::tm& local_time) {
  char stamp[64];
  // Out-of-range fields (a year past 9999) widen the text rather than truncate it.
  const int n = std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d ",
                              local_time.tm_year + 1900, local_time.tm_mon + 1, local_time.tm_mday,
                              local_time.tm_hour, local_time.tm_min, local_time.tm_sec);
  std::string line(stamp, n > 0 ? static_cast<std::size_t>(n) : 0);
  append_terminal_line(line, message);
  return line;
}

std::string fatal_line(std::string_view message) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return fatal_line(message, local);
}

void write_fatal_line(std::string_view message) {
  // The result is not examined: with standard error gone there is nowhere left to report to.
  static_cast<void>(io::write_all(STDERR_FILENO, fatal_line(message)));
}

}  // namespace zefra::log
