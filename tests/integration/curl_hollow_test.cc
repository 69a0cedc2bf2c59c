// SPDX-License-Identifier: Apache-2.0
// A libcurl.so.4 that loads but lacks libcurl's functions: https endpoints fail with a text that
// names the first one missing. Run with LD_LIBRARY_PATH pointing at such a library.
#include <gtest/gtest.h>

#include "zefra/contrib/zefra/engine/client.h"

namespace zefra::testing {
namespace {

TEST(CurlHollow, HttpsEndpointsNameTheMissingFunction) {
  auto client = engine::Client::create("https://127.0.0.1:1");
  ASSERT_TRUE(client.ok()) << "creation does not load libcurl";
  auto record = client->fetch_image_record("user/web");
  ASSERT_FALSE(record.ok());
  EXPECT_EQ(record.error().message, "libcurl.so.4 has no function curl_global_init");
}

}  // namespace
}  // namespace zefra::testing
