// SPDX-License-Identifier: Apache-2.0
#include "zefra/contrib/zefra/engine/client.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace zefra::engine {
namespace {

TEST(Client, CreateRejectsInvalidEndpoints) {
  for (const char* text :
       {"", "/var/run/docker.sock", "engine:2375", "ftp://engine:21", "tcp://engine:0"}) {
    auto client = Client::create(text);
    ASSERT_FALSE(client.ok()) << text;
    EXPECT_EQ(client.error().message, "invalid endpoint") << text;
  }
}

TEST(Client, CreateKeepsTheTextAndMakesNoContact) {
  // Nothing listens at either endpoint: creation succeeds all the same.
  auto unix_client = Client::create("unix:///nonexistent/zefra-test.sock");
  ASSERT_TRUE(unix_client.ok());
  EXPECT_EQ(unix_client->endpoint_text(), "unix:///nonexistent/zefra-test.sock");
  EXPECT_EQ(unix_client->endpoint().socket_path, "/nonexistent/zefra-test.sock");

  auto tcp_client = Client::create("tcp://198.51.100.7:2375/");
  ASSERT_TRUE(tcp_client.ok());
  EXPECT_EQ(tcp_client->endpoint().base_url, "http://198.51.100.7:2375");
}

TEST(Client, UnixDialFailuresNameOperationPathAndCause) {
  std::string file = ::testing::TempDir() + "zefra-not-a-socket";
  std::ofstream(file) << "plain file";
  struct Case {
    std::string endpoint, error;
  };
  const Case cases[] = {
      {"unix:///nonexistent/zefra-test.sock",
       "dial unix /nonexistent/zefra-test.sock: connect: no such file or directory"},
      {"unix://" + file, "dial unix " + file + ": connect: connection refused"},
      {"unix://docker.sock", "dial unix: missing address"},
      {"unix:///" + std::string(120, 'x'),
       "dial unix /" + std::string(120, 'x') + ": connect: invalid argument"},
  };
  for (const auto& c : cases) {
    auto client = Client::create(c.endpoint);
    ASSERT_TRUE(client.ok()) << c.endpoint;
    auto record = client->fetch_image_record("user/web");
    ASSERT_FALSE(record.ok()) << c.endpoint;
    EXPECT_EQ(record.error().message, c.error);
  }
  std::remove(file.c_str());
}

TEST(Client, UserAgentNamesTheProduct) { EXPECT_TRUE(user_agent().starts_with("zefra/")); }

}  // namespace
}  // namespace zefra::engine
