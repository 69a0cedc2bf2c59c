// SPDX-License-Identifier: Apache-2.0
#include "zefra/contrib/zefra/engine/endpoint.h"

#include <gtest/gtest.h>

namespace zefra::engine {
namespace {

TEST(ParseEndpoint, UnixSocketPaths) {
  struct Case {
    std::string text, socket_path;
  };
  const Case cases[] = {
      {"unix:///var/run/docker.sock", "/var/run/docker.sock"},
      {"UNIX:///var/run/docker.sock", "/var/run/docker.sock"},
      // Two slashes: the first segment is the URL's host and is dropped.
      {"unix://var/run/docker.sock", "/run/docker.sock"},
      {"unix:/var/run/docker.sock", "/var/run/docker.sock"},
      {"unix:///tmp/my%20engine.sock", "/tmp/my engine.sock"},
      {"unix:///tmp/my%5Fengine%5f.sock", "/tmp/my_engine_.sock"},
      {"unix:///x.sock?query#frag", "/x.sock"},
      {"unix://user@host:12/x.sock", "/x.sock"},
      // No path at all: accepted, and the first inspection fails to dial.
      {"unix://docker.sock", ""},
      {"unix:docker.sock", ""},
  };
  for (const auto& c : cases) {
    auto endpoint = parse_endpoint(c.text);
    ASSERT_TRUE(endpoint.ok()) << c.text;
    EXPECT_EQ(endpoint->kind, Endpoint::Kind::kUnix) << c.text;
    EXPECT_EQ(endpoint->socket_path, c.socket_path) << c.text;
  }
}

TEST(ParseEndpoint, TcpHttpAndHttps) {
  struct Case {
    std::string text;
    Endpoint::Kind kind;
    std::string host, port, base_url;
  };
  using K = Endpoint::Kind;
  const Case cases[] = {
      {"tcp://engine:2375", K::kHttp, "engine", "2375", "http://engine:2375"},
      {"tcp://engine:2375/", K::kHttp, "engine", "2375", "http://engine:2375"},
      {"tcp://engine:2375///", K::kHttp, "engine", "2375", "http://engine:2375"},
      {"TCP://engine:2375", K::kHttp, "engine", "2375", "http://engine:2375"},
      {"tcp://engine", K::kHttp, "engine", "", "http://engine"},
      {"tcp://127.0.0.1:1", K::kHttp, "127.0.0.1", "1", "http://127.0.0.1:1"},
      {"tcp://engine:65535", K::kHttp, "engine", "65535", "http://engine:65535"},
      {"tcp://engine:02375", K::kHttp, "engine", "02375", "http://engine:02375"},
      {"http://engine:2375/prefix/", K::kHttp, "engine", "2375", "http://engine:2375/prefix"},
      {"HTTPS://Engine:2376", K::kHttps, "Engine", "2376", "https://Engine:2376"},
      {"https://engine", K::kHttps, "engine", "", "https://engine"},
      {"tcp://[::1]:2375", K::kHttp, "::1", "2375", "http://[::1]:2375"},
      {"tcp://[::1]", K::kHttp, "::1", "", "http://[::1]"},
      {"tcp://[::FFFF:127.0.0.1]:2375", K::kHttp, "::FFFF:127.0.0.1", "2375",
       "http://[::FFFF:127.0.0.1]:2375"},
      {"tcp://[FE80::A%25en0]:2375", K::kHttp, "FE80::A%25en0", "2375",
       "http://[FE80::A%25en0]:2375"},
      {"tcp://[fe80::1%25eth0]:2375", K::kHttp, "fe80::1%25eth0", "2375",
       "http://[fe80::1%25eth0]:2375"},
      {"tcp://user:p%40ss@engine:2375", K::kHttp, "engine", "2375",
       "http://user:p%40ss@engine:2375"},
      // The last "@" ends the userinfo; one that stood raw in it is written escaped.
      {"tcp://a@b:c@engine", K::kHttp, "engine", "", "http://a%40b:c@engine"},
      {"http://engine/a%20b/", K::kHttp, "engine", "", "http://engine/a%20b"},
      {"http://engine/a b/../c", K::kHttp, "engine", "", "http://engine/a%20b/../c"},
      {"http://engine/\xc3\xa9\"<>", K::kHttp, "engine", "", "http://engine/%C3%A9%22%3C%3E"},
      // An international host name is left for the name lookup to judge.
      {"tcp://\xc3\xa9.example:2375", K::kHttp, "\xc3\xa9.example", "2375",
       "http://\xc3\xa9.example:2375"},
  };
  for (const auto& c : cases) {
    auto endpoint = parse_endpoint(c.text);
    ASSERT_TRUE(endpoint.ok()) << c.text;
    EXPECT_EQ(endpoint->kind, c.kind) << c.text;
    EXPECT_EQ(endpoint->host, c.host) << c.text;
    EXPECT_EQ(endpoint->port, c.port) << c.text;
    EXPECT_EQ(endpoint->base_url, c.base_url) << c.text;
  }
}

TEST(ParseEndpoint, RejectsAsInvalidEndpoint) {
  const std::string cases[] = {
      "",
      "/var/run/docker.sock",  // no scheme
      "engine:2375",           // the host read as a scheme
      "127.0.0.1:2375",        // a scheme cannot start with a digit
      ":2375",                 // empty scheme
      "ftp://engine:21",       // unknown scheme
      "tc_p://engine:2375",    // not a scheme character
      "tcp://engine:0",        // ports are 1..65535
      "tcp://engine:65536",
      "tcp://engine:99999999999999999999999",
      "tcp://engine:abc",
      "tcp://engine:",
      "tcp://engine:-1",
      "tcp://engine:+80",
      "tcp:",  // no host
      "tcp://",
      "tcp:///var/run",
      "tcp:engine:2375",
      "tcp://user@:2375",
      "tcp://::1:2375",  // IPv6 without brackets
      "tcp://[::1",
      "tcp://[::1]x",
      "tcp://[::1]:",
      "tcp://[]:2375",
      "tcp://[zz::1]:2375",
      "tcp://[127.0.0.1]:2375",
      "tcp://[fe80::1%25]:2375",  // an empty zone
      "unix://[fe80::1%25]/x.sock",
      "tcp://a]b:2375",
      "tcp://eng ine:2375",
      "tcp://engine%41:2375",
      "tcp://us er@engine:2375",
      "tcp://u%zz@engine:2375",
      "tcp://engine:2375/?x",  // a query or fragment would swallow the request path
      "tcp://engine:2375?",
      "tcp://engine:2375#top",
      "tcp://engine/a%zz",
      std::string("tcp://engine\n:2375"),
      std::string("unix:///x.sock\x7f"),
      std::string("unix:///x\0.sock", 15),
      "unix:///x%zz.sock",
      "unix:///x.sock%",
      "unix:///x.sock#%zz",
      "unix://[bad/x.sock",
      "unix://h:abc/x.sock",
  };
  for (const auto& text : cases) {
    auto endpoint = parse_endpoint(text);
    ASSERT_FALSE(endpoint.ok()) << text;
    EXPECT_EQ(endpoint.error().message, "invalid endpoint") << text;
  }
}

}  // namespace
}  // namespace zefra::engine
