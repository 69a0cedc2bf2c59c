// SPDX-License-Identifier: Apache-2.0
// Without a usable libcurl, TCP endpoints fail with a text that says so, and Unix-socket
// endpoints are unaffected. Run with LD_LIBRARY_PATH pointing at a broken libcurl.so.4.
#include <gtest/gtest.h>

#include "zefra/contrib/zefra/engine/client.h"

namespace zefra::testing {
namespace {

TEST(CurlMissing, TcpEndpointsSayWhatIsMissing) {
  auto client = engine::Client::create("tcp://127.0.0.1:1");
  ASSERT_TRUE(client.ok()) << "creation does not load libcurl";
  auto record = client->fetch_image_record("user/web");
  ASSERT_FALSE(record.ok());
  EXPECT_TRUE(record.error().message.starts_with(
      "cannot load libcurl.so.4 (libcurl is needed for tcp, http and https endpoints): "))
      << record.error().message;
  // Asked again, the same answer: nothing half-initialised stays behind.
  auto again = client->fetch_image_record("user/web");
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().message, record.error().message);
}

}  // namespace
}  // namespace zefra::testing
