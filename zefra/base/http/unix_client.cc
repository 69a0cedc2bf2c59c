// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/http/unix_client.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "zefra/base/http/stream_exchange.h"
#include "zefra/base/io/errno_text.h"

namespace zefra::http {
namespace {

// Closes the socket however the exchange ends.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

Error dial_error(std::string_view path, std::string_view step, int error_number) {
  return make_error("dial unix " + std::string(path) + ": " + std::string(step) + ": " +
                    io::errno_text(error_number));
}

// Go names an exchange on an unnamed client socket "unix @-><peer>".
Error exchange_error(std::string_view op, std::string_view path, int error_number) {
  std::string o(op);
  return make_error(o + " unix @->" + std::string(path) + ": " + o + ": " +
                    io::errno_text(error_number));
}

Result<int> dial(std::string_view path) {
  if (path.empty()) return make_error("dial unix: missing address");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The name must fit with its terminating NUL and must not hold one itself.
  if (path.size() >= sizeof(address.sun_path) || path.find('\0') != std::string_view::npos) {
    return dial_error(path, "connect", EINVAL);
  }
  std::memcpy(address.sun_path, path.data(), path.size());

  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return dial_error(path, "socket", errno);
  int rc;
  do {
    rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int saved = errno;
    ::close(fd);
    return dial_error(path, "connect", saved);
  }
  return fd;
}

std::string request_text(std::string_view target, std::string_view user_agent) {
  std::string request;
  request.reserve(target.size() + user_agent.size() + 80);
  request.append("GET ").append(target).append(" HTTP/1.1\r\n");
  // An empty Host is what the engine expects on its socket. Connection: close lets the daemon
  // drop the connection as soon as it answered; we close after the body either way.
  request.append("Host: \r\nUser-Agent: ").append(user_agent).append("\r\n");
  request.append("Connection: close\r\n\r\n");
  return request;
}

}  // namespace

Result<Response> unix_get(std::string_view socket_path, std::string_view target,
                          std::string_view user_agent) {
  ZEFRA_ASSIGN_OR_RETURN(auto fd, dial(socket_path));
  Socket socket(fd);

  ResponseReader reader;
  StreamOutcome outcome = exchange_over(socket.fd(), request_text(target, user_agent), reader);
  switch (outcome.kind) {
    case StreamOutcome::Kind::kComplete:
      return reader.take();
    case StreamOutcome::Kind::kWriteFailed:
      return exchange_error("write", socket_path, outcome.error_number);
    case StreamOutcome::Kind::kReadFailed:
      return exchange_error("read", socket_path, outcome.error_number);
    case StreamOutcome::Kind::kFramingFailed:
      break;
  }
  return std::move(outcome.framing_error);
}

}  // namespace zefra::http
