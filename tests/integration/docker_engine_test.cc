// SPDX-License-Identifier: Apache-2.0
// The zefra binary against a real Docker Engine (Debian's docker.io), over its Unix socket and
// over TCP, in both output forms, compared byte for byte; where podman makes the same image, the
// same case against podman must give the same bytes. Run through with_docker.sh (the Docker
// Engine and its images, see docker_engine.sh) around with_engine.sh (podman, see engine.sh).
// The last test stops the Docker Engine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/integration/child_process.h"

namespace zefra::testing {
namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

struct ExpectedPort {
  std::string name;
  long number;
  std::string protocol;
};

// The entry of the key "<number>/<protocol_text>" in a container whose base name is `base`.
ExpectedPort port(const std::string& base, long number, const std::string& protocol_text) {
  std::string upper = protocol_text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return {base + "-" + protocol_text + "-" + std::to_string(number), number, upper};
}

struct ExpectedContainer {
  std::string name;
  std::string image;
  std::vector<ExpectedPort> ports;  // in the order zefra lists them: by number, then protocol
};

// The manifest texts, as the JSON and YAML renderings write them (pinned against literal texts
// by ManifestTextsAsWritten below).
std::string json_manifest(const std::string& id, const std::vector<ExpectedContainer>& containers) {
  std::ostringstream out;
  out << "{\n  \"version\": \"v1beta1\",\n  \"id\": \"" << id
      << "\",\n  \"volumes\": null,\n  \"containers\": [\n";
  for (size_t i = 0; i < containers.size(); ++i) {
    const auto& c = containers[i];
    out << (i > 0 ? ",\n" : "") << "    {\n      \"name\": \"" << c.name
        << "\",\n      \"image\": \"" << c.image << "\",\n";
    if (!c.ports.empty()) {
      out << "      \"ports\": [\n";
      for (size_t j = 0; j < c.ports.size(); ++j) {
        const auto& p = c.ports[j];
        out << (j > 0 ? ",\n" : "") << "        {\n          \"name\": \"" << p.name
            << "\",\n          \"containerPort\": " << p.number << ",\n          \"protocol\": \""
            << p.protocol << "\"\n        }";
      }
      out << "\n      ],\n";
    }
    out << "      \"imagePullPolicy\": \"\"\n    }";
  }
  out << "\n  ],\n  \"restartPolicy\": {\n    \"always\": {}\n  }\n}";
  return out.str();
}

std::string yaml_manifest(const std::string& id, const std::vector<ExpectedContainer>& containers) {
  std::ostringstream out;
  out << "version: v1beta1\nid: " << id << "\nvolumes: []\ncontainers:\n";
  for (const auto& c : containers) {
    out << "- name: " << c.name << "\n  image: " << c.image << "\n";
    if (!c.ports.empty()) out << "  ports:\n";
    for (const auto& p : c.ports) {
      out << "  - name: " << p.name << "\n    containerPort: " << p.number
          << "\n    protocol: " << p.protocol << "\n";
    }
    out << "  imagePullPolicy: \"\"\n";
  }
  out << "restartPolicy:\n  always: {}\n";
  return out.str();
}

TEST(ExpectedManifest, ManifestTextsAsWritten) {
  const std::vector<ExpectedContainer> web = {{"web", "user/web", {port("web", 80, "tcp")}},
                                              {"plain", "user/plain", {}}};
  EXPECT_EQ(json_manifest("web-pod", web), R"({
  "version": "v1beta1",
  "id": "web-pod",
  "volumes": null,
  "containers": [
    {
      "name": "web",
      "image": "user/web",
      "ports": [
        {
          "name": "web-tcp-80",
          "containerPort": 80,
          "protocol": "TCP"
        }
      ],
      "imagePullPolicy": ""
    },
    {
      "name": "plain",
      "image": "user/plain",
      "imagePullPolicy": ""
    }
  ],
  "restartPolicy": {
    "always": {}
  }
})");
  EXPECT_EQ(yaml_manifest("web-pod", web), R"(version: v1beta1
id: web-pod
volumes: []
containers:
- name: web
  image: user/web
  ports:
  - name: web-tcp-80
    containerPort: 80
    protocol: TCP
  imagePullPolicy: ""
- name: plain
  image: user/plain
  imagePullPolicy: ""
restartPolicy:
  always: {}
)");
}

struct Case {
  std::string name;
  std::vector<std::string> references;  // with "-id=..." first where the case names the pod
  std::string pod_id;
  std::vector<ExpectedContainer> containers;
  bool podman = false;  // podman makes the same images under the same names
};

struct Engine {
  std::string label;
  std::string endpoint;
};

class DockerEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    zefra_ = env("ZEFRA_BINARY");
    unix_ = env("ZEFRA_TEST_DOCKER_UNIX");
    tcp_ = env("ZEFRA_TEST_DOCKER_TCP");
    dir_ = env("ZEFRA_TEST_DOCKER_DIR");
    script_ = env("ZEFRA_TEST_DOCKER_SCRIPT");
    if (zefra_.empty()) GTEST_SKIP() << "ZEFRA_BINARY names no zefra binary";
    if (unix_.empty() || tcp_.empty() || dir_.empty() || script_.empty()) {
      GTEST_SKIP() << "no Docker Engine; run this test through with_docker.sh";
    }
  }

  std::vector<Engine> docker() const { return {{"docker unix", unix_}, {"docker tcp", tcp_}}; }

  ChildExit zefra(const std::string& docker_host, std::vector<std::string> args,
                  std::vector<std::string> prefix = {}) const {
    prefix.push_back(zefra_);
    prefix.insert(prefix.end(), args.begin(), args.end());
    return run_child({prefix, {"DOCKER_HOST=" + docker_host}});
  }

  // Runs the docker client against the test's engine and returns its standard output.
  std::string docker_client(std::vector<std::string> args) const {
    args.insert(args.begin(), {script_, "client", dir_});
    ChildExit exit = run_child({args, {}});
    EXPECT_EQ(exit.status, 0) << exit.err;
    if (!exit.out.empty() && exit.out.back() == '\n') exit.out.pop_back();
    return exit.out;
  }

  // The requests the engine has logged ("Calling GET /images/...").
  int logged_requests() const {
    std::ifstream log(dir_ + "/dockerd.log");
    int count = 0;
    for (std::string line; std::getline(log, line);) {
      count += line.find("msg=\"Calling ") != std::string::npos;
    }
    return count;
  }

  std::string socket_path() const { return unix_.substr(std::string("unix://").size()); }

  // Every case on every engine in both forms: the exact bytes and status 0, nothing on
  // standard error.
  void expect_manifests(const std::vector<Case>& cases, const std::vector<Engine>& engines) {
    for (const auto& c : cases) {
      for (const auto& engine : engines) {
        for (const char* format : {"-json", "-yaml"}) {
          SCOPED_TRACE(c.name + ", " + engine.label + ", " + format);
          std::vector<std::string> args = {format};
          args.insert(args.end(), c.references.begin(), c.references.end());
          ChildExit exit = zefra(engine.endpoint, args);
          EXPECT_EQ(exit.status, 0);
          EXPECT_EQ(exit.err, "");
          EXPECT_EQ(exit.out, std::string(format) == "-json"
                                  ? json_manifest(c.pod_id, c.containers)
                                  : yaml_manifest(c.pod_id, c.containers));
        }
      }
    }
  }

  std::string zefra_, unix_, tcp_, dir_, script_;
};

const ExpectedContainer kWeb = {"web", "user/web", {port("web", 80, "tcp")}};
const ExpectedContainer kPlain = {"plain", "user/plain", {}};
const ExpectedContainer kUpper = {"upper", "user/upper", {port("upper", 53, "udp")}};
const ExpectedContainer kTagged = {
    "web:1.2", "localhost:5000/team/web:1.2", {port("web:1.2", 80, "tcp")}};

const ExpectedContainer kPorts = {
    "ports",
    "user/ports",
    {port("ports", 53, "udp"), port("ports", 80, "tcp"), port("ports", 8000, "tcp"),
     port("ports", 8001, "tcp"), port("ports", 8002, "tcp")}};

// The cases podman can make the same image for (engine.sh makes them under the same names).
std::vector<Case> shared_cases() {
  return {
      {"no EXPOSE", {"user/plain"}, "plain-pod", {kPlain}, true},
      {"one port", {"user/web"}, "web-pod", {kWeb}, true},
      // The engine lower-cases the protocol of EXPOSE 53/UDP.
      {"upper-case protocol", {"user/upper"}, "upper-pod", {kUpper}, true},
      {"registry-style tag", {"localhost:5000/team/web:1.2"}, "web:1.2-pod", {kTagged}, true},
      // EXPOSE 8000-8002/tcp 53/udp 80: Docker records one key per port of the range, podman
      // the one key "8000-8002/tcp"; both read as the same ports.
      {"a port range", {"user/ports"}, "ports-pod", {kPorts}, true},
      {"several references with -id",
       {"-id=stack", "user/web", "user/plain", "localhost:5000/team/web:1.2", "user/upper"},
       "stack-pod",
       {kWeb, kPlain, kTagged, kUpper},
       true},
  };
}

TEST_F(DockerEngine, ManifestsOverBothTransportsAndFormats) {
  std::vector<Case> cases = shared_cases();
  // EXPOSE 9000/udp 53/sctp 8080 443/tcp 53/udp 80/sctp 7/tcp 123/udp 10000/sctp: the engine
  // lists its keys in text order ("10000/sctp" first); zefra by number, then protocol.
  cases.push_back(
      {"nine ports out of order",
       {"user/nine"},
       "nine-pod",
       {{"nine",
         "user/nine",
         {port("nine", 7, "tcp"), port("nine", 53, "sctp"), port("nine", 53, "udp"),
          port("nine", 80, "sctp"), port("nine", 123, "udp"), port("nine", 443, "tcp"),
          port("nine", 8080, "tcp"), port("nine", 9000, "udp"), port("nine", 10000, "sctp")}}}});
  cases.push_back({"a range the engine expands",
                   {"user/range"},
                   "range-pod",
                   {{"range",
                     "user/range",
                     {port("range", 8000, "tcp"), port("range", 8001, "tcp"),
                      port("range", 8002, "tcp"), port("range", 8003, "tcp")}}}});
  // Records only a hand-made archive holds: no configuration at all; a key without protocol
  // (read as tcp) and one with a third part (ignored).
  cases.push_back(
      {"Config null", {"user/noconfig"}, "noconfig-pod", {{"noconfig", "user/noconfig", {}}}});
  cases.push_back({"odd port keys",
                   {"user/oddkeys"},
                   "oddkeys-pod",
                   {{"oddkeys",
                     "user/oddkeys",
                     {port("oddkeys", 8080, "tcp"), port("oddkeys", 9090, "udp")}}}});
  // A reference without "/" is its own base name, the id's "sha256:" included.
  const std::string id = docker_client({"image", "inspect", "--format", "{{.Id}}", "user/oddkeys"});
  ASSERT_EQ(id.rfind("sha256:", 0), 0u) << id;
  for (const std::string& reference : {id, id.substr(7, 12)}) {
    cases.push_back(
        {"by id " + reference,
         {reference},
         reference + "-pod",
         {{reference, reference, {port(reference, 8080, "tcp"), port(reference, 9090, "udp")}}}});
  }
  // 400 ports (1000+i, protocol tcp, udp, sctp by i mod 3) and a 200 KB label: the engine sends
  // the record chunked.
  ExpectedContainer big = {"big", "user/big", {}};
  const char* protocols[] = {"tcp", "udp", "sctp"};
  for (int i = 0; i < 400; ++i) big.ports.push_back(port("big", 1000 + i, protocols[i % 3]));
  cases.push_back({"a record that arrives chunked", {"user/big"}, "big-pod", {big}});

  expect_manifests(cases, docker());
}

TEST_F(DockerEngine, PodmanGivesTheSameBytes) {
  const std::string podman_unix = env("ZEFRA_TEST_UNIX_ENDPOINT");
  const std::string podman_tcp = env("ZEFRA_TEST_TCP_ENDPOINT");
  if (podman_unix.empty() || podman_tcp.empty()) {
    GTEST_SKIP() << "no podman engine; run this test through with_engine.sh as well";
  }
  expect_manifests(shared_cases(), {{"podman unix", podman_unix}, {"podman tcp", podman_tcp}});
}

// The image of one Containerfile with a port range: each engine records it its own way, and the
// manifests are the same bytes, in both forms and over both transports.
TEST_F(DockerEngine, PortRangeGivesTheSameManifestOnBothEngines) {
  const std::string podman_unix = env("ZEFRA_TEST_UNIX_ENDPOINT");
  const std::string podman_tcp = env("ZEFRA_TEST_TCP_ENDPOINT");
  if (podman_unix.empty() || podman_tcp.empty()) {
    GTEST_SKIP() << "no podman engine; run this test through with_engine.sh as well";
  }
  // The exposed-port keys as each engine reports them.
  const auto record = [](const std::string& unix_endpoint) {
    ChildExit exit = run_child(
        {{"/usr/bin/curl", "--silent", "--fail", "--unix-socket",
          unix_endpoint.substr(std::string("unix://").size()), "http://d/images/user/ports/json"},
         {}});
    EXPECT_EQ(exit.status, 0) << exit.err;
    return exit.out;
  };
  const std::string podman_record = record(podman_unix);
  EXPECT_NE(podman_record.find(R"("8000-8002/tcp":{})"), std::string::npos) << podman_record;
  const std::string docker_record = record(unix_);
  EXPECT_NE(docker_record.find(R"("8001/tcp":{})"), std::string::npos) << docker_record;
  EXPECT_EQ(docker_record.find(R"("8000-8002/tcp":{})"), std::string::npos) << docker_record;

  for (const char* format : {"-json", "-yaml"}) {
    SCOPED_TRACE(format);
    ChildExit docker = zefra(unix_, {format, "user/ports"});
    EXPECT_EQ(docker.status, 0) << docker.err;
    EXPECT_EQ(docker.out, std::string(format) == "-json" ? json_manifest("ports-pod", {kPorts})
                                                         : yaml_manifest("ports-pod", {kPorts}));
    for (const std::string& podman : {podman_unix, podman_tcp}) {
      SCOPED_TRACE(podman);
      ChildExit exit = zefra(podman, {format, "user/ports"});
      EXPECT_EQ(exit.status, 0);
      EXPECT_EQ(exit.err, "");
      EXPECT_EQ(exit.out, docker.out);
    }
  }
}

TEST_F(DockerEngine, EngineErrorsAreOneFatalLine) {
  struct ErrorCase {
    std::string reference;
    std::string message;  // the fatal line after its stamp
  };
  const ErrorCase cases[] = {
      {"user/missing", "failed to inspect image \"user/missing\": no such image\n"},
      // The engine's 400 body, with its one trailing line feed, ends the line.
      {"user/web:bad:tag",
       "failed to inspect image \"user/web:bad:tag\": API error (400): {\"message\":\"no such "
       "image: user/web:bad:tag: invalid reference format\"}\n"},
      {"Upper/web",
       "failed to inspect image \"Upper/web\": API error (400): {\"message\":\"no such image: "
       "Upper/web: invalid reference format: repository name must be lowercase\"}\n"},
      // An escape byte reaches the engine percent-encoded and comes back JSON-escaped.
      {"user/web\x1b",
       "failed to inspect image \"user/web\\x1b\": API error (400): {\"message\":\"no such "
       "image: user/web\\u001b: invalid reference format\"}\n"},
  };
  for (const auto& engine : docker()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(engine.label + ", " + c.reference);
      ChildExit exit = zefra(engine.endpoint, {"-json", c.reference});
      EXPECT_EQ(exit.status, 1);
      EXPECT_EQ(exit.out, "");
      EXPECT_EQ(fatal_message(exit.err), c.message);
    }
  }
}

// The engine cleans such a path and redirects ("/images/../../containers/xx/json" to
// "/containers/xx/json", a container's record); so they are refused before any request.
TEST_F(DockerEngine, ReferencesLeavingImagesAreRefusedBeforeAnyRequest) {
  // A container the first reference would reach.
  docker_client({"container", "inspect", "--format", "{{.Name}}", "xx"});
  const std::string references[] = {"../../containers/xx", "user/../user/web", "user/web/",
                                    "user//web", "./user/web"};
  for (const auto& engine : docker()) {
    for (const auto& reference : references) {
      SCOPED_TRACE(engine.label + ", " + reference);
      const int before = logged_requests();
      ChildExit exit = zefra(engine.endpoint, {"-yaml", "--", reference});
      EXPECT_EQ(exit.status, 1);
      EXPECT_EQ(exit.out, "");
      EXPECT_EQ(fatal_message(exit.err),
                "failed to inspect image \"" + reference +
                    "\": reference has an empty, \".\" or \"..\" path segment\n");
      EXPECT_EQ(logged_requests(), before) << "a request reached the engine";
    }
    // The log does show the requests that reach the engine.
    const int before = logged_requests();
    EXPECT_EQ(zefra(engine.endpoint, {"-yaml", "user/web"}).status, 0);
    EXPECT_EQ(logged_requests(), before + 1) << engine.label;
  }
}

TEST_F(DockerEngine, SocketTheUserMayNotOpen) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run zefra as the user nobody";
  const std::vector<std::string> as_nobody = {"/usr/bin/setpriv", "--reuid=nobody",
                                              "--regid=nogroup", "--clear-groups"};
  // Some machines keep their whole tree from other users (a chroot whose root folder is
  // private): there the user cannot even start zefra, and the socket's mode is not what is tried.
  ChildExit help = zefra(unix_, {"-h"}, as_nobody);
  if (help.status != 2) {
    GTEST_SKIP() << "the user nobody cannot run zefra on this machine (status " << help.status
                 << "): " << help.err.substr(0, help.err.find('\n'));
  }
  ChildExit exit = zefra(unix_, {"-json", "user/web"}, as_nobody);
  EXPECT_EQ(exit.status, 1);
  EXPECT_EQ(exit.out, "");
  EXPECT_EQ(fatal_message(exit.err), "failed to inspect image \"user/web\": dial unix " +
                                         socket_path() + ": connect: permission denied\n");
}

// Stops the engine, so it runs last (tests run in the order they are written).
TEST_F(DockerEngine, StoppedEngine) {
  ChildExit stop = run_child({{script_, "stop", dir_}, {}});
  ASSERT_EQ(stop.status, 0) << stop.err;
  const std::string unix_message = "failed to inspect image \"user/web\": dial unix " +
                                   socket_path() + ": connect: no such file or directory\n";
  const std::string tcp_message =
      "failed to inspect image \"user/web\": cannot connect to Docker endpoint\n";
  for (const auto& [engine, message] :
       {std::pair{unix_, unix_message}, std::pair{tcp_, tcp_message}}) {
    SCOPED_TRACE(engine);
    ChildExit exit = zefra(engine, {"-json", "user/web"});
    EXPECT_EQ(exit.status, 1);
    EXPECT_EQ(exit.out, "");
    EXPECT_EQ(fatal_message(exit.err), message);
  }
}

}  // namespace
}  // namespace zefra::testing
