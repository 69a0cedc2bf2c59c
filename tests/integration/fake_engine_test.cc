// SPDX-License-Identifier: Apache-2.0
// Faults and protocol corners a real engine will not produce, against a scripted fake engine on a
// Unix socket and on 127.0.0.1.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "zefra/contrib/zefra/engine/client.h"
#include "tests/integration/environment_lookup.h"
#include "tests/integration/fake_engine.h"

namespace zefra::testing {
namespace {

using engine::Client;

enum class Transport { kUnix, kTcp };

// The process id keeps parallel test processes apart and the counter keeps calls within one
// process apart: the second call in process 4711 ends in zefra-fake-4711-1.sock.
std::string socket_path() {
  static int counter = 0;
  return ::testing::TempDir() + "zefra-fake-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter++) + ".sock";
}

// Runs each test once per transport. A test writes one script, starts the fake with it and points
// a client at the fake's endpoint; only the expected error text and connection handling differ
// between the two runs.
class OverBothTransports : public ::testing::TestWithParam<Transport> {
 protected:
  std::unique_ptr<FakeEngine> start(FakeScript script) {
    return GetParam() == Transport::kUnix ? FakeEngine::on_unix(socket_path(), std::move(script))
                                          : FakeEngine::on_tcp(std::move(script));
  }
  // The transport-specific error text: the socket layer's, or the HTTP client's Get "<url>": ...
  std::string expected(const FakeEngine& fake, const std::string& unix_text,
                       const std::string& tcp_cause) {
    // The TCP text below has user/web built into its URL, so tests that use this helper must fetch
    // exactly that reference.
    if (GetParam() == Transport::kUnix) return unix_text;
    return "Get \"http://127.0.0.1:" + std::to_string(fake.port()) +
           "/images/user/web/json\": " + tcp_cause;
  }
  static Client client_for(const FakeEngine& fake) {
    auto client = Client::create(fake.endpoint());
    // EXPECT rather than ASSERT, because the function returns a value.
    EXPECT_TRUE(client.ok());
    return std::move(*client);
  }
};

INSTANTIATE_TEST_SUITE_P(Transports, OverBothTransports,
                         ::testing::Values(Transport::kUnix, Transport::kTcp),
                         [](const auto& info) {
                           return info.param == Transport::kUnix ? "Unix" : "Tcp";
                         });

// Statuses 200 to 399 yield the body as the record, and the other statuses tried here yield an
// error. A 404 gets a fixed text in place of its body; the other errors quote the status and the
// body.
TEST_P(OverBothTransports, StatusDecidesBetweenRecordAndError) {
  // The reference names the status the fake answers with.
  auto fake = start([](FakeConnection& c, const FakeRequest& r) {
    // "/images/" is 8 characters long, so "/images/404/json" gives "404".
    std::string status = r.target.substr(8, 3);  // "/images/NNN/json"
    std::string body =
        status == "404" ? "{\"message\":\"No such image\"}" : "body " + status + "\n";
    if (status == "500") body = "boom\n";
    if (status == "101") {  // a final 101 has no body: the connection would be another protocol's
      c.send("HTTP/1.1 101 Switching Protocols\r\nConnection: Upgrade\r\nUpgrade: x\r\n\r\n");
      return false;
    }
    // A 204 ends at its headers, so body bytes sent after it would be left over on a connection
    // that stays open.
    c.send(FakeEngine::response(std::stoi(status), status == "204" ? "" : body));
    return true;
  });
  struct Case {
    std::string reference;
    bool ok;
    std::string text;  // the record, or the error
  };
  // 399 and 400 sit on either side of the line between record and error. 204 shows that an empty
  // record is still a success, and 101 that a status below 200 can be a final failure.
  const Case cases[] = {
      {"200", true, "body 200\n"},
      {"204", true, ""},
      {"399", true, "body 399\n"},
      {"404", false, "no such image"},
      {"500", false, "API error (500): boom\n"},
      {"400", false, "API error (400): body 400\n"},
      {"101", false, "API error (101): "},
  };
  // One client makes all the requests, so an answer must not disturb the one after it.
  Client client = client_for(*fake);
  for (const auto& c : cases) {
    auto record = client.fetch_image_record(c.reference);
    ASSERT_EQ(record.ok(), c.ok) << c.reference;
    EXPECT_EQ(c.ok ? *record : record.error().message, c.text) << c.reference;
  }
}

// Covers the three ways an HTTP/1.1 body can end: the last chunk, the close of the connection, and
// a byte count.
TEST_P(OverBothTransports, BodyFramings) {
  // 50u << 20 is 52,428,800 bytes. The repeating alphabet makes lost or swapped pieces visible,
  // which a body of equal bytes would hide.
  std::string huge(50u << 20, '\0');
  for (size_t i = 0; i < huge.size(); ++i) huge[i] = static_cast<char>('a' + i % 26);
  auto fake = start([&huge](FakeConnection& c, const FakeRequest& r) {
    if (r.target == "/images/chunked/json") {
      c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
      // The chunk sizes are exact: {"Id" is 5 bytes and :"abc"} is 7, so the joined record has 12.
      // The chunk of size 0 ends the body.
      c.send("5\r\n{\"Id\"\r\n");
      c.send("7\r\n:\"abc\"}\r\n0\r\n\r\n");
      return true;
    }
    if (r.target == "/images/until-close/json") {
      // With neither a length nor chunks, the body lasts until the connection closes, so the
      // script has to return false here.
      c.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{\"Id\":");
      c.send("\"closed\"}");
      return false;
    }
    c.send(FakeEngine::response(200, huge));
    return true;
  });
  Client client = client_for(*fake);
  auto chunked = client.fetch_image_record("chunked");
  ASSERT_TRUE(chunked.ok()) << chunked.error().message;
  EXPECT_EQ(*chunked, "{\"Id\":\"abc\"}");
  auto until_close = client.fetch_image_record("until-close");
  ASSERT_TRUE(until_close.ok()) << until_close.error().message;
  EXPECT_EQ(*until_close, "{\"Id\":\"closed\"}");
  auto big = client.fetch_image_record("huge");
  ASSERT_TRUE(big.ok()) << big.error().message;
  // Compared inside EXPECT_TRUE so that a failure prints the size and not two 50 MB strings.
  EXPECT_TRUE(*big == huge) << "a 50 MB body came back with " << big->size() << " bytes";
}

// Interim 1xx answers come before the final one and are skipped; 204 and 304 end at their
// headers whatever those announce, so a daemon that keeps the connection open does not stall us.
TEST_P(OverBothTransports, InterimAndBodilessResponses) {
  const std::string record = FakeEngine::response(200, "{\"Id\":\"x\"}");
  // The first three answers put one or two interim heads before the same 200, so all must give the
  // same record. The last two announce a body, by length or by chunks, that is never sent.
  const std::map<std::string, std::string> answers = {
      {"/images/continue/json", "HTTP/1.1 100 Continue\r\n\r\n" + record},
      {"/images/hints/json",
       "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n" + record},
      {"/images/both/json",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n" + record},
      {"/images/no-content/json", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n"},
      {"/images/not-modified/json",
       "HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n"},
  };
  auto fake = start([&answers](FakeConnection& c, const FakeRequest& r) {
    c.send(answers.at(r.target));
    return true;  // the connection stays open: only the framing can end these responses
  });
  struct Case {
    std::string reference;
    std::string record;
  };
  const Case cases[] = {
      {"continue", "{\"Id\":\"x\"}"}, {"hints", "{\"Id\":\"x\"}"}, {"both", "{\"Id\":\"x\"}"},
      {"no-content", ""}, {"not-modified", ""},
  };
  for (const auto& c : cases) {
    Client client = client_for(*fake);  // a fresh client: the last answers leave the stream unusable
    auto got = client.fetch_image_record(c.reference);
    ASSERT_TRUE(got.ok()) << c.reference << ": " << got.error().message;
    EXPECT_EQ(*got, c.record) << c.reference;
  }
}

// An interim answer followed by a close is no answer at all. It must surface as an error, not as
// an empty record.
TEST_P(OverBothTransports, InterimResponseAloneIsCutShort) {
  auto fake = start([](FakeConnection& c, const FakeRequest&) {
    c.send("HTTP/1.1 100 Continue\r\n\r\n");
    return false;
  });
  auto record = client_for(*fake).fetch_image_record("user/web");
  ASSERT_FALSE(record.ok());
  EXPECT_EQ(record.error().message, expected(*fake, "unexpected EOF", "Empty reply from server"));
}

// The body breaks off inside the JSON. 100 bytes are announced and {"Id":" is 7, which leaves the
// 93 named in the TCP text. The partial record must not be returned as a success.
TEST_P(OverBothTransports, BodyCutShort) {
  auto fake = start([](FakeConnection& c, const FakeRequest&) {
    c.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"Id\":\"");
    return false;
  });
  auto record = client_for(*fake).fetch_image_record("user/web");
  ASSERT_FALSE(record.ok());
  EXPECT_EQ(record.error().message,
            expected(*fake, "unexpected EOF", "transfer closed with 93 bytes remaining to read"));
}

// The fake reads the whole request head before it closes, so the client sees an orderly end of
// stream here, unlike in ConnectionReset.
TEST_P(OverBothTransports, DaemonClosesWithoutAnswering) {
  auto fake = start([](FakeConnection&, const FakeRequest&) { return false; });
  auto record = client_for(*fake).fetch_image_record("user/web");
  ASSERT_FALSE(record.ok());
  EXPECT_EQ(record.error().message, expected(*fake, "unexpected EOF", "Empty reply from server"));
}

// Each transport needs its own way to a reset. The Unix fake closes while the request is still
// unread; the TCP fake reads it and then closes with a zero linger time. The path is kept in a
// variable because the Unix error text names it.
TEST_P(OverBothTransports, ConnectionReset) {
  std::string path = socket_path();
  auto fake = GetParam() == Transport::kUnix
                  ? FakeEngine::resetting_unix(path)
                  : FakeEngine::on_tcp([](FakeConnection& c, const FakeRequest&) {
                      // Only prepares the socket. The reset goes out when the worker closes the
                      // connection after the script returns.
                      c.reset();
                      return false;
                    });
  auto record = client_for(*fake).fetch_image_record("user/web");
  ASSERT_FALSE(record.ok());
  EXPECT_EQ(record.error().message,
            expected(*fake, "read unix @->" + path + ": read: connection reset by peer",
                     "Recv failure: Connection reset by peer"));
}

// The status line names a protocol other than HTTP. Only the start of the message is compared, so
// over TCP the test shows that the request failed but does not pin the cause.
TEST_P(OverBothTransports, MalformedResponse) {
  auto fake = start([](FakeConnection& c, const FakeRequest&) {
    c.send("SPDY/9 200 OK\r\n\r\n");
    return false;
  });
  auto record = client_for(*fake).fetch_image_record("user/web");
  ASSERT_FALSE(record.ok());
  std::string want_prefix = GetParam() == Transport::kUnix ? "malformed HTTP response: " : "Get \"";
  EXPECT_TRUE(record.error().message.starts_with(want_prefix)) << record.error().message;
}

TEST_P(OverBothTransports, TargetsReachTheDaemonAsBuilt) {
  auto fake = start([](FakeConnection& c, const FakeRequest&) {
    c.send(FakeEngine::response(200, "{}"));
    return true;
  });
  Client client = client_for(*fake);
  struct Case {
    std::string reference, target;
  };
  const Case cases[] = {
      {"user/web", "/images/user/web/json"},
      {"redis:2.8", "/images/redis:2.8/json"},
      {"a?b#c%d e", "/images/a%3Fb%23c%25d%20e/json"},
      {"tab\there", "/images/tab%09here/json"},
      {"\\\"<>^`{|}", "/images/\\\"<>^`{|}/json"},
      {"\xc3\xa9", "/images/%C3%A9/json"},
      {"user/web@sha256:ab12", "/images/user/web@sha256:ab12/json"},
      // Every class of control byte, none of which may reach the engine raw.
      {"a\x01-\x08-\x0b-\x0c-\x0e", "/images/a%01-%08-%0B-%0C-%0E/json"},
      {"a\x1f" "b", "/images/a%1Fb/json"},
      {"a\x1b-\x7f-\x80", "/images/a%1B-%7F-%80/json"},
      {"a\r\nHost: b", "/images/a%0D%0AHost:%20b/json"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(client.fetch_image_record(c.reference).ok()) << c.reference;
  }
  auto requests = fake->requests();
  ASSERT_EQ(requests.size(), std::size(cases));
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].target, cases[i].target) << ::testing::PrintToString(cases[i].reference);
  }
}

// A reference with an empty, "." or ".." segment would be cleaned by the engine into another path
// (over TCP a redirect to it would even be followed): it never leaves the client.
TEST_P(OverBothTransports, RefusedReferencesSendNothing) {
  // The fake would answer anything with 200, so a reference that slipped through would come back
  // as a success and fail the check below.
  auto fake = start([](FakeConnection& c, const FakeRequest&) {
    c.send(FakeEngine::response(200, "{}"));
    return true;
  });
  Client client = client_for(*fake);
  for (const char* reference :
       {"../../containers/xx", "web/../web", "web/", "/web", "a//b", "./x", "a/./b", ""}) {
    auto record = client.fetch_image_record(reference);
    ASSERT_FALSE(record.ok()) << reference;
    EXPECT_EQ(record.error().message, R"(reference has an empty, "." or ".." path segment)");
  }
  // Stronger than the request count: the client must not even have opened a connection.
  EXPECT_EQ(fake->connections(), 0);
  EXPECT_EQ(fake->requests().size(), 0u);
}

// A header larger than the transport accepts is named as such, not as running out of memory.
TEST_P(OverBothTransports, OversizedHeader) {
  auto fake = start([](FakeConnection& c, const FakeRequest&) {
    // 300 << 10 makes a single header value of 307,200 bytes, which is over the limit of both
    // transports.
    c.send("HTTP/1.1 200 OK\r\nX-Big: " + std::string(300 << 10, 'a') + "\r\n\r\n{}");
    return false;
  });
  auto record = client_for(*fake).fetch_image_record("user/web");
  ASSERT_FALSE(record.ok());
  EXPECT_EQ(
      record.error().message,
      expected(*fake, "malformed HTTP response: too many header bytes seen; overflow detected",
               "response header too large"));
}

// Repeats one request three times to check both the exact head and how connections are used. The
// fake is willing to keep each connection open, so the number of connections is the client's own
// choice.
TEST_P(OverBothTransports, RequestHeadAndConnectionUse) {
  auto fake = start([](FakeConnection& c, const FakeRequest&) {
    c.send(FakeEngine::response(200, "{}"));
    return true;
  });
  Client client = client_for(*fake);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(client.fetch_image_record("user/web").ok());
  auto requests = fake->requests();
  ASSERT_EQ(requests.size(), 3u);
  const std::string& head = requests[0].head;
  std::string agent = "User-Agent: " + std::string(engine::user_agent()) + "\r\n";
  EXPECT_TRUE(head.starts_with("GET /images/user/web/json HTTP/1.1\r\n")) << head;
  EXPECT_NE(head.find(agent), std::string::npos) << head;
  EXPECT_EQ(head.find("Content-Type"), std::string::npos) << head;
  if (GetParam() == Transport::kUnix) {
    // Compares the whole head, so an added, missing or reordered header fails the test. The text
    // stops after the last header's line end because the fake drops the blank line.
    EXPECT_EQ(head,
              "GET /images/user/web/json HTTP/1.1\r\nHost: \r\n" + agent + "Connection: close\r\n");
    EXPECT_EQ(fake->connections(), 3) << "one connection per request";
  } else {
    // Over TCP only selected headers are checked, and Host must carry the port.
    EXPECT_NE(head.find("Host: 127.0.0.1:" + std::to_string(fake->port()) + "\r\n"),
              std::string::npos)
        << head;
    EXPECT_EQ(fake->connections(), 1) << "the connection is kept for the next request";
  }
}

// Redirects: followed over TCP up to nine times, never over the socket.
std::string redirect_to(int n, int status = 302) {
  return FakeEngine::response(status, "moved",
                              "Location: /images/hop" + std::to_string(n) + "/json\r\n");
}

TEST(FakeEngineTcp, FollowsNineRedirectsAndFailsOnTheTenth) {
  auto fake = FakeEngine::on_tcp([](FakeConnection& c, const FakeRequest& r) {
    c.send(redirect_to(r.index + 1));
    return true;
  });
  auto client = Client::create(fake->endpoint());
  auto record = client->fetch_image_record("user/web");
  ASSERT_FALSE(record.ok());
  EXPECT_EQ(record.error().message, "Get \"http://127.0.0.1:" + std::to_string(fake->port()) +
                                        "/images/hop10/json\": stopped after 10 redirects");
  EXPECT_EQ(fake->requests().size(), 10u);

  // Each status that redirects a GET is followed, twice over in nine hops.
  static constexpr int kRedirects[] = {301, 302, 303, 307, 308};
  auto nine = FakeEngine::on_tcp([](FakeConnection& c, const FakeRequest& r) {
    c.send(r.index < 9 ? redirect_to(r.index + 1, kRedirects[r.index % 5])
                       : FakeEngine::response(200, "{\"Id\":\"x\"}"));
    return true;
  });
  auto followed = Client::create(nine->endpoint())->fetch_image_record("user/web");
  ASSERT_TRUE(followed.ok()) << followed.error().message;
  EXPECT_EQ(*followed, "{\"Id\":\"x\"}");
  auto requests = nine->requests();
  ASSERT_EQ(requests.size(), 10u);
  for (int hop = 1; hop <= 9; ++hop) {
    EXPECT_EQ(requests[hop].target, "/images/hop" + std::to_string(hop) + "/json");
  }
}

// A 302 lies within the 200 to 399 range that counts as success, so over the socket its body
// becomes the record. The single request shows that Location was ignored.
TEST(FakeEngineUnix, RedirectIsReturnedNotFollowed) {
  auto fake = FakeEngine::on_unix(socket_path(), [](FakeConnection& c, const FakeRequest&) {
    c.send(FakeEngine::response(302, "moved", "Location: /images/elsewhere/json\r\n"));
    return false;
  });
  auto record = Client::create(fake->endpoint())->fetch_image_record("user/web");
  ASSERT_TRUE(record.ok()) << record.error().message;
  EXPECT_EQ(*record, "moved");
  EXPECT_EQ(fake->requests().size(), 1u);
}

// A loopback port with a bound socket that does not listen: connections to it are refused.
class RefusingPort {
 public:
  // Port 0 lets the kernel choose. The socket stays bound for the life of the object, which keeps
  // the port from being handed to another listener, so the object must outlive the requests made
  // to it.
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_;
  int port_;
};

// Host spellings of the loopback engine, upper-case hex digits included.
TEST(FakeEngineTcp, EndpointSpellingsReachTheEngine) {
  auto fake = FakeEngine::on_tcp([](FakeConnection& c, const FakeRequest&) {
    c.send(FakeEngine::response(200, "{}"));
    return true;
  });
  const std::string port = std::to_string(fake->port());
  for (const std::string& endpoint : {"tcp://127.0.0.1:" + port, "tcp://[::FFFF:127.0.0.1]:" + port,
                                      "TCP://[::ffff:7F00:1]:" + port}) {
    auto record = Client::create(endpoint)->fetch_image_record("user/web");
    ASSERT_TRUE(record.ok()) << endpoint << ": " << record.error().message;
  }
  EXPECT_EQ(fake->requests().size(), 3u);
}

// The engine client replaces the transport's message with a fixed text that names neither address
// nor cause.
TEST(FakeEngineTcp, RefusedConnection) {
  RefusingPort refusing;
  auto client = Client::create("tcp://127.0.0.1:" + std::to_string(refusing.port()));
  ASSERT_TRUE(client.ok()) << "creation makes no contact";
  auto record = client->fetch_image_record("user/web");
  ASSERT_FALSE(record.ok());
  EXPECT_EQ(record.error().message, "cannot connect to Docker endpoint");
}

// The transport marks a refusal by its cause; the engine client above words it for the user.
TEST(TcpTransport, RefusedConnectionCarriesItsCause) {
  RefusingPort refusing;
  http::TcpClient tcp("test", http::ProxySettings{});
  const std::string url = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/x";
  auto response = tcp.get(url);
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(response.error().code, ECONNREFUSED);
  EXPECT_EQ(response.error().message, "Get \"" + url + "\": connection refused");
}

// Proxy choice is ours: remote hosts go through HTTP_PROXY, loopback never does. The variables
// come from the environment the client is given, never from the process's.
TEST(ProxyEnvironment, RemoteHostGoesThroughTheProxy) {
  auto proxy = FakeEngine::on_tcp([](FakeConnection& c, const FakeRequest&) {
    c.send(FakeEngine::response(200, "{\"via\":\"proxy\"}"));
    return true;
  });
  auto client = Client::create(
      "tcp://engine.invalid:2375",
      environment({{"HTTP_PROXY", "http://127.0.0.1:" + std::to_string(proxy->port())},
                   {"NO_PROXY", "other.invalid"}}));
  auto record = client->fetch_image_record("user/web");
  ASSERT_TRUE(record.ok()) << record.error().message;
  EXPECT_EQ(*record, "{\"via\":\"proxy\"}");
  ASSERT_EQ(proxy->requests().size(), 1u);
  // A plain HTTP proxy is sent the full URL as the target, not just the path, because it has to
  // learn the host from it.
  EXPECT_EQ(proxy->requests()[0].target, "http://engine.invalid:2375/images/user/web/json");
}

// The configured proxy refuses connections, so the fetch can succeed only if the client goes
// straight to the fake. The variable is given in lower case here.
TEST(ProxyEnvironment, LoopbackIsReachedDirectly) {
  RefusingPort dead_proxy;
  auto fake = FakeEngine::on_tcp([](FakeConnection& c, const FakeRequest&) {
    c.send(FakeEngine::response(200, "{}"));
    return true;
  });
  auto client = Client::create(
      fake->endpoint(),
      environment({{"http_proxy", "http://127.0.0.1:" + std::to_string(dead_proxy.port())}}));
  auto record = client->fetch_image_record("user/web");
  ASSERT_TRUE(record.ok()) << record.error().message;
  EXPECT_EQ(fake->requests().size(), 1u);
}

// Each hop makes its own proxy choice: a proxy that redirects to a loopback URL hands the next
// hop to the engine directly.
TEST(ProxyEnvironment, RedirectToLoopbackLeavesTheProxy) {
  auto fake = FakeEngine::on_tcp([](FakeConnection& c, const FakeRequest&) {
    c.send(FakeEngine::response(200, "{\"via\":\"engine\"}"));
    return true;
  });
  const std::string moved =
      "http://127.0.0.1:" + std::to_string(fake->port()) + "/images/moved/json";
  auto proxy = FakeEngine::on_tcp([moved](FakeConnection& c, const FakeRequest& r) {
    c.send(r.index == 0 ? FakeEngine::response(307, "", "Location: " + moved + "\r\n")
                        : FakeEngine::response(200, "{\"via\":\"proxy\"}"));
    return true;
  });
  auto client = Client::create(
      "tcp://engine.invalid:2375",
      environment({{"HTTP_PROXY", "http://127.0.0.1:" + std::to_string(proxy->port())}}));
  auto record = client->fetch_image_record("user/web");
  ASSERT_TRUE(record.ok()) << record.error().message;
  EXPECT_EQ(*record, "{\"via\":\"engine\"}");
  ASSERT_EQ(proxy->requests().size(), 1u);
  EXPECT_EQ(proxy->requests()[0].target, "http://engine.invalid:2375/images/user/web/json");
  ASSERT_EQ(fake->requests().size(), 1u);
  EXPECT_EQ(fake->requests()[0].target, "/images/moved/json");
}

// A refusal by the proxy gives the same text as a refusal by the engine, so the message does not
// tell which of the two was down.
TEST(ProxyEnvironment, RefusingProxyReadsAsCannotConnect) {
  RefusingPort dead_proxy;
  auto client = Client::create(
      "tcp://engine.invalid:2375",
      environment({{"HTTP_PROXY", "http://127.0.0.1:" + std::to_string(dead_proxy.port())}}));
  auto record = client->fetch_image_record("user/web");
  ASSERT_FALSE(record.ok());
  EXPECT_EQ(record.error().message, "cannot connect to Docker endpoint");
}

// A proxy URL libcurl would skip in silence fails the inspection instead of going direct.
TEST(ProxyEnvironment, RefusedProxySettingFailsTheInspection) {
  // Listens where the proxy URL points, so if the client used the setting in spite of the bad user
  // name, it would get a 200 and the connection would be counted.
  auto fake = FakeEngine::on_tcp([](FakeConnection& c, const FakeRequest&) {
    c.send(FakeEngine::response(200, "{}"));
    return true;
  });
  auto client = Client::create(
      "tcp://engine.invalid:2375",
      environment({{"HTTP_PROXY", "http://us\x01er@127.0.0.1:" + std::to_string(fake->port())}}));
  auto record = client->fetch_image_record("user/web");
  ASSERT_FALSE(record.ok());
  EXPECT_EQ(record.error().message,
            "invalid proxy URL in HTTP_PROXY: control character in user name");
  EXPECT_EQ(fake->connections(), 0);
}

}  // namespace
}  // namespace zefra::testing
