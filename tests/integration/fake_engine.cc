/*
 * Serves scripted HTTP answers from background threads. One acceptor thread waits on the listening
 * socket and a stop pipe, and starts a worker for each connection. The worker collects bytes up to
 * a blank line, records the request and calls the script, which writes the answer and decides
 * whether the connection stays open. The mutex guards the recorded requests, the open descriptors
 * and the worker list, while the script runs outside it, so scripts on different connections may
 * overlap.
 */
#include "tests/integration/fake_engine.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace zefra::testing {
namespace {

// Reads errno, so call it directly after the failing system call.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

bool FakeConnection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would
    // end the test process.
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;  // the client went away; the test looks at what it saw
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void FakeConnection::reset() {
  // Lingering for zero seconds makes the later close in forget() send a TCP reset instead of an
  // orderly end.
  linger abort_on_close{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof(abort_on_close));
  ::shutdown(fd_, SHUT_RD);
}

std::string FakeEngine::response(int status, std::string_view body,
                                 std::string_view extra_headers) {
  // Each extra header must bring its own \r\n, because the blank line follows directly.
  return "HTTP/1.1 " + std::to_string(status) +
         " Fake\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
         std::string(extra_headers) + "\r\n" + std::string(body);
}

std::unique_ptr<FakeEngine> FakeEngine::on_unix(const std::string& socket_path, FakeScript script) {
  ::unlink(socket_path.c_str());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The >= leaves room for the terminating zero byte, which the zeroed address supplies.
  if (socket_path.size() >= sizeof(address.sun_path)) throw std::runtime_error("path too long");
  std::memcpy(address.sun_path, socket_path.data(), socket_path.size());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) fail("bind");
  if (::listen(fd, 16) != 0) fail("listen");
  return std::unique_ptr<FakeEngine>(
      new FakeEngine(fd, "unix://" + socket_path, 0, std::move(script), true));
}

std::unique_ptr<FakeEngine> FakeEngine::resetting_unix(const std::string& socket_path) {
  auto engine = on_unix(socket_path, nullptr);
  // Must be set before a client connects: serve() reads it first and then never reaches the null
  // script.
  engine->read_requests_ = false;
  return engine;
}

std::unique_ptr<FakeEngine> FakeEngine::on_tcp(FakeScript script) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port stays 0, so the kernel picks a free one and getsockname reads it back.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) fail("bind");
  if (::listen(fd, 16) != 0) fail("listen");
  socklen_t length = sizeof(address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  int port = ntohs(address.sin_port);
  return std::unique_ptr<FakeEngine>(
      new FakeEngine(fd, "tcp://127.0.0.1:" + std::to_string(port), port, std::move(script), true));
}

FakeEngine::FakeEngine(int listen_fd, std::string endpoint, int port, FakeScript script,
                       bool read_requests)
    : listen_fd_(listen_fd),
      endpoint_(std::move(endpoint)),
      port_(port),
      script_(std::move(script)),
      read_requests_(read_requests) {
  // The pipe must exist before the thread starts, as accept_loop() polls it.
  if (::pipe(stop_pipe_) != 0) fail("pipe");
  acceptor_ = std::thread([this] { accept_loop(); });
}

FakeEngine::~FakeEngine() {
  char byte = 0;
  (void)::write(stop_pipe_[1], &byte, 1);
  // Joined first, so no new worker or descriptor can appear while the rest is torn down.
  acceptor_.join();
  {
    std::lock_guard lock(mutex_);
    // Wakes workers blocked in read or poll. They close their descriptors themselves in forget(),
    // which needs the mutex, so it is released before the joins.
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  for (auto& worker : workers_) worker.join();
  ::close(listen_fd_);
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
}

std::vector<FakeRequest> FakeEngine::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void FakeEngine::accept_loop() {
  while (true) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections_;
    // Held until the worker is stored, so forget() cannot run before the descriptor is listed.
    std::lock_guard lock(mutex_);
    open_fds_.push_back(fd);
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

void FakeEngine::serve(int fd) {
  FakeConnection connection(fd);
  if (!read_requests_) {
    // Wait for the request to sit unread in our queue, then close over it.
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 5000);
    forget(fd);
    return;
  }
  std::string pending;
  char buffer[4096];
  bool keep_open = true;
  while (keep_open) {
    size_t end;
    while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = ::read(fd, buffer, sizeof(buffer));
      if (n <= 0) {
        keep_open = false;
        break;
      }
      pending.append(buffer, static_cast<size_t>(n));
    }
    if (!keep_open) break;
    FakeRequest request;
    // Keeps the last header's \r\n and drops the blank line. Bytes after it stay in pending as the
    // start of the next request.
    request.head = pending.substr(0, end + 2);
    pending.erase(0, end + 4);
    size_t first_space = request.head.find(' ');
    size_t second_space = request.head.find(' ', first_space + 1);
    request.target = request.head.substr(first_space + 1, second_space - first_space - 1);
    {
      std::lock_guard lock(mutex_);
      // Taken under the same lock as the push, so index equals the position in requests(), counted
      // across connections.
      request.index = static_cast<int>(requests_.size());
      requests_.push_back(request);
    }
    keep_open = script_(connection, request);
  }
  forget(fd);
}

void FakeEngine::forget(int fd) {
  std::lock_guard lock(mutex_);
  // Removed and closed under one lock, so the destructor cannot shut down a descriptor number that
  // has been reused.
  std::erase(open_fds_, fd);
  ::close(fd);
}

}  // namespace zefra::testing
