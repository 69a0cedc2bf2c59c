// SPDX-License-Identifier: Apache-2.0
// The zefra binary itself under faults that only a whole process shows: running out of memory
// (an address-space limit set in the child) and a standard output whose reader has gone away.
// The engine is the scripted fake, on a Unix socket and on 127.0.0.1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/integration/child_process.h"
#include "tests/integration/fake_engine.h"
#include "zefra/base/memory/testing.h"

namespace zefra::testing {
namespace {

using Exit = ChildExit;

struct Launch {
  std::vector<std::string> args;
  std::string docker_host;
  rlim_t address_space = 0;           // RLIMIT_AS for the child; 0 leaves it alone
  bool broken_stdout = false;         // standard output is a pipe that nobody reads
  bool nonblocking_stdout = false;    // O_NONBLOCK on standard output's pipe, read slowly
  const char* stdout_file = nullptr;  // standard output is this file instead of a pipe
};

std::string zefra_binary() {
  const char* path = std::getenv("ZEFRA_BINARY");
  return path == nullptr ? std::string() : path;
}

Exit run_zefra(const Launch& launch) {
  std::vector<std::string> argv = {zefra_binary()};
  argv.insert(argv.end(), launch.args.begin(), launch.args.end());
  return run_child({argv,
                    {"DOCKER_HOST=" + launch.docker_host, "HTTP_PROXY", "http_proxy"},
                    launch.address_space,
                    launch.broken_stdout,
                    launch.nonblocking_stdout,
                    launch.stdout_file});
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
    return ::testing::AssertionFailure()
           << "not one fatal line matching " << pattern << ": " << text;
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
      SCOPED_TRACE(std::string(form) +
                   (transport == Transport::kUnix ? " over unix" : " over tcp"));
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

// How long a manifest's first ports are says nothing of the rest: sixteen ports whose protocols
// are a mebibyte long, then a hundred thousand short ones, make a manifest written whole in both
// forms.
TEST_F(CommandFaults, ManifestWhoseFirstPortsAreLongIsWrittenWhole) {
  std::string ports;
  const std::string long_protocol(std::size_t{1} << 20, 'p');
  for (char last = 'a'; last < 'a' + 16; ++last) {
    ports += (ports.empty() ? "\"1/" : ",\"1/") + long_protocol + last + "\":{}";
  }
  for (int port = 2; port <= 50001; ++port) {
    ports += ",\"" + std::to_string(port) + "/tcp\":{},\"" + std::to_string(port) + "/udp\":{}";
  }
  const std::string record = "{\"Config\":{\"ExposedPorts\":{" + ports + "}}}";
  auto fake = start(Transport::kUnix, [&record](FakeConnection& c, const FakeRequest&) {
    c.send(FakeEngine::response(200, record));
    return true;
  });
  for (const char* form : {"-json", "-yaml"}) {
    SCOPED_TRACE(form);
    Exit exit = run_zefra({{form, "user/web"}, fake->endpoint()});
    EXPECT_EQ(exit.status, 0) << exit.err;
    EXPECT_EQ(exit.err, "");
    EXPECT_GT(exit.out.size(), std::size_t{32} << 20);
    EXPECT_NE(exit.out.find("web-udp-50001"), std::string::npos);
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

// Address space for the child. The command itself runs in under 16 MB.
// kSmall cannot hold the two large bodies below: they fail in the transport. kRoomForTheBody
// holds the receiving of the 16 MB record of empty texts more than twice over (the command
// receives it in under 56 MB), while decoding it does not fit in three times that room (it
// fails in 384 MB and succeeds in 512: each three-byte `""` becomes a string of at least 32
// bytes). That one fails in the reader, by a wide margin on both sides, however the bytes arrive.
constexpr rlim_t kSmall = 192ull << 20;
constexpr rlim_t kRoomForTheBody = 128ull << 20;

enum class Body { kEndlessChunks, kAnnounced200MB, kManyEmptyTexts };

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
      case Body::kManyEmptyTexts: {
        // {"Config":{"Env":["","",...]}}: 16 MB of text, five and a half million strings.
        const std::string head = "{\"Config\":{\"Env\":[\"\"";
        const std::string tail = "]}}";
        std::string block;
        for (int i = 0; i < (1 << 18); ++i) block += ",\"\"";  // 768 KiB of `,""`
        const int blocks = 21;
        c.send("HTTP/1.1 200 OK\r\nContent-Length: " +
               std::to_string(head.size() + blocks * block.size() + tail.size()) + "\r\n\r\n" +
               head);
        for (int i = 0; i < blocks && c.send(block); ++i) {
        }
        c.send(tail);
        break;
      }
    }
    return false;
  };
}

// Running out of memory ends the run like every other fault: one fatal line naming the inspection
// and the cause, status 1, nothing on standard output; over both transports, for both forms.
TEST_F(CommandFaults, OutOfMemoryIsOneFatalLine) {
  if (!memory::kAddressSpaceLimitsApply)
    GTEST_SKIP() << "AddressSanitizer needs unlimited address space";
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
      {Transport::kUnix, Body::kManyEmptyTexts, kRoomForTheBody, "-json", "out of memory"},
      {Transport::kTcp, Body::kEndlessChunks, kSmall, "-yaml", tcp_context + "out of memory"},
      {Transport::kTcp, Body::kAnnounced200MB, kSmall, "-json", tcp_context + "out of memory"},
      {Transport::kTcp, Body::kManyEmptyTexts, kRoomForTheBody, "-yaml", "out of memory"},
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
