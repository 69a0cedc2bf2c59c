// https endpoints verify the daemon's certificate: a self-signed one (trusted by no system root)
// must fail the request. The TLS server is `openssl s_server` on 127.0.0.1.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "zefra/contrib/zefra/engine/client.h"

extern char** environ;

namespace zefra::testing {
namespace {

int free_loopback_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

bool accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return ok;
}

class SelfSignedServer {
 public:
  SelfSignedServer() {
    dir_ = ::testing::TempDir() + "zefra-tls-" + std::to_string(::getpid());
    std::string make = "mkdir -p " + dir_ + " && openssl req -x509 -newkey ec -pkeyopt " +
                       "ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 -days 1 -keyout " +
                       dir_ + "/key.pem -out " + dir_ + "/cert.pem 2>/dev/null";
    if (std::system(make.c_str()) != 0) return;
    port_ = free_loopback_port();
    std::string accept = "127.0.0.1:" + std::to_string(port_);
    std::string cert = dir_ + "/cert.pem", key = dir_ + "/key.pem";
    std::vector<const char*> argv = {"openssl", "s_server",     "-quiet", "-www",
                                     "-accept", accept.c_str(), "-cert",  cert.c_str(),
                                     "-key",    key.c_str(),    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "openssl", &actions, nullptr, const_cast<char**>(argv.data()),
                     environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 100 && pid_ > 0 && !accepts(port_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~SelfSignedServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    // Best effort: a leftover folder under the temporary directory does no harm.
    [[maybe_unused]] int removed = std::system(("rm -rf " + dir_).c_str());
  }
  bool running() const { return pid_ > 0 && accepts(port_); }
  int port() const { return port_; }

 private:
  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

TEST(Tls, UntrustedCertificateFailsTheRequest) {
  SelfSignedServer server;
  ASSERT_TRUE(server.running()) << "openssl s_server did not start";
  std::string url = "https://127.0.0.1:" + std::to_string(server.port());
  auto client = engine::Client::create(url);
  ASSERT_TRUE(client.ok());
  auto record = client->fetch_image_record("user/web");
  ASSERT_FALSE(record.ok());
  const std::string& message = record.error().message;
  EXPECT_TRUE(message.starts_with("Get \"" + url + "/images/user/web/json\": ")) << message;
  EXPECT_NE(message.find("certificate"), std::string::npos) << message;
}

}  // namespace
}  // namespace zefra::testing
