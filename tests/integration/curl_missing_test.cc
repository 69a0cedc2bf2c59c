// SPDX-License-Identifier: Apache-2.0
// Without a usable libcurl, https endpoints fail with a text that says so, while Unix-socket and
// plain TCP endpoints are unaffected. Run with LD_LIBRARY_PATH pointing at a broken libcurl.so.4.
#include <gtest/gtest.h>

#include "tests/integration/fake_engine.h"
#include "zefra/contrib/zefra/engine/client.h"

namespace zefra::testing {
namespace {

const std::string kMissing =
    "cannot load libcurl.so.4 (libcurl is needed for https endpoints and for proxies other than "
    "http ones): ";

TEST(CurlMissing, HttpsEndpointsSayWhatIsMissing) {
  auto client = engine::Client::create("https://127.0.0.1:1");
  ASSERT_TRUE(client.ok()) << "creation does not load libcurl";
  auto record = client->fetch_image_record("user/web");
  ASSERT_FALSE(record.ok());
  EXPECT_TRUE(record.error().message.starts_with(kMissing)) << record.error().message;
  // The loader's own reason follows, naming the file it could not load.
  EXPECT_NE(record.error().message.find("broken-libcurl/libcurl.so.4", kMissing.size()),
            std::string::npos)
      << record.error().message;
  // Asked again, the same answer: nothing half-initialised stays behind.
  auto again = client->fetch_image_record("user/web");
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().message, record.error().message);
}

TEST(CurlMissing, PlainTcpNeedsNoLibcurl) {
  auto fake = FakeEngine::on_tcp([](FakeConnection& c, const FakeRequest& r) {
    // The second reference is sent on to https, which only libcurl speaks.
    c.send(r.target == "/images/user/web/json"
               ? FakeEngine::response(200, "{\"Id\":\"plain\"}")
               : FakeEngine::response(302, "", "Location: https://127.0.0.1:1/x\r\n"));
    return true;
  });
  auto client = engine::Client::create(fake->endpoint());
  auto record = client->fetch_image_record("user/web");
  ASSERT_TRUE(record.ok()) << record.error().message;
  EXPECT_EQ(*record, "{\"Id\":\"plain\"}");

  auto handed_over = client->fetch_image_record("user/tls");
  ASSERT_FALSE(handed_over.ok());
  EXPECT_TRUE(handed_over.error().message.starts_with(kMissing)) << handed_over.error().message;

  auto refused = engine::Client::create("tcp://127.0.0.1:1")->fetch_image_record("user/web");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "cannot connect to Docker endpoint");
}

}  // namespace
}  // namespace zefra::testing
