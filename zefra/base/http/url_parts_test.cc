// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/http/url_parts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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
      // Leading zeros name the same port; what is no port is left for the dial to refuse.
      {"http://engine:002375/", "http", "engine", "2375"},
      {"http://[::1]:0080/", "http", "::1", "80"},
      {"http://engine:2x/", "http", "engine", "2x"},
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

// What a request to the URL carries: the Host header and the request line's target.
TEST(UrlTarget, ReadsWhatTheRequestHeadCarries) {
  struct Case {
    std::string url, userinfo, host_header, request_target;
    bool port_given;
  };
  const Case cases[] = {
      {"http://engine:2375/images/x/json", "", "engine:2375", "/images/x/json", true},
      {"http://engine/images", "", "engine", "/images", false},
      {"http://engine:80/a", "", "engine", "/a", true},
      {"https://engine:443", "", "engine", "/", true},
      {"https://engine:80/", "", "engine:80", "/", true},
      {"http://engine?q=1#frag", "", "engine", "/?q=1", false},
      {"http://engine/a/../b?x#y", "", "engine", "/a/../b?x", false},
      {"http://us%20er:p%40ss@engine:1/x", "us%20er:p%40ss", "engine:1", "/x", true},
      {"http://[::1]:2375/x", "", "[::1]:2375", "/x", true},
      {"http://[fe80::1%25eth0]/", "", "[fe80::1]", "/", false},
      {"http://engine:02375/", "", "engine:2375", "/", true},
      {"http://engine:0080/", "", "engine", "/", true},
  };
  for (const auto& c : cases) {
    auto target = url_target(c.url);
    ASSERT_TRUE(target.has_value()) << c.url;
    EXPECT_EQ(target->userinfo, c.userinfo) << c.url;
    EXPECT_EQ(target->host_header, c.host_header) << c.url;
    EXPECT_EQ(target->request_target, c.request_target) << c.url;
    EXPECT_EQ(target->port_given, c.port_given) << c.url;
  }
}

TEST(ResolveReference, ReadsALocationAgainstTheUrlItCameFrom) {
  const std::string base = "http://engine:2375/v1/images/user/web/json?x=1#f";
  struct Case {
    std::string reference, want;
  };
  const Case cases[] = {
      {"http://other:1/a", "http://other:1/a"},
      {"HTTPS://other/a#frag", "HTTPS://other/a"},
      {"//other:9/a?b", "http://other:9/a?b"},
      {"/images/hop1/json", "http://engine:2375/images/hop1/json"},
      {"?y=2", "http://engine:2375/v1/images/user/web/json?y=2"},
      {"other/json", "http://engine:2375/v1/images/user/web/other/json"},
      {"../x", "http://engine:2375/v1/images/user/web/../x"},
      {"  /padded\t", "http://engine:2375/padded"},
      // Only HTTP's blanks and the line end are dropped; other white space is escaped.
      {"\r\n /kept\v\f\r\n", "http://engine:2375/kept%0B%0C"},
      {"/a b\x01\x7f\xc3\xa9", "http://engine:2375/a%20b%01%7F%C3%A9"},
      {"ftp://files/x", "ftp://files/x"},
      {"", "http://engine:2375/v1/images/user/web/json?x=1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolve_reference(base, c.reference), c.want) << c.reference;
  }
  // A base without a path: a relative path starts at the root.
  EXPECT_EQ(resolve_reference("http://engine", "json"), "http://engine/json");
}

TEST(PercentDecode, DecodesValidEscapesOnly) {
  EXPECT_EQ(percent_decode("us%20er:p%40ss"), "us er:p@ss");
  EXPECT_EQ(percent_decode("%41%4a%4A"), "AJJ");
  EXPECT_EQ(percent_decode("100%"), "100%");
  EXPECT_EQ(percent_decode("%4"), "%4");
  EXPECT_EQ(percent_decode("%zz%2"), "%zz%2");
  EXPECT_EQ(percent_decode("a%2"), "a%2");
}

TEST(PortNumber, ReadsDecimalPortsWithOrWithoutLeadingZeros) {
  struct Case {
    std::string digits;
    std::optional<std::uint16_t> port;
  };
  const Case cases[] = {
      {"2375", 2375},
      {"1", 1},
      {"65535", 65535},
      {"0002375", 2375},
      {"00001", 1},
      {"0", std::nullopt},
      {"000", std::nullopt},
      {"65536", std::nullopt},
      {"", std::nullopt},
      {"99999", std::nullopt},
      {"123456", std::nullopt},
      {"-1", std::nullopt},
      {"+80", std::nullopt},
      {"8 0", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(port_number(c.digits), c.port) << c.digits;
}

TEST(BasicCredentials, DecodesEachPartAndGivesAnEmptyPasswordWhereNoneIsNamed) {
  struct Case {
    std::string userinfo, credentials;
  };
  const Case cases[] = {
      {"user:secret", "user:secret"},
      {"user", "user:"},
      {"user:", "user:"},
      {"us%20er:p%40ss", "us er:p@ss"},
      {"a%3Ab", "a:b:"},  // an escaped colon belongs to the user
      {"u:p:q", "u:p:q"},
      {":pw", ":pw"},
  };
  for (const auto& c : cases) EXPECT_EQ(basic_credentials(c.userinfo), c.credentials) << c.userinfo;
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
