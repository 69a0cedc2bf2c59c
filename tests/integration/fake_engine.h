// A scripted stand-in for the engine, for the faults a real daemon cannot be made to produce
// (cut bodies, resets, redirect loops, ...). It listens on a Unix socket or on 127.0.0.1 and hands
// each request to a script that writes whatever bytes the test needs.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zefra::testing {

struct FakeRequest {
  std::string head;    // request line and headers, up to the blank line
  std::string target;  // the request target as sent
  int index = 0;       // 0 for the first request the engine received, then 1, 2, ...
};

class FakeConnection {
 public:
  explicit FakeConnection(int fd) : fd_(fd) {}
  // False once the client has gone away.
  bool send(std::string_view bytes);
  // Ends the connection so that the client sees "connection reset by peer".
  void reset();
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Returns true to keep the connection open for another request.
using FakeScript = std::function<bool(FakeConnection&, const FakeRequest&)>;

class FakeEngine {
 public:
  static std::unique_ptr<FakeEngine> on_unix(const std::string& socket_path, FakeScript script);
  static std::unique_ptr<FakeEngine> on_tcp(FakeScript script);
  // A Unix-socket engine that resets each connection after the request arrived but before it was
  // read, which is how a Unix peer produces ECONNRESET.
  static std::unique_ptr<FakeEngine> resetting_unix(const std::string& socket_path);

  ~FakeEngine();

  std::string endpoint() const { return endpoint_; }
  int port() const { return port_; }
  int connections() const { return connections_.load(); }
  std::vector<FakeRequest> requests() const;

  // A complete response with Content-Length.
  static std::string response(int status, std::string_view body,
                              std::string_view extra_headers = "");

 private:
  FakeEngine(int listen_fd, std::string endpoint, int port, FakeScript script, bool read_requests);
  void accept_loop();
  void serve(int fd);
  void forget(int fd);  // closes a served connection

  int listen_fd_;
  int stop_pipe_[2] = {-1, -1};
  std::string endpoint_;
  int port_;
  FakeScript script_;
  bool read_requests_;
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<FakeRequest> requests_;
  std::vector<int> open_fds_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace zefra::testing
