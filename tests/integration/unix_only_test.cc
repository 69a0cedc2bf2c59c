// SPDX-License-Identifier: Apache-2.0
// Runs over a Unix socket or plain TCP must not load libcurl: it costs start-up time that only
// https needs. Kept in its own process, since any https request elsewhere would load it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "zefra/base/http/curl_api.h"
#include "zefra/contrib/zefra/engine/client.h"
#include "tests/integration/fake_engine.h"

namespace zefra::testing {
namespace {

bool maps_mention_libcurl() {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find("libcurl") != std::string::npos;
}

TEST(UnixOnly, LibcurlStaysUnloadedUntilAnHttpsEndpointIsUsed) {
  std::string path =
      ::testing::TempDir() + "zefra-unix-only-" + std::to_string(::getpid()) + ".sock";
  auto fake = FakeEngine::on_unix(path, [](FakeConnection& c, const FakeRequest&) {
    c.send(FakeEngine::response(200, "{}"));
    return false;
  });
  auto client = engine::Client::create(fake->endpoint());
  ASSERT_TRUE(client.ok());
  ASSERT_TRUE(client->fetch_image_record("user/web").ok());
  EXPECT_FALSE(http::curl_loaded());
  EXPECT_FALSE(maps_mention_libcurl());

  // Plain TCP is spoken without it.
  auto tcp_fake = FakeEngine::on_tcp([](FakeConnection& c, const FakeRequest&) {
    c.send(FakeEngine::response(200, "{}"));
    return true;
  });
  auto tcp = engine::Client::create(tcp_fake->endpoint());
  ASSERT_TRUE(tcp.ok());
  ASSERT_TRUE(tcp->fetch_image_record("user/web").ok());
  EXPECT_FALSE(http::curl_loaded());
  EXPECT_FALSE(maps_mention_libcurl());

  // The check itself works: an https client does load it.
  auto https = engine::Client::create("https://127.0.0.1:1");
  ASSERT_TRUE(https.ok());
  EXPECT_FALSE(http::curl_loaded())
      << "creating an https client makes no contact and loads nothing";
  (void)https->fetch_image_record("user/web");
  EXPECT_TRUE(http::curl_loaded());
  EXPECT_TRUE(maps_mention_libcurl());
}

}  // namespace
}  // namespace zefra::testing
