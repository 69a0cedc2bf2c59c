// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/http/proxy.h"

#include <gtest/gtest.h>

#include <map>

namespace zefra::http {
namespace {

// An environment of its own: the process's is never touched.
EnvironmentLookup environment(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
    auto it = variables.find(std::string(name));
    if (it == variables.end()) return std::nullopt;
    return it->second;
  };
}

struct ProxyCase {
  std::string no_proxy;
  std::string host;
  std::string port;
  bool proxied;
};

TEST(ProxySettings, ChoosesProxyOrDirect) {
  const ProxyCase cases[] = {
      // Loopback and localhost never go through the proxy.
      {"", "127.0.0.1", "2375", false},
      {"", "127.9.8.7", "2375", false},
      {"", "::1", "2375", false},
      {"", "::ffff:127.0.0.1", "2375", false},
      {"", "localhost", "2375", false},
      {"", "LOCALHOST", "2375", false},
      {"", "localhost.", "2375", false},
      {"", "LOCALHOST.", "2375", false},
      {"", "127.0.0.1.", "2375", false},
      // Other spellings of loopback are names or numbers like any other: only NO_PROXY makes
      // them direct.
      {"", "127.1", "2375", true},
      {"", "2130706433", "2375", true},
      {"", "0x7f.0.0.1", "2375", true},
      {"", "0177.0.0.1", "2375", true},
      {"", "127.000.000.001", "2375", true},
      {"", "::1%lo", "2375", true},
      {"", "ip6-localhost", "2375", true},
      {"", "localhost.localdomain", "2375", true},
      {"127.1", "127.1", "2375", false},
      {"", "engine.example", "2375", true},
      {"", "10.1.2.3", "2375", true},
      {"*", "engine.example", "2375", false},
      {" * ", "engine.example", "2375", false},
      // A domain covers itself and its subdomains, a leading dot only the subdomains.
      {"example", "engine.example", "2375", false},
      {"engine.example", "engine.example", "2375", false},
      {"ENGINE.example", "engine.EXAMPLE", "2375", false},
      {"gine.example", "engine.example", "2375", true},
      {".example", "engine.example", "2375", false},
      {".engine.example", "engine.example", "2375", true},
      {"*.example", "a.example", "2375", false},
      {"*.example", "example", "2375", true},
      {"other, ,engine.example", "engine.example", "2375", false},
      // Any ASCII white space around an entry is dropped, not only spaces and tabs.
      {"other,\v\f\r\nengine.example\t\v", "engine.example", "2375", false},
      {"engine.example", "engine.example.", "2375", false},
      // With a port, an entry matches that port only.
      {"engine.example:2375", "engine.example", "2375", false},
      {"engine.example:2376", "engine.example", "2375", true},
      {"10.1.2.3", "10.1.2.3", "2375", false},
      {"10.1.2.3:80", "10.1.2.3", "2375", true},
      {"10.1.2.4", "10.1.2.3", "2375", true},
      {"10.0.0.0/8", "10.1.2.3", "2375", false},
      {"10.0.0.0/16", "10.1.2.3", "2375", true},
      {"fd00::/8", "fd12::1", "2375", false},
      {"[fd12::1]:2375", "fd12::1", "2375", false},
      {"fd12::1", "fd12::1", "443", false},
      {"10.0.0.0/8", "ten.example", "2375", true},
      {"10.0.0.0/x", "10.1.2.3", "2375", true},
  };
  for (const auto& c : cases) {
    ProxySettings settings{"http://proxy.example:3128", c.no_proxy};
    std::string want = c.proxied ? "http://proxy.example:3128" : "";
    EXPECT_EQ(settings.proxy_for(c.host, c.port), want)
        << "NO_PROXY=" << c.no_proxy << " host=" << c.host << " port=" << c.port;
  }
}

TEST(ProxySettings, NoProxyConfiguredMeansDirect) {
  EXPECT_EQ((ProxySettings{"", ""}).proxy_for("engine.example", "2375"), "");
}

TEST(ProxySettings, ReadsEitherCaseUpperFirst) {
  struct Case {
    std::map<std::string, std::string> variables;
    std::string proxy, no_proxy;
  };
  const Case cases[] = {
      {{{"http_proxy", "http://lower:1"}, {"no_proxy", "lower.example"}},
       "http://lower:1",
       "lower.example"},
      {{{"http_proxy", "http://lower:1"},
        {"no_proxy", "lower.example"},
        {"HTTP_PROXY", "http://upper:1"},
        {"NO_PROXY", "upper.example"}},
       "http://upper:1",
       "upper.example"},
      // An empty upper-case variable does not hide the lower-case one.
      {{{"http_proxy", "http://lower:1"}, {"HTTP_PROXY", ""}}, "http://lower:1", ""},
      {{}, "", ""},
  };
  for (const auto& c : cases) {
    auto settings = ProxySettings::from_environment(environment(c.variables));
    ASSERT_TRUE(settings.ok()) << settings.error().message;
    EXPECT_EQ(settings->proxy, c.proxy);
    EXPECT_EQ(settings->no_proxy, c.no_proxy);
  }
  // No lookup at all reads nothing.
  auto none = ProxySettings::from_environment(EnvironmentLookup());
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none->proxy, "");
}

// libcurl skips a proxy whose URL holds a control byte and connects directly, without a word:
// such a setting is refused, naming the variable it came from.
TEST(ProxySettings, RefusesControlBytesInTheProxyURL) {
  struct Case {
    const char* variable;
    std::string url;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {"HTTP_PROXY", "http://us\ter:pw@proxy.example:3128",
       "invalid proxy URL in HTTP_PROXY: control character in user name"},
      {"HTTP_PROXY", "http://user:p\x01w@proxy.example:3128",
       "invalid proxy URL in HTTP_PROXY: control character in user name"},
      {"http_proxy", "http://a@b\x7f@proxy.example:3128",
       "invalid proxy URL in http_proxy: control character in user name"},
      {"HTTP_PROXY", "http://\x1fuser@proxy.example:3128",
       "invalid proxy URL in HTTP_PROXY: control character in user name"},
      {"HTTP_PROXY", "http://user\x1f@proxy.example:3128",
       "invalid proxy URL in HTTP_PROXY: control character in user name"},
      {"HTTP_PROXY", "us\x01" "er@proxy.example:3128",
       "invalid proxy URL in HTTP_PROXY: control character in user name"},
      {"HTTP_PROXY", "http://proxy.example:3128/p\x01@x",
       "invalid proxy URL in HTTP_PROXY: control character in URL"},
      {"HTTP_PROXY", "ht\ttp://user@proxy.example:3128",
       "invalid proxy URL in HTTP_PROXY: control character in URL"},
      {"HTTP_PROXY", "http://user@proxy\x01.example:3128",
       "invalid proxy URL in HTTP_PROXY: control character in URL"},
      {"HTTP_PROXY", "http://proxy.exam\nple:3128",
       "invalid proxy URL in HTTP_PROXY: control character in URL"},
      {"HTTP_PROXY", "http://user@proxy.example:3128/\r",
       "invalid proxy URL in HTTP_PROXY: control character in URL"},
      {"HTTP_PROXY", "proxy.example:3128\x1b",
       "invalid proxy URL in HTTP_PROXY: control character in URL"},
      {"HTTP_PROXY", "http://user:p%01w@proxy.example:3128", ""},
      {"HTTP_PROXY", "http://us\xc3\xa9r@proxy.example:3128", ""},
  };
  for (const auto& c : cases) {
    auto settings = ProxySettings::from_environment(environment({{c.variable, c.url}}));
    if (c.error.empty()) {
      ASSERT_TRUE(settings.ok()) << ::testing::PrintToString(c.url) << ": "
                                 << settings.error().message;
      EXPECT_EQ(settings->proxy, c.url);
    } else {
      ASSERT_FALSE(settings.ok()) << ::testing::PrintToString(c.url);
      EXPECT_EQ(settings.error().message, c.error) << ::testing::PrintToString(c.url);
    }
  }
}

}  // namespace
}  // namespace zefra::http
