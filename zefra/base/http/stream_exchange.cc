// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/http/stream_exchange.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace zefra::http {
namespace {

constexpr size_t kReadChunk = 64 * 1024;

StreamOutcome failed(StreamOutcome::Kind kind, int error_number, bool received) {
  StreamOutcome outcome;
  outcome.kind = kind;
  outcome.error_number = error_number;
  outcome.received = received;
  return outcome;
}

}  // namespace

StreamOutcome exchange_over(int fd, std::string_view request, ResponseReader& reader) {
  while (!request.empty()) {
    // MSG_NOSIGNAL: a daemon that went away must give an error value, not kill us with SIGPIPE.
    ssize_t n = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(StreamOutcome::Kind::kWriteFailed, errno, false);
    }
    request.remove_prefix(static_cast<size_t>(n));
  }

  // Left uninitialised: only the bytes a read filled are looked at.
  char buffer[kReadChunk];
  bool received = false;
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof(buffer));
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(StreamOutcome::Kind::kReadFailed, errno, received);
    }
    received = received || n > 0;
    auto progress =
        n == 0 ? reader.finish() : reader.feed(std::string_view(buffer, static_cast<size_t>(n)));
    if (!progress) {
      StreamOutcome outcome = failed(StreamOutcome::Kind::kFramingFailed, 0, received);
      outcome.framing_error = std::move(progress).error();
      return outcome;
    }
    if (*progress == ResponseReader::Progress::kComplete) {
      StreamOutcome outcome;
      outcome.received = true;
      return outcome;
    }
  }
}

}  // namespace zefra::http
