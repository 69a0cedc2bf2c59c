// SPDX-License-Identifier: Apache-2.0
// https endpoints verify the daemon's certificate: a self-signed one (trusted by no system root)
// must fail the request, and so must a certificate from a trusted authority that names another
// host, names the host only in its subject's common name, or has expired. The TLS server is
// `openssl s_server` on 127.0.0.1; the trusted authority is a private one made for the run and
// trusted only inside a child process, whose private mount namespace puts it in place of the
// system's roots.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "tests/integration/environment_lookup.h"
#include "tests/integration/fake_engine.h"
#include "zefra/base/memory/testing.h"
#include "zefra/contrib/zefra/engine/client.h"

extern char** environ;

namespace zefra::testing {
namespace {

int free_loopback_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

bool accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return ok;
}

bool shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// `openssl s_server -www` on a free loopback port with the given certificate and key; or, given
// a folder, `-HTTP`: each request's path names a file there that holds the whole response.
class TlsServer {
 public:
  TlsServer(const std::string& cert, const std::string& key, const std::string& pages = "") {
    start(cert, key, pages);
  }
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;
  ~TlsServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool running() const { return pid_ > 0 && accepts(port_); }
  int port() const { return port_; }

 private:
  void start(const std::string& cert, const std::string& key, const std::string& pages) {
    port_ = free_loopback_port();
    std::string accept = "127.0.0.1:" + std::to_string(port_);
    std::vector<const char*> argv = {
        "openssl", "s_server",     "-quiet", pages.empty() ? "-www" : "-HTTP",
        "-accept", accept.c_str(), "-cert",  cert.c_str(),
        "-key",    key.c_str(),    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!pages.empty()) posix_spawn_file_actions_addchdir_np(&actions, pages.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "openssl", &actions, nullptr, const_cast<char**>(argv.data()),
                     environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 100 && pid_ > 0 && !accepts(port_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  int port_ = 0;
  pid_t pid_ = -1;
};

class TempDir {
 public:
  explicit TempDir(const std::string& name)
      : path_(::testing::TempDir() + name + "-" + std::to_string(::getpid())) {
    shell("rm -rf " + path_ + " && mkdir -p " + path_);
  }
  ~TempDir() { shell("rm -rf " + path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class SelfSignedServer {
 public:
  SelfSignedServer() : dir_("zefra-tls") {
    const std::string& d = dir_.path();
    if (shell("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
              "-subj /CN=127.0.0.1 -days 1 -keyout " +
              d + "/key.pem -out " + d + "/cert.pem 2>/dev/null")) {
      server_ = std::make_unique<TlsServer>(d + "/cert.pem", d + "/key.pem");
    }
  }
  bool running() const { return server_ && server_->running(); }
  int port() const { return server_->port(); }

 private:
  TempDir dir_;
  std::unique_ptr<TlsServer> server_;
};

TEST(Tls, UntrustedCertificateFailsTheRequest) {
  SelfSignedServer server;
  ASSERT_TRUE(server.running()) << "openssl s_server did not start";
  std::string url = "https://127.0.0.1:" + std::to_string(server.port());
  auto client = engine::Client::create(url);
  ASSERT_TRUE(client.ok());
  auto record = client->fetch_image_record("user/web");
  ASSERT_FALSE(record.ok());
  const std::string& message = record.error().message;
  EXPECT_TRUE(message.starts_with("Get \"" + url + "/images/user/web/json\": ")) << message;
  EXPECT_NE(message.find("certificate"), std::string::npos) << message;
}

// A proxy that is not an http one is libcurl's to speak, for plain http requests too: through an
// https proxy the request fails on the proxy's untrusted certificate.
TEST(Tls, HttpsProxyIsReachedThroughTls) {
  SelfSignedServer proxy;
  ASSERT_TRUE(proxy.running()) << "openssl s_server did not start";
  auto client = engine::Client::create(
      "tcp://engine.invalid:2375",
      environment({{"HTTP_PROXY", "https://127.0.0.1:" + std::to_string(proxy.port())}}));
  ASSERT_TRUE(client.ok());
  auto record = client->fetch_image_record("user/web");
  ASSERT_FALSE(record.ok());
  const std::string& message = record.error().message;
  EXPECT_TRUE(message.starts_with("Get \"http://engine.invalid:2375/images/user/web/json\": "))
      << message;
  EXPECT_NE(message.find("SSL certificate problem"), std::string::npos) << message;
}

// An https endpoint where nothing listens is worded as a refused plain one is.
TEST(Tls, RefusedConnectionIsAnEngineNotListening) {
  auto client = engine::Client::create("https://127.0.0.1:" + std::to_string(free_loopback_port()));
  ASSERT_TRUE(client.ok());
  auto record = client->fetch_image_record("user/web");
  ASSERT_FALSE(record.ok());
  EXPECT_EQ(record.error().message, "cannot connect to Docker endpoint");
}

// A certificate authority made for the test, and the certificates it issues.
class PrivateCa {
 public:
  PrivateCa() : dir_("zefra-ca") {
    const std::string& d = dir_.path();
    std::ofstream(d + "/ca.cnf") << "[ca]\ndefault_ca = test\n[test]\ndir = " << d
                                 << "\ndatabase = $dir/index.txt\nnew_certs_dir = $dir\n"
                                    "serial = $dir/serial\ncertificate = $dir/ca.pem\n"
                                    "private_key = $dir/ca.key\ndefault_md = sha256\n"
                                    "policy = any\nunique_subject = no\n[any]\n"
                                    "commonName = supplied\n";
    ok_ = shell("touch " + d + "/index.txt && echo 01 > " + d + "/serial && " +
                "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes " +
                "-subj '/CN=zefra test authority' -days 2 -keyout " + d + "/ca.key -out " + d +
                "/ca.pem -addext basicConstraints=critical,CA:TRUE " +
                "-addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null");
    // The folder that stands in for the system's roots: the bundle and OpenSSL's hashed names.
    ok_ = ok_ && shell("mkdir -p " + d + "/roots && cp " + d + "/ca.pem " + d +
                       "/roots/ca-certificates.crt && cp " + d + "/ca.pem " + d +
                       "/roots/zefra-test.pem && openssl rehash " + d + "/roots 2>/dev/null");
  }
  bool ok() const { return ok_; }
  const std::string& dir() const { return dir_.path(); }

  // Issues a certificate for `common_name` with the subject alternative names `alt_names`
  // (none when empty), valid from yesterday for a day or, when `expired`, during 2020 only.
  // Returns the path prefix of NAME.pem and NAME.key.
  std::string issue(const std::string& name, const std::string& common_name,
                    const std::string& alt_names, bool expired) {
    const std::string prefix = dir() + "/" + name;
    std::string extensions;
    if (!alt_names.empty()) {
      std::ofstream(prefix + ".ext") << "subjectAltName = " << alt_names << "\n";
      extensions = " -extfile " + prefix + ".ext";
    }
    const std::string validity =
        expired ? " -startdate 20200101000000Z -enddate 20201231000000Z" : " -days 1";
    bool made =
        shell(
            "openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
            "-subj '/CN=" +
            common_name + "' -keyout " + prefix + ".key -out " + prefix + ".csr 2>/dev/null") &&
        shell("openssl ca -batch -notext -config " + dir() + "/ca.cnf -in " + prefix +
              ".csr -out " + prefix + ".pem" + validity + extensions + " 2>/dev/null");
    return made ? prefix : std::string();
  }

 private:
  TempDir dir_;
  bool ok_ = false;
};

// What one fetch gave, from a child that trusts only the private authority.
struct Fetched {
  bool skipped = false;  // no private mount namespace could be made here
  bool ok = false;
  std::string text;                  // the record, the error, or why the child could not run
  std::vector<std::string> earlier;  // the records or errors of the references before the last
};

// Fetches the references in turn with one client, trusting only the roots in `roots`. With
// `room`, the last fetch runs with that much address space beyond what the child holds then.
Fetched fetch_trusting(const std::string& roots, const std::string& url,
                       const std::vector<std::string>& references = {"user/web"},
                       std::size_t room = 0) {
  int result[2];
  if (::pipe(result) != 0) return {true, false, "pipe", {}};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(result[0]);
    auto reply = [&](char kind, const std::string& text) {
      std::string message = kind + text;
      [[maybe_unused]] auto n = ::write(result[1], message.data(), message.size());
      ::_exit(0);
    };
    // The system's roots are replaced in this process's own view of the file system only.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(roots.c_str(), "/etc/ssl/certs", nullptr, MS_BIND, nullptr) != 0) {
      reply('s', std::string("cannot replace the trusted roots: ") + std::strerror(errno));
    }
    auto client = engine::Client::create(url);
    if (!client.ok()) reply('e', client.error().message);
    std::string earlier;  // each earlier result and a NUL
    for (std::size_t i = 0; i + 1 < references.size(); ++i) {
      auto record = client->fetch_image_record(references[i]);
      earlier += (record.ok() ? *record : record.error().message) + '\0';
    }
    if (room != 0 && !memory::limit_address_space_beyond_use(room)) {
      reply('s', "cannot limit address space");
    }
    auto record = client->fetch_image_record(references.back());
    const std::string last = record.ok() ? *record : record.error().message;
    [[maybe_unused]] auto n = ::write(result[1], earlier.data(), earlier.size());
    reply(record.ok() ? 'o' : 'e', last);
  }
  ::close(result[1]);
  std::string message;
  char buffer[1024];
  for (ssize_t n; (n = ::read(result[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
  ::close(result[0]);
  ::waitpid(pid, nullptr, 0);
  Fetched fetched;
  for (std::size_t nul; (nul = message.find('\0')) != std::string::npos;) {
    fetched.earlier.push_back(message.substr(0, nul));
    message.erase(0, nul + 1);
  }
  if (message.empty()) return {false, false, "the child reported nothing", {}};
  fetched.skipped = message[0] == 's';
  fetched.ok = message[0] == 'o';
  fetched.text = message.substr(1);
  return fetched;
}

TEST(Tls, CertificatesFromATrustedAuthority) {
  PrivateCa ca;
  ASSERT_TRUE(ca.ok()) << "openssl could not make the test authority";
  struct Case {
    std::string name;
    std::string common_name;
    std::string alt_names;
    bool expired;
    std::string host;   // the endpoint's host
    std::string error;  // what the error text holds; empty when the request must succeed
  };
  const Case cases[] = {
      {"ip", "zefra engine", "IP:127.0.0.1", false, "127.0.0.1", ""},
      {"dns", "zefra engine", "DNS:localhost", false, "localhost", ""},
      {"wrong-ip", "127.0.0.1", "DNS:engine.example, IP:127.0.0.2", false, "127.0.0.1",
       "SSL certificate problem: IP address mismatch"},
      {"wrong-dns", "localhost", "DNS:engine.example", false, "localhost",
       "SSL certificate problem: hostname mismatch"},
      {"cn-only-ip", "127.0.0.1", "", false, "127.0.0.1",
       "SSL certificate problem: IP address mismatch"},
      {"cn-only-dns", "localhost", "", false, "localhost",
       "SSL certificate problem: hostname mismatch"},
      {"expired", "zefra engine", "IP:127.0.0.1", true, "127.0.0.1",
       "SSL certificate problem: certificate has expired"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string prefix = ca.issue(c.name, c.common_name, c.alt_names, c.expired);
    ASSERT_FALSE(prefix.empty()) << "openssl could not issue the certificate";
    TlsServer server(prefix + ".pem", prefix + ".key");
    ASSERT_TRUE(server.running()) << "openssl s_server did not start";
    const std::string url = "https://" + c.host + ":" + std::to_string(server.port());
    Fetched got = fetch_trusting(ca.dir() + "/roots", url);
    if (got.skipped) GTEST_SKIP() << got.text;
    if (c.error.empty()) {
      EXPECT_TRUE(got.ok) << got.text;
      continue;
    }
    ASSERT_FALSE(got.ok) << "the certificate was accepted";
    EXPECT_TRUE(got.text.starts_with("Get \"" + url + "/images/user/web/json\": ")) << got.text;
    EXPECT_NE(got.text.find(c.error), std::string::npos) << got.text;
  }
}

// A TLS server for 127.0.0.1 with a certificate from the private authority, answering each
// request with the file its path names in `pages_dir()`. s_server -HTTP reads a page when its
// request arrives, so a test writes its pages after the server started.
class TlsPages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ca_.ok()) << "openssl could not make the test authority";
    const std::string prefix = ca_.issue("server", "zefra engine", "IP:127.0.0.1", false);
    ASSERT_FALSE(prefix.empty()) << "openssl could not issue the certificate";
    ASSERT_TRUE(shell("mkdir -p " + pages_dir()));
    server_ = std::make_unique<TlsServer>(prefix + ".pem", prefix + ".key", pages_dir());
    ASSERT_TRUE(server_->running()) << "openssl s_server did not start";
  }

  std::string pages_dir() const { return ca_.dir() + "/pages"; }
  std::string roots() const { return ca_.dir() + "/roots"; }
  std::string origin() const { return "https://127.0.0.1:" + std::to_string(server_->port()); }

 private:
  PrivateCa ca_;
  std::unique_ptr<TlsServer> server_;  // stopped before the authority's folder goes
};

// Redirects cross between the transports: plain http hands an https hop to the TLS client, and
// an https answer sends the next hop back to plain http.
TEST_F(TlsPages, RedirectsCrossBetweenPlainAndTls) {
  ASSERT_TRUE(shell("mkdir -p " + pages_dir() + "/images/tls"));
  // The fake engine's thread gets its own copy of the origin, fixed before that thread starts.
  auto plain = FakeEngine::on_tcp([tls_origin = origin()](FakeConnection& c, const FakeRequest& r) {
    c.send(r.target == "/images/back/json"
               ? FakeEngine::response(200, "{\"via\":\"plain\"}")
               : FakeEngine::response(302, "", "Location: " + tls_origin + "/images/tls/json\r\n"));
    return true;
  });
  // The page naming the plain engine's port can only be written once that engine listens.
  std::ofstream(pages_dir() + "/images/tls/json")
      << "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:" << plain->port()
      << "/images/back/json\r\nContent-Length: 0\r\n\r\n";

  Fetched got = fetch_trusting(roots(), plain->endpoint());
  if (got.skipped) GTEST_SKIP() << got.text;
  ASSERT_TRUE(got.ok) << got.text;
  EXPECT_EQ(got.text, "{\"via\":\"plain\"}");
  auto requests = plain->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/images/user/web/json");
  EXPECT_EQ(requests[1].target, "/images/back/json");
}

// What the TLS client learnt of one answer or header block does not stay for the next: after a
// final 101, an engine that closes without a word is an empty reply, not another 101; and a
// Location in an interim block does not make the final redirect that lacks one a followed one.
TEST_F(TlsPages, EachAnswerIsReadAfresh) {
  const std::string pages = pages_dir();
  ASSERT_TRUE(shell("mkdir -p " + pages + "/images/switching " + pages + "/images/silent"));
  std::ofstream(pages + "/images/switching/json") << "HTTP/1.1 101 Switching Protocols\r\n\r\n";
  std::ofstream(pages + "/images/silent/json");  // nothing at all
  ASSERT_TRUE(shell("mkdir -p " + pages + "/images/hinted"));
  std::ofstream(pages + "/images/hinted/json")
      << "HTTP/1.1 103 Early Hints\r\nLocation: /images/silent/json\r\n\r\n"
         "HTTP/1.1 302 Found\r\nContent-Length: 8\r\n\r\n\"placed\"";

  Fetched got = fetch_trusting(roots(), origin(), {"switching", "hinted", "silent"});
  if (got.skipped) GTEST_SKIP() << got.text;
  ASSERT_EQ(got.earlier.size(), 2u);
  EXPECT_EQ(got.earlier[0], "API error (101): ");
  EXPECT_EQ(got.earlier[1], "\"placed\"");  // a redirect not followed answers with its body
  EXPECT_FALSE(got.ok);
  EXPECT_NE(got.text.find("Empty reply from server"), std::string::npos) << got.text;
}

// A body larger than the memory left fails the fetch as running out of memory, over TLS as over
// plain TCP: 192 MB of record where 64 MB remain once libcurl is loaded and its connection made.
TEST_F(TlsPages, BodyLargerThanTheMemoryLeftIsOutOfMemory) {
  if (!memory::kAddressSpaceLimitsApply)
    GTEST_SKIP() << "AddressSanitizer needs unlimited address space";
  const std::string pages = pages_dir();
  ASSERT_TRUE(shell("mkdir -p " + pages + "/images/small " + pages + "/images/large"));
  std::ofstream(pages + "/images/small/json") << "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}";
  {
    constexpr std::size_t kMiB = std::size_t{1} << 20, kSize = 192 * kMiB;
    std::ofstream large(pages + "/images/large/json");
    large << "HTTP/1.1 200 OK\r\nContent-Length: " << kSize << "\r\n\r\n";
    const std::string mib(kMiB, 'a');
    for (std::size_t written = 0; written < kSize; written += kMiB) large << mib;
  }

  const std::string url = origin();
  Fetched got = fetch_trusting(roots(), url, {"small", "large"}, 64 << 20);
  if (got.skipped) GTEST_SKIP() << got.text;
  ASSERT_EQ(got.earlier.size(), 1u);
  EXPECT_EQ(got.earlier[0], "{}");
  EXPECT_FALSE(got.ok);
  EXPECT_EQ(got.text, "Get \"" + url + "/images/large/json\": out of memory");
}

}  // namespace
}  // namespace zefra::testing
