// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/log/fatal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace zefra::log {

std::string fatal_line(std::string_view message, const std::tm& local_time) {
  char stamp[64];
  // Out-of-range fields (a year past 9999) widen the text rather than truncate it.
  const int n = std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d ",
                              local_time.tm_year + 1900, local_time.tm_mon + 1, local_time.tm_mday,
                              local_time.tm_hour, local_time.tm_min, local_time.tm_sec);
  std::string line(stamp, n > 0 ? static_cast<std::size_t>(n) : 0);
  line += message;
  if (line.empty() || line.back() != '\n') line += '\n';
  return line;
}

std::string fatal_line(std::string_view message) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return fatal_line(message, local);
}

void write_fatal_line(std::string_view message) {
  const std::string line = fatal_line(message);
  // One write keeps the line whole next to other writers; the loop only finishes a short write.
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere left to report the failure
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace zefra::log
