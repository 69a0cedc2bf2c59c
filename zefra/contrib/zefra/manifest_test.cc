#include "zefra/contrib/zefra/manifest.h"

#include <gtest/gtest.h>

namespace zefra::cmd {
namespace {

TEST(ParseDockerImage, BaseNameIsTheLastPathComponent) {
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"redis", "redis"},
      {"user/redis", "redis"},
      {"registry:5000/user/redis:2.8", "redis:2.8"},
      {"user/", ""},
      {"", ""},
      {"a/b/c@sha256:abc", "c@sha256:abc"},
  };
  for (auto [reference, base] : rows) EXPECT_EQ(parseDockerImage(reference), base) << reference;
}

struct PortRow {
  std::string key;
  std::string name;
  long long containerPort;
  std::string protocol;
};

TEST(AssembleContainer, OnePortEntryPerKey) {
  const PortRow rows[] = {
      {"80/tcp", "web-tcp-80", 80, "TCP"},
      {"53/udp", "web-udp-53", 53, "UDP"},
      {"8080", "web-tcp-8080", 8080, "TCP"},
      {"80/TCP", "web-TCP-80", 80, "TCP"},
      {"8080/tcp/extra", "web-tcp-8080", 8080, "TCP"},
      {"80/", "web--80", 80, ""},
      {"0/tcp", "web-tcp-0", 0, "TCP"},
      {"-1/tcp", "web-tcp--1", -1, "TCP"},
      {"+80/tcp", "web-tcp-+80", 80, "TCP"},
      {"99999/sctp", "web-sctp-99999", 99999, "SCTP"},
  };
  for (const PortRow& row : rows) {
    auto container = assemble_container("user/web", "web", ExposedPorts{row.key});
    ASSERT_TRUE(container) << row.key << ": " << container.error().message;
    EXPECT_EQ(container->Name, "web");
    EXPECT_EQ(container->Image, "user/web");
    ASSERT_TRUE(container->Ports) << row.key;
    ASSERT_EQ(container->Ports->size(), 1u) << row.key;
    const auto& port = container->Ports->front();
    EXPECT_EQ(port.Name, row.name) << row.key;
    EXPECT_EQ(port.ContainerPort, row.containerPort) << row.key;
    EXPECT_EQ(port.Protocol, row.protocol) << row.key;
    EXPECT_EQ(port.HostPort, 0) << row.key;
    EXPECT_EQ(port.HostIP, "") << row.key;
  }
}

TEST(AssembleContainer, NoPortsLeavesThePortListAbsent) {
  auto container = assemble_container("redis", "redis", {});
  ASSERT_TRUE(container);
  EXPECT_FALSE(container->Ports.has_value());
  EXPECT_FALSE(container->Command.has_value());
  EXPECT_EQ(container->ImagePullPolicy, "");
  EXPECT_FALSE(container->Privileged);
}

TEST(AssembleContainer, PortsComeInNumericThenProtocolOrder) {
  auto container = assemble_container(
      "x", "dns", ExposedPorts{"9000/tcp", "8080/tcp", "80/udp", "53/udp", "53/tcp", "443"});
  ASSERT_TRUE(container);
  std::vector<std::string> names;
  for (const auto& port : *container->Ports) names.push_back(port.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"dns-tcp-53", "dns-udp-53", "dns-udp-80",
                                             "dns-tcp-443", "dns-tcp-8080", "dns-tcp-9000"}));
}

TEST(AssembleContainer, PortTextThatIsNoNumberFails) {
  const std::pair<std::string, std::string> rows[] = {
      {"web/tcp", R"(failed to parse port "web": strconv.ParseInt: parsing "web": invalid syntax)"},
      {"/tcp", R"(failed to parse port "": strconv.ParseInt: parsing "": invalid syntax)"},
      {"99999999999999999999/tcp",
       R"(failed to parse port "99999999999999999999": strconv.ParseInt: parsing )"
       R"("99999999999999999999": value out of range)"},
      {"8 0/tcp", R"(failed to parse port "8 0": strconv.ParseInt: parsing "8 0": invalid syntax)"},
  };
  for (const auto& [key, message] : rows) {
    auto container = assemble_container("user/web", "web", ExposedPorts{"80/tcp", key});
    ASSERT_FALSE(container) << key;
    EXPECT_EQ(container.error().message, message);
  }
}

TEST(AssembleManifest, FixedFieldsAndRestartPolicy) {
  auto manifest = assemble_manifest("web", {});
  EXPECT_EQ(manifest.Version, "v1beta1");
  EXPECT_EQ(manifest.ID, "web-pod");
  EXPECT_EQ(manifest.UUID, "");
  EXPECT_FALSE(manifest.Volumes.has_value());
  ASSERT_TRUE(manifest.Containers.has_value());  // present even without containers
  ASSERT_NE(manifest.RestartPolicy.Always, nullptr);
  EXPECT_EQ(manifest.RestartPolicy.OnFailure, nullptr);
  EXPECT_EQ(manifest.RestartPolicy.Never, nullptr);
}

}  // namespace
}  // namespace zefra::cmd
