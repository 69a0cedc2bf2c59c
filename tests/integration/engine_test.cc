// SPDX-License-Identifier: Apache-2.0
// Image inspection against a real podman engine, over its Unix socket and over TCP. Run through
// with_engine.sh, which starts the engine with the test images and names its endpoints.
#include <gtest/gtest.h>

#include <cstdlib>

#include "zefra/contrib/zefra/engine/client.h"

namespace zefra::testing {
namespace {

using engine::Client;

class RealEngine : public ::testing::TestWithParam<const char*> {
 protected:
  // The parameter is the name of an environment variable, not an address. Unset or empty, it skips
  // the test. A skip or a failed ASSERT here keeps the test body from running, so a body can use
  // client_ without checking it.
  void SetUp() override {
    const char* endpoint = std::getenv(GetParam());
    if (endpoint == nullptr || *endpoint == '\0') {
      GTEST_SKIP() << GetParam() << " is not set; run this test through with_engine.sh";
    }
    auto client = Client::create(endpoint);
    ASSERT_TRUE(client.ok()) << endpoint << ": " << client.error().message;
    client_.emplace(std::move(*client));
  }

  // Records a failure without ending the test, since ASSERT cannot be used in a function that
  // returns a value. The caller then gets an empty string.
  std::string fetch(const std::string& reference) {
    auto record = client_->fetch_image_record(reference);
    EXPECT_TRUE(record.ok()) << reference << ": " << record.error().message;
    return record.ok() ? *record : std::string();
  }

  std::optional<Client> client_;
};

INSTANTIATE_TEST_SUITE_P(Endpoints, RealEngine,
                         ::testing::Values("ZEFRA_TEST_UNIX_ENDPOINT", "ZEFRA_TEST_TCP_ENDPOINT"),
                         [](const auto& info) {
                           // ZEFRA_TEST_UNIX_ENDPOINT contains UNIX, so its tests end in /Unix;
                           // the other variable gives /Tcp.
                           return std::string(info.param).find("UNIX") != std::string::npos ? "Unix"
                                                                                            : "Tcp";
                         });

TEST_P(RealEngine, OneImage) {
  std::string record = fetch("user/web");
  EXPECT_NE(record.find("\"ExposedPorts\":{\"80/tcp\":{}}"), std::string::npos) << record;
  EXPECT_EQ(record.front(), '{');
}

TEST_P(RealEngine, SeveralImagesThroughOneClient) {
  struct Case {
    std::string reference, ports;
  };
  // user/web comes first and last, so the final fetch repeats a reference after the client has
  // served others.
  const Case cases[] = {
      {"user/web", "\"ExposedPorts\":{\"80/tcp\":{}}"},
      {"user/dns", "\"ExposedPorts\":{\"53/udp\":{},\"80/tcp\":{}}"},
      {"user/redis:2.8", "\"ExposedPorts\":{\"6379/tcp\":{}}"},
      {"user/web", "\"ExposedPorts\":{\"80/tcp\":{}}"},
  };
  for (const auto& c : cases) {
    std::string record = fetch(c.reference);
    EXPECT_NE(record.find(c.ports), std::string::npos) << c.reference << ": " << record;
  }
}

TEST_P(RealEngine, ImageWithoutPorts) {
  std::string record = fetch("user/plain");
  // Checked first because an empty or unrelated record would also lack ExposedPorts.
  EXPECT_NE(record.find("\"Config\":{"), std::string::npos) << record;
  EXPECT_EQ(record.find("ExposedPorts"), std::string::npos) << record;
}

TEST_P(RealEngine, MissingImagesAreNoSuchImage) {
  // The test above finds user/redis:2.8, so neither another tag nor a missing one may fall back to
  // it.
  for (const char* reference : {"user/missing", "user/redis:9.9", "user/redis"}) {
    auto record = client_->fetch_image_record(reference);
    ASSERT_FALSE(record.ok()) << reference;
    EXPECT_EQ(record.error().message, "no such image") << reference;
  }
}

}  // namespace
}  // namespace zefra::testing
