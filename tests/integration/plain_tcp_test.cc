// SPDX-License-Identifier: Apache-2.0
// What plain HTTP over TCP does beyond what both transports share: the request head curl sent
// before (so daemons and proxies see no change), connections kept and given up, and where
// redirects may lead. Against the scripted fake engine on 127.0.0.1.
#include <gtest/gtest.h>

#include <future>
#include <map>

#include "tests/integration/environment_lookup.h"
#include "tests/integration/fake_engine.h"
#include "zefra/contrib/zefra/engine/client.h"

namespace zefra::testing {
namespace {

using engine::Client;

std::string agent_line() { return "User-Agent: " + std::string(engine::user_agent()) + "\r\n"; }

FakeScript answering(std::string body) {
  return [body = std::move(body)](FakeConnection& c, const FakeRequest&) {
    c.send(FakeEngine::response(200, body));
    return true;
  };
}

TEST(PlainTcp, RequestHeadIsTheOneCurlSent) {
  auto fake = FakeEngine::on_tcp(answering("{}"));
  const std::string port = std::to_string(fake->port());
  struct Case {
    std::string endpoint, head;
  };
  const Case cases[] = {
      {"tcp://127.0.0.1:" + port, "GET /images/user/web/json HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                                      "\r\n" + agent_line() + "Accept: */*\r\n"},
      // The name that means this machine is not looked up; the Host header keeps it.
      {"tcp://LocalHost:" + port + "/v1.41/",
       "GET /v1.41/images/user/web/json HTTP/1.1\r\nHost: LocalHost:" + port + "\r\n" +
           agent_line() + "Accept: */*\r\n"},
      // Credentials in the endpoint are decoded and sent as Basic authorization.
      {"tcp://us%20er:p%40ss@127.0.0.1:" + port,
       "GET /images/user/web/json HTTP/1.1\r\nHost: 127.0.0.1:" + port +
           "\r\nAuthorization: Basic dXMgZXI6cEBzcw==\r\n" + agent_line() + "Accept: */*\r\n"},
      // A user without a password has an empty one: "user:".
      {"tcp://user@127.0.0.1:" + port,
       "GET /images/user/web/json HTTP/1.1\r\nHost: 127.0.0.1:" + port +
           "\r\nAuthorization: Basic dXNlcjo=\r\n" + agent_line() + "Accept: */*\r\n"},
      // Leading zeros name the same port, and the Host header names it as a number.
      {"tcp://127.0.0.1:000" + port,
       "GET /images/user/web/json HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n" +
           agent_line() + "Accept: */*\r\n"},
  };
  for (const auto& c : cases) {
    auto record = Client::create(c.endpoint)->fetch_image_record("user/web");
    ASSERT_TRUE(record.ok()) << c.endpoint << ": " << record.error().message;
  }
  auto requests = fake->requests();
  ASSERT_EQ(requests.size(), std::size(cases));
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].head, cases[i].head) << cases[i].endpoint;
  }
}

TEST(PlainTcp, ProxyGetsTheAbsoluteFormAndItsCredentials) {
  auto proxy = FakeEngine::on_tcp(answering("{\"via\":\"proxy\"}"));
  const std::string port = std::to_string(proxy->port());
  const std::string head_rest = agent_line() + "Accept: */*\r\nProxy-Connection: Keep-Alive\r\n";
  struct Case {
    std::string proxy, head;
  };
  const Case cases[] = {
      {"http://127.0.0.1:" + port,
       "GET http://engine.invalid:2375/images/user/web/json HTTP/1.1\r\n"
       "Host: engine.invalid:2375\r\n" +
           head_rest},
      // Without a scheme a proxy is an http one.
      {"a%3Ab:c%40d@127.0.0.1:" + port,
       "GET http://engine.invalid:2375/images/user/web/json HTTP/1.1\r\n"
       "Host: engine.invalid:2375\r\nProxy-Authorization: Basic YTpiOmNAZA==\r\n" +
           head_rest},
      // A proxy user without a password has an empty one: "user:".
      {"http://user@127.0.0.1:" + port,
       "GET http://engine.invalid:2375/images/user/web/json HTTP/1.1\r\n"
       "Host: engine.invalid:2375\r\nProxy-Authorization: Basic dXNlcjo=\r\n" +
           head_rest},
  };
  for (const auto& c : cases) {
    auto client =
        Client::create("tcp://engine.invalid:2375", environment({{"HTTP_PROXY", c.proxy}}));
    for (int i = 0; i < 2; ++i) {
      auto record = client->fetch_image_record("user/web");
      ASSERT_TRUE(record.ok()) << c.proxy << ": " << record.error().message;
      EXPECT_EQ(*record, "{\"via\":\"proxy\"}");
    }
  }
  auto requests = proxy->requests();
  ASSERT_EQ(requests.size(), 2 * std::size(cases));
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].head, cases[i / 2].head) << cases[i / 2].proxy;
  }
  EXPECT_EQ(proxy->connections(), static_cast<int>(std::size(cases)))
      << "one kept connection to the proxy per client";
}

// A response that ends its connection, by its headers or by closing, is never followed by
// another request on it.
TEST(PlainTcp, ResponsesThatEndTheirConnectionAreNotReused) {
  const std::map<std::string, std::string> answers = {
      {"/images/close/json", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\n{}"},
      {"/images/http10/json", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\n{}"},
      {"/images/kept/json", FakeEngine::response(200, "{}")},
  };
  struct Case {
    std::string reference;
    int connections;  // for two inspections
  };
  const Case cases[] = {{"close", 2}, {"http10", 2}, {"kept", 1}};
  for (const auto& c : cases) {
    // The engine itself would go on reading: only the client can tell.
    auto fake = FakeEngine::on_tcp([&answers](FakeConnection& conn, const FakeRequest& r) {
      conn.send(answers.at(r.target));
      return true;
    });
    auto client = Client::create(fake->endpoint());
    for (int i = 0; i < 2; ++i) {
      auto record = client->fetch_image_record(c.reference);
      ASSERT_TRUE(record.ok()) << c.reference << ": " << record.error().message;
    }
    EXPECT_EQ(fake->connections(), c.connections) << c.reference;
  }
}

// An engine may drop a kept connection at any time: closed after an answer, or closed or reset on
// the next request without answering it. Either way the request goes again, once, on a new
// connection; on a new connection the same silence is an error (see fake_engine_test).
TEST(PlainTcp, KeptConnectionDroppedByTheEngineIsReplaced) {
  struct Case {
    std::string name;
    FakeScript script;
  };
  const Case cases[] = {
      {"closed after the answer",
       [](FakeConnection& c, const FakeRequest& r) {
         c.send(FakeEngine::response(200, "{\"n\":" + std::to_string(r.index) + "}"));
         return false;
       }},
      {"closed on the next request",
       [](FakeConnection& c, const FakeRequest& r) {
         if (r.index == 1) return false;
         c.send(FakeEngine::response(200, "{\"n\":" + std::to_string(r.index) + "}"));
         return true;
       }},
      {"reset on the next request",
       [](FakeConnection& c, const FakeRequest& r) {
         if (r.index == 1) {
           c.reset();
           return false;
         }
         c.send(FakeEngine::response(200, "{\"n\":" + std::to_string(r.index) + "}"));
         return true;
       }},
  };
  for (const auto& c : cases) {
    auto fake = FakeEngine::on_tcp(c.script);
    auto client = Client::create(fake->endpoint());
    auto first = client->fetch_image_record("user/web");
    ASSERT_TRUE(first.ok()) << c.name << ": " << first.error().message;
    EXPECT_EQ(*first, "{\"n\":0}") << c.name;
    auto second = client->fetch_image_record("user/web");
    ASSERT_TRUE(second.ok()) << c.name << ": " << second.error().message;
    EXPECT_NE(*second, "{\"n\":0}") << c.name;
    EXPECT_EQ(fake->connections(), 2) << c.name;
  }
}

// Once part of the answer has arrived, the request is not sent again: the cut answer is the error,
// whether the engine closes the connection or resets it.
TEST(PlainTcp, KeptConnectionCutMidAnswerIsAnError) {
  struct Case {
    bool reset;
    std::string cause;
  };
  const Case cases[] = {
      {false, "transfer closed with 8 bytes remaining to read"},
      {true, "Recv failure: Connection reset by peer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    auto fake = FakeEngine::on_tcp([&c](FakeConnection& conn, const FakeRequest& r) {
      if (r.index == 0) {
        conn.send(FakeEngine::response(200, "{}"));
        return true;
      }
      conn.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{}");
      if (c.reset) conn.reset();
      return false;
    });
    auto client = Client::create(fake->endpoint());
    ASSERT_TRUE(client->fetch_image_record("user/web").ok());
    auto cut = client->fetch_image_record("user/web");
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.error().message, "Get \"http://127.0.0.1:" + std::to_string(fake->port()) +
                                       "/images/user/web/json\": " + c.cause);
    EXPECT_EQ(fake->requests().size(), 2u);
  }
}

// Bytes an engine sends on a kept connection without being asked are no answer to the next
// request. They are sent once the first answer has been read and are in the client's queue before
// it asks again, so it is the idle connection's check that must see them.
TEST(PlainTcp, UnaskedBytesOnAKeptConnectionAreNoAnswer) {
  std::promise<void> first_read, unasked_sent;
  auto fake = FakeEngine::on_tcp([&](FakeConnection& c, const FakeRequest& r) {
    c.send(FakeEngine::response(200, "{\"n\":" + std::to_string(r.index) + "}"));
    if (r.index == 0) {
      first_read.get_future().wait();
      c.send(FakeEngine::response(200, "{\"stale\":true}"));
      unasked_sent.set_value();
    }
    return true;
  });
  auto client = Client::create(fake->endpoint());
  auto first = client->fetch_image_record("user/web");
  first_read.set_value();
  ASSERT_TRUE(first.ok()) << first.error().message;
  unasked_sent.get_future().wait();
  auto second = client->fetch_image_record("user/web");
  ASSERT_TRUE(second.ok()) << second.error().message;
  EXPECT_EQ(*second, "{\"n\":1}");
  EXPECT_EQ(fake->connections(), 2);
}

// A Location is read against the URL it answered and sent with nothing raw in it; only http and
// https are followed.
TEST(PlainTcp, RedirectTargets) {
  auto fake = FakeEngine::on_tcp([](FakeConnection& c, const FakeRequest& r) {
    static const std::map<std::string, std::string> moves = {
        {"/images/relative/json", "hop/json"},
        {"/images/spaced/json", "/images/a b\xc3\xa9/json#fragment"},
        {"/images/query/json", "?q=1"},
        {"/images/ftp/json", "ftp://127.0.0.1/x"},
        {"/images/file/json", "file:///etc/passwd"},
        {"/images/blank/json", " \t "},
    };
    auto move = moves.find(r.target);
    c.send(move == moves.end()
               ? FakeEngine::response(200, "{\"at\":\"" + r.target + "\"}")
               : FakeEngine::response(302, "", "Location: " + move->second + "\r\n"));
    return true;
  });
  const std::string origin = "http://127.0.0.1:" + std::to_string(fake->port());
  struct Case {
    std::string reference;
    bool ok;
    std::string text;  // the record, or the error
  };
  const Case cases[] = {
      {"relative", true, "{\"at\":\"/images/relative/hop/json\"}"},
      {"spaced", true, "{\"at\":\"/images/a%20b%C3%A9/json\"}"},
      {"query", true, "{\"at\":\"/images/query/json?q=1\"}"},
      {"ftp", false, "Get \"ftp://127.0.0.1/x\": unsupported protocol scheme \"ftp\""},
      {"file", false, "Get \"file:///etc/passwd\": unsupported protocol scheme \"file\""},
      {"blank", true, ""},  // the 302 itself, whose body is empty
  };
  auto client = Client::create(fake->endpoint());
  for (const auto& c : cases) {
    auto record = client->fetch_image_record(c.reference);
    ASSERT_EQ(record.ok(), c.ok) << c.reference;
    EXPECT_EQ(c.ok ? *record : record.error().message, c.text) << c.reference;
  }
  EXPECT_EQ(fake->requests().size(), 9u) << "three redirects followed, three not";
}

}  // namespace
}  // namespace zefra::testing
