// SPDX-License-Identifier: Apache-2.0
// The zefra binary itself under faults that only a whole process shows: running out of memory
// (an address-space limit set in the child) and a standard output whose reader has gone away.
// The engine is the scripted fake, on a Unix socket and on 127.0.0.1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/integration/fake_engine.h"

extern char** environ;

namespace zefra::testing {
namespace {

struct Exit {
  int status = -1;  // the exit status, or 128 + the signal that ended the process
  std::string out;
  std::string err;
};

struct Launch {
  std::vector<std::string> args;
  std::string docker_host;
  rlim_t address_space = 0;     // RLIMIT_AS for the child; 0 leaves it alone
  bool broken_stdout = false;   // standard output is a pipe that nobody reads
  bool nonblocking_stdout = false;    // O_NONBLOCK on standard output's pipe, read slowly
  const char* stdout_file = nullptr;  // standard output is this file instead of a pipe
};

std::string zefra_binary() {
  const char* path = std::getenv("ZEFRA_BINARY");
  return path == nullptr ? std::string() : path;
}

void drain(int out_fd, int err_fd, Exit& exit, bool slow) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&exit.out, &exit.err};
  int open = (out_fd >= 0) + (err_fd >= 0);
  char buffer[4096];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      if (slow && i == 0) ::usleep(500);  // the writer finds the pipe full time and again
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

Exit run_zefra(const Launch& launch) {
  const std::string binary = zefra_binary();
  std::vector<std::string> strings = {binary};
  strings.insert(strings.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> argv;
  for (auto& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry(*e);
    if (entry.starts_with("DOCKER_HOST=") || entry.starts_with("HTTP_PROXY=") ||
        entry.starts_with("http_proxy=")) {
      continue;
    }
    env_strings.emplace_back(entry);
  }
  env_strings.push_back("DOCKER_HOST=" + launch.docker_host);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
  if (launch.broken_stdout || launch.stdout_file != nullptr) {
    ::close(out[0]);  // before the fork, so no reader exists anywhere
    out[0] = -1;
  }
  if (launch.stdout_file != nullptr) {
    ::close(out[1]);
    out[1] = ::open(launch.stdout_file, O_WRONLY | O_CLOEXEC);
  }
  if (launch.nonblocking_stdout) ::fcntl(out[1], F_SETFL, ::fcntl(out[1], F_GETFL) | O_NONBLOCK);
  pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec: the test process has threads.
    if (launch.address_space != 0) {
      rlimit limit{launch.address_space, launch.address_space};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Exit exit;
  drain(out[0], err[0], exit, launch.nonblocking_stdout);
  int status = 0;
  ::waitpid(pid, &status, 0);
  exit.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exit;
}

std::string socket_path() {
  static int counter = 0;
  return ::testing::TempDir() + "zefra-cmd-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter++) + ".sock";
}

enum class Transport { kUnix, kTcp };

std::unique_ptr<FakeEngine> start(Transport transport, FakeScript script) {
  return transport == Transport::kUnix ? FakeEngine::on_unix(socket_path(), std::move(script))
                                       : FakeEngine::on_tcp(std::move(script));
}

const std::string kRecord = "{\"Config\":{\"ExposedPorts\":{\"80/tcp\":{}}}}";

class CommandFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (zefra_binary().empty()) GTEST_SKIP() << "ZEFRA_BINARY names no zefra binary";
  }
};

// One fatal log line: the stamp, then the message.
::testing::AssertionResult is_fatal_line(const std::string& text, const std::string& pattern) {
  static const std::regex kStamp(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )");
  std::smatch match;
  if (!std::regex_search(text, match, kStamp, std::regex_constants::match_continuous) ||
      text.find('\n') != text.size() - 1 ||
      !std::regex_match(text.substr(match.length()), std::regex(pattern + "\n"))) {
    return ::testing::AssertionFailure() << "not one fatal line matching " << pattern << ": "
                                         << text;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(CommandFaults, BrokenStandardOutputIsNotReported) {
  for (Transport transport : {Transport::kUnix, Transport::kTcp}) {
    auto fake = start(transport, [](FakeConnection& c, const FakeRequest&) {
      c.send(FakeEngine::response(200, kRecord));
      return true;
    });
    for (const char* form : {"-json", "-yaml"}) {
      SCOPED_TRACE(std::string(form) + (transport == Transport::kUnix ? " over unix" : " over tcp"));
      Exit exit = run_zefra({{form, "user/web"}, fake->endpoint(), 0, true});
      EXPECT_EQ(exit.status, 0);
      EXPECT_EQ(exit.err, "");
      // The same run with a reader gives the manifest, so the run above did reach its write.
      Exit read = run_zefra({{form, "user/web"}, fake->endpoint()});
      EXPECT_EQ(read.status, 0) << read.err;
      EXPECT_NE(read.out.find("web-tcp-80"), std::string::npos) << read.out;
    }
  }
}

// A reference the engine would clean into another path ends the run before any request: the
// engine sees no connection at all, even when the refused reference is not the first.
TEST_F(CommandFaults, RefusedReferenceReachesNoEngine) {
  for (Transport transport : {Transport::kUnix, Transport::kTcp}) {
    auto fake = start(transport, [](FakeConnection& c, const FakeRequest&) {
      c.send(FakeEngine::response(200, kRecord));
      return true;
    });
    struct Case {
      std::vector<std::string> args;
      std::string refused;
    };
    const Case cases[] = {
        {{"-json", "web/"}, "web/"},
        {{"-yaml", "--", "../../containers/xx"}, "../../containers/xx"},
        {{"-id=p", "-json", "user/web", "web/../web"}, "web/../web"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.refused + (transport == Transport::kUnix ? " over unix" : " over tcp"));
      Exit exit = run_zefra({c.args, fake->endpoint()});
      EXPECT_EQ(exit.status, 1);
      EXPECT_EQ(exit.out, "");
      EXPECT_TRUE(is_fatal_line(
          exit.err, std::regex_replace("failed to inspect image \"" + c.refused + "\": ",
                                       std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                        R"(reference has an empty, "\." or "\.\." path segment)"));
    }
    EXPECT_EQ(fake->connections(), 0);
  }
}
// The manifest goes out whole: a non-blocking pipe (a parent may leave standard output so) that
// fills up many times over is waited on, not given up on.
TEST_F(CommandFaults, LargeManifestReachesASlowNonBlockingReaderWhole) {
  std::string ports;
  for (int port = 1; port <= 6000; ++port) {
    ports += (ports.empty() ? "\"" : ",\"") + std::to_string(port) + "/tcp\":{}";
  }
  const std::string record = "{\"Config\":{\"ExposedPorts\":{" + ports + "}}}";
  for (Transport transport : {Transport::kUnix, Transport::kTcp}) {
    auto fake = start(transport, [&record](FakeConnection& c, const FakeRequest&) {
      c.send(FakeEngine::response(200, record));
      return true;
    });
    for (const char* form : {"-json", "-yaml"}) {
      SCOPED_TRACE(std::string(form) +
                   (transport == Transport::kUnix ? " over unix" : " over tcp"));
      Launch launch{{form, "user/web"}, fake->endpoint()};
      launch.nonblocking_stdout = true;
      Exit exit = run_zefra(launch);
      EXPECT_EQ(exit.status, 0) << exit.err;
      EXPECT_EQ(exit.err, "");
      ASSERT_GT(exit.out.size(), 300000u);
      const std::string last = std::string(form) == "-json" ? "\"web-tcp-6000\"" : "web-tcp-6000\n";
      EXPECT_NE(exit.out.find(last), std::string::npos);
      EXPECT_TRUE(exit.out.ends_with(std::string(form) == "-json" ? "}\n}" : "always: {}\n"))
          << exit.out.substr(exit.out.size() - 40);
    }
  }
}

// A write that fails for any cause but a reader that went away ends the run with one fatal line
// naming the cause, status 1.
TEST_F(CommandFaults, FailedWriteOfTheManifestIsOneFatalLine) {
  auto fake = start(Transport::kUnix, [](FakeConnection& c, const FakeRequest&) {
    c.send(FakeEngine::response(200, kRecord));
    return true;
  });
  for (const char* form : {"-json", "-yaml"}) {
    SCOPED_TRACE(form);
    Launch launch{{form, "user/web"}, fake->endpoint()};
    launch.stdout_file = "/dev/full";
    Exit exit = run_zefra(launch);
    EXPECT_EQ(exit.status, 1);
    EXPECT_TRUE(is_fatal_line(exit.err, "failed to write the manifest: no space left on device"));
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // the sanitizers reserve far more address space than any limit
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Address space for the child. The command itself runs in under 16 MB, libcurl included.
// kSmall cannot hold the two large bodies below; kTight holds the 60 MB text but leaves too
// little to decode it, so that one fails in the JSON reader rather than in the transport. A body
// that grows by doubling peaks near 100 MB while it is received (how far past 96 MB depends on
// how the bytes arrive), and decoding needs a copy on top of the 64 MB it ends in; over TCP,
// libcurl and OpenSSL map several megabytes more, so that transport gets more room.
constexpr rlim_t kSmall = 192ull << 20;
constexpr rlim_t kTight = 120ull << 20;
constexpr rlim_t kTightTcp = 132ull << 20;

enum class Body { kEndlessChunks, kAnnounced200MB, kText60MB };

FakeScript hostile(Body body) {
  return [body](FakeConnection& c, const FakeRequest&) {
    const std::string mb(1 << 20, 'a');
    switch (body) {
      case Body::kEndlessChunks: {
        c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
        const std::string chunk = "100000\r\n" + mb + "\r\n";
        while (c.send(chunk)) {
        }
        break;
      }
      case Body::kAnnounced200MB: {
        c.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(200 << 20) + "\r\n\r\n");
        for (int i = 0; i < 200 && c.send(mb); ++i) {
        }
        break;
      }
      case Body::kText60MB: {
        // A record whose one text is 60 MB: the transport holds it, the reader needs a copy.
        const size_t size = 60;
        c.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string((size << 20) + 9) +
               "\r\n\r\n{\"Id\":\"");
        for (size_t i = 0; i < size && c.send(mb); ++i) {
        }
        c.send("\"}");
        break;
      }
    }
    return false;
  };
}

// Running out of memory ends the run like every other fault: one fatal line naming the inspection
// and the cause, status 1, nothing on standard output; over both transports, for both forms.
TEST_F(CommandFaults, OutOfMemoryIsOneFatalLine) {
  if (kSanitized) GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
  struct Case {
    Transport transport;
    Body body;
    rlim_t limit;
    const char* form;
    std::string cause;  // what follows the inspection's context
  };
  const std::string tcp_context = "Get \"http://127\\.0\\.0\\.1:[0-9]+/images/user/web/json\": ";
  const Case cases[] = {
      {Transport::kUnix, Body::kEndlessChunks, kSmall, "-json", "out of memory"},
      {Transport::kUnix, Body::kAnnounced200MB, kSmall, "-yaml", "out of memory"},
      {Transport::kUnix, Body::kText60MB, kTight, "-json", "out of memory"},
      {Transport::kTcp, Body::kEndlessChunks, kSmall, "-yaml", tcp_context + "out of memory"},
      {Transport::kTcp, Body::kAnnounced200MB, kSmall, "-json", tcp_context + "out of memory"},
      {Transport::kTcp, Body::kText60MB, kTightTcp, "-yaml", "out of memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + (c.transport == Transport::kUnix ? " unix " : " tcp ") +
                 std::to_string(static_cast<int>(c.body)));
    auto fake = start(c.transport, hostile(c.body));
    Exit exit = run_zefra({{c.form, "user/web"}, fake->endpoint(), c.limit});
    EXPECT_EQ(exit.status, 1) << exit.err;
    EXPECT_EQ(exit.out, "");
    EXPECT_TRUE(is_fatal_line(exit.err, "failed to inspect image \"user/web\": " + c.cause));
  }
}

}  // namespace
}  // namespace zefra::testing
