// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/io/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "zefra/base/io/errno_text.h"

namespace zefra::io {
namespace {

Error errno_error(int error_number) {
  Error error = make_error(errno_text(error_number));
  error.code = error_number;
  return error;
}

}  // namespace

VoidResult write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno_error(errno);
    // A non-blocking descriptor shared with another process: wait until it drains. POLLERR or
    // POLLHUP wake us too, and the next write reports what they mean.
    pollfd ready{fd, POLLOUT, 0};
    if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return errno_error(errno);
  }
  return {};
}

}  // namespace zefra::io
