// SPDX-License-Identifier: Apache-2.0
// Which shared libraries a run of the zefra binary loads, as the dynamic loader reports them
// (LD_DEBUG=files): libcurl for an https endpoint only, never for tcp:// or http://, not even
// through an http proxy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/integration/child_process.h"
#include "tests/integration/fake_engine.h"

namespace zefra::testing {
namespace {

// With `proxy` as HTTP_PROXY, or none; the test's own proxy variables never reach the child.
ChildExit run_with_loader_trace(const std::string& endpoint, const std::string& proxy) {
  const char* binary = std::getenv("ZEFRA_BINARY");
  EXPECT_NE(binary, nullptr) << "ZEFRA_BINARY names the zefra binary";
  ChildLaunch launch;
  launch.argv = {binary != nullptr ? binary : "zefra", "-json", "user/web"};
  launch.environment = {"LD_DEBUG=files",
                        "DOCKER_HOST=" + endpoint,
                        proxy.empty() ? "HTTP_PROXY" : "HTTP_PROXY=" + proxy,
                        "http_proxy",
                        "NO_PROXY",
                        "no_proxy"};
  return run_child(launch);
}

TEST(TransportLibraries, LibcurlIsLoadedForHttpsOnly) {
  auto fake = FakeEngine::on_tcp([](FakeConnection& c, const FakeRequest&) {
    c.send(FakeEngine::response(200, "{\"Config\":{\"ExposedPorts\":{\"80/tcp\":{}}}}"));
    return true;
  });
  const std::string port = std::to_string(fake->port());
  struct Case {
    std::string endpoint;
    std::string proxy;
    int status;
    bool loads_libcurl;
  };
  const Case cases[] = {
      {"tcp://127.0.0.1:" + port, "", 0, false},
      {"http://localhost:" + port, "", 0, false},
      // The fake engine stands in for the proxy too: it answers any target.
      {"tcp://engine.invalid:2375", "http://127.0.0.1:" + port, 0, false},
      // Nothing listens there: the run fails, but only after libcurl was loaded to try.
      {"https://127.0.0.1:1", "", 1, true},
  };
  for (const auto& c : cases) {
    ChildExit exit = run_with_loader_trace(c.endpoint, c.proxy);
    EXPECT_EQ(exit.status, c.status) << c.endpoint << "\n" << exit.err;
    // The loader names each library it opens on a "file=" line of its own.
    EXPECT_EQ(exit.err.find("file=libcurl.so.4") != std::string::npos, c.loads_libcurl)
        << c.endpoint << "\n"
        << exit.err;
    if (c.status == 0) {
      EXPECT_NE(exit.out.find("\"containerPort\": 80"), std::string::npos) << exit.out;
    }
  }
  const auto requests = fake->requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].target, "http://engine.invalid:2375/images/user/web/json");
}

}  // namespace
}  // namespace zefra::testing
