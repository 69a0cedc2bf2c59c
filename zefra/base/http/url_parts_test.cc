// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/http/url_parts.h"

#include <gtest/gtest.h>

namespace zefra::http {
namespace {

TEST(UrlTarget, ReadsSchemeHostAndEffectivePort) {
  struct Case {
    std::string url, scheme, host, port;
  };
  const Case cases[] = {
      {"http://engine:2375/images/x/json", "http", "engine", "2375"},
      {"HTTP://engine/images", "http", "engine", "80"},
      {"https://engine", "https", "engine", "443"},
      {"https://user:pw@engine:8443?q", "https", "engine", "8443"},
      {"http://a@b@engine#f", "http", "engine", "80"},
      {"http://[::1]:2375/", "http", "::1", "2375"},
      {"http://[fe80::1%25eth0]/", "http", "fe80::1%25eth0", "80"},
  };
  for (const auto& c : cases) {
    auto target = url_target(c.url);
    ASSERT_TRUE(target.has_value()) << c.url;
    EXPECT_EQ(target->scheme, c.scheme) << c.url;
    EXPECT_EQ(target->host, c.host) << c.url;
    EXPECT_EQ(target->port, c.port) << c.url;
  }
  EXPECT_FALSE(url_target("/images/x/json").has_value());
  EXPECT_FALSE(url_target("http://[::1/x").has_value());
}

TEST(RedactPassword, HidesOnlyThePassword) {
  EXPECT_EQ(redact_password("http://user:secret@engine:2375/x"), "http://user:***@engine:2375/x");
  EXPECT_EQ(redact_password("http://user@engine/x"), "http://user@engine/x");
  EXPECT_EQ(redact_password("http://engine/a:b@c"), "http://engine/a:b@c");
  EXPECT_EQ(redact_password("http://u:p@w@engine/"), "http://u:***@engine/");
  EXPECT_EQ(redact_password("not a url"), "not a url");
}

}  // namespace
}  // namespace zefra::http
