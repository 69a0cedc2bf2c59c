// SPDX-License-Identifier: Apache-2.0
// A libcurl.so.4 that loads but cannot serve: https endpoints fail with the text that says why,
// the same each time they are asked. Built once per stand-in, with ZEFRA_STANDIN_ERROR the text
// it must give, and run with LD_LIBRARY_PATH pointing at the stand-in.
#include <gtest/gtest.h>

#include "zefra/contrib/zefra/engine/client.h"

namespace zefra::testing {
namespace {

TEST(CurlStandIn, HttpsEndpointsSayWhyLibcurlCannotServe) {
  auto client = engine::Client::create("https://127.0.0.1:1");
  ASSERT_TRUE(client.ok()) << "creation does not load libcurl";
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto record = client->fetch_image_record("user/web");
    ASSERT_FALSE(record.ok());
    EXPECT_EQ(record.error().message, ZEFRA_STANDIN_ERROR);
  }
}

}  // namespace
}  // namespace zefra::testing
