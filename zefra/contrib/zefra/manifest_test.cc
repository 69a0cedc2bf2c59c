// SPDX-License-Identifier: Apache-2.0
#include "zefra/contrib/zefra/manifest.h"

#include <gtest/gtest.h>

#include "zefra/base/memory/testing.h"
#include "zefra/base/strconv/internal/strconv.h"

namespace zefra::cmd {
namespace {

// Pins down the three manifest functions with exact expected values. Tables of port keys go
// through assemble_container one at a time to check the name, number and protocol of the resulting
// entry, and further tests cover the order of several ports, the error texts and the fields that
// stay at their defaults. The expected strings are spelled out in the rows, so a change to the
// name format or the error wording shows up here.
TEST(ParseDockerImage, BaseNameIsTheLastPathComponent) {
  // Just the last slash counts: the registry's colon and the tag play no part, and a trailing
  // slash leaves an empty name.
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

// One port key and the entry it must produce. The number is signed and wide because a key's port
// may parse to -1 or 99999; no port range is enforced.
struct PortRow {
  std::string key;
  std::string name;
  long long containerPort;
  std::string protocol;
};

TEST(AssembleContainer, OnePortEntryPerKey) {
  // The name joins container, protocol and port text with dashes. An empty protocol therefore
  // gives "web--80", and "-1/tcp" gives "web-tcp--1", a dash followed by the sign. "+80" keeps its
  // plus in the name while the number is plain 80.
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
    // The list is optional, so its presence is settled before its size and first entry are read.
    ASSERT_TRUE(container->Ports) << row.key;
    ASSERT_EQ(container->Ports->size(), 1u) << row.key;
    const auto& port = container->Ports->front();
    EXPECT_EQ(port.Name, row.name) << row.key;
    EXPECT_EQ(port.ContainerPort, row.containerPort) << row.key;
    EXPECT_EQ(port.Protocol, row.protocol) << row.key;
    // assemble_container sets neither host field, so both must still hold their defaults.
    EXPECT_EQ(port.HostPort, 0) << row.key;
    EXPECT_EQ(port.HostIP, "") << row.key;
  }
}

// The protocol is upper-cased letter by letter by Unicode's simple case mapping; the port name
// keeps the key's own text.
TEST(AssembleContainer, ProtocolLettersOfEveryScriptAreUpperCased) {
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"\u00e9", "\u00c9"},                      // é: Latin-1
      {"tcp-\u00e9\u00ff", "TCP-\u00c9\u0178"},  // ÿ leaves Latin-1 for Ÿ
      {"\u00df", "\u00df"},                      // ß: no one-letter upper case
      {"stra\u00dfe", "STRA\u00dfE"},
      {"\u0149", "\u0149"},              // ŉ: none either
      {"\u01c6", "\u01c4"},              // ǆ to Ǆ, not the title case ǅ
      {"\u01c6\u00e9", "\u01c4\u00c9"},  // ǆé: the same on a host without locale files
      {"\u0131", "I"},                   // dotless ı: two bytes become one
      {"\u017f", "S"},                   // long s
      {"\u2c65", "\u023a"},              // ⱥ: three bytes become two
      {"\u03c3\u03c2\u03b1", "\u03a3\u03a3\u0391"},  // Greek, final sigma included
      {"\u00b5", "\u039c"},                          // micro sign to Greek capital mu
      {"\u044f\u0436", "\u042f\u0416"},              // Cyrillic
      {"\u0561", "\u0531"},                          // Armenian
      {"\U00010428", "\U00010400"},                  // Deseret, four bytes
      {"\u0645\u4e2d", "\u0645\u4e2d"},              // letters without case stay
      {"\u2168", "\u2168"},                          // capital Roman numeral nine stays
      {"udp6+1", "UDP6+1"},
  };
  for (auto [protocol, upper] : rows) {
    const std::string key = "80/" + std::string(protocol);
    auto container = assemble_container("user/web", "web", ExposedPorts{key});
    ASSERT_TRUE(container) << key;
    EXPECT_EQ(container->Ports->front().Protocol, upper) << key;
    EXPECT_EQ(container->Ports->front().Name, "web-" + std::string(protocol) + "-80") << key;
  }
}

TEST(AssembleContainer, ProtocolBytesThatAreNotUtf8StayAsTheyAre) {
  using namespace std::string_literals;
  const std::pair<std::string, std::string> rows[] = {
      {"\xff"s, "\xff"s},
      {"tcp\xfe\u00e9"s, "TCP\xfe\u00c9"s},
      {"\xc3"s, "\xc3"s},                                  // cut short at the end
      {"\xc3t"s, "\xc3T"s},                                // cut short before a letter
      {"\xc3\xa9\xa9"s, "\xc3\x89\xa9"s},                  // a stray continuation byte
      {"\xc0\xa1"s, "\xc0\xa1"s},                          // overlong "!"
      {"\xed\xa0\x80\x61"s, "\xed\xa0\x80\x41"s},          // a surrogate, then "a"
      {"\xf4\x90\x80\x80"s, "\xf4\x90\x80\x80"s},          // above U+10FFFF
      {"\xf8\x88\x80\x80\x80"s, "\xf8\x88\x80\x80\x80"s},  // five-byte form
      {"a\0b"s, "A\0B"s},
  };
  for (const auto& [protocol, upper] : rows) {
    auto container = assemble_container("user/web", "web", ExposedPorts{"80/" + protocol});
    ASSERT_TRUE(container) << protocol;
    EXPECT_EQ(container->Ports->front().Protocol, upper) << strconv::quote(protocol);
  }
}

TEST(AssembleContainer, NoPortsLeavesThePortListAbsent) {
  // An empty key set means the loop that creates the list never runs. The other fields checked
  // here are not touched by assemble_container.
  auto container = assemble_container("redis", "redis", {});
  ASSERT_TRUE(container);
  EXPECT_FALSE(container->Ports.has_value());
  EXPECT_FALSE(container->Command.has_value());
  EXPECT_EQ(container->ImagePullPolicy, "");
  EXPECT_FALSE(container->Privileged);
}

TEST(AssembleContainer, PortsComeInNumericThenProtocolOrder) {
  // The keys exercise the comparison step by step: 53 appears twice, so tcp must come before udp,
  // and "443" has no protocol of its own and counts as tcp.
  auto container = assemble_container(
      "x", "dns", ExposedPorts{"9000/tcp", "8080/tcp", "80/udp", "53/udp", "53/tcp", "443"});
  ASSERT_TRUE(container);
  std::vector<std::string> names;
  for (const auto& port : *container->Ports) names.push_back(port.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"dns-tcp-53", "dns-udp-53", "dns-udp-80",
                                             "dns-tcp-443", "dns-tcp-8080", "dns-tcp-9000"}));
}

// The message quotes the port text, then adds the parser's own text, which quotes it again.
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
    // A valid key stands beside each bad one, so a single bad key must fail the whole container.
    // "/tcp" sorts before "80/tcp" and "web/tcp" after it, which covers both orders.
    auto container = assemble_container("user/web", "web", ExposedPorts{"80/tcp", key});
    ASSERT_FALSE(container) << key;
    EXPECT_EQ(container.error().message, message);
  }
}

// Every field of each port entry, in order.
std::vector<std::string> port_entries(const ExposedPorts& keys) {
  auto container = assemble_container("user/web", "web", keys);
  EXPECT_TRUE(container) << container.error().message;
  std::vector<std::string> entries;
  if (!container || !container->Ports) return entries;
  for (const auto& port : *container->Ports) {
    entries.push_back(port.Name + " " + std::to_string(port.ContainerPort) + " " + port.Protocol +
                      " " + std::to_string(port.HostPort) + " [" + port.HostIP + "]");
  }
  return entries;
}

// podman keeps EXPOSE 8000-8002/tcp as one key; it reads as the keys Docker would have recorded.
TEST(AssembleContainer, PortRangeStandsForEachOfItsPorts) {
  const struct {
    ExposedPorts range;
    ExposedPorts single;
    std::vector<std::string> names;
  } rows[] = {
      {{"8000-8002/tcp"},
       {"8000/tcp", "8001/tcp", "8002/tcp"},
       {"web-tcp-8000", "web-tcp-8001", "web-tcp-8002"}},
      {{"53-53/udp"}, {"53/udp"}, {"web-udp-53"}},
      {{"8000-8001"}, {"8000", "8001"}, {"web-tcp-8000", "web-tcp-8001"}},
      {{"0-1/tcp"}, {"0/tcp", "1/tcp"}, {"web-tcp-0", "web-tcp-1"}},
      {{"65534-65535/sctp"}, {"65534/sctp", "65535/sctp"}, {"web-sctp-65534", "web-sctp-65535"}},
      // The numbers as the engine writes them: without leading zeros.
      {{"0009-010/tcp"}, {"9/tcp", "10/tcp"}, {"web-tcp-9", "web-tcp-10"}},
      {{"8000-8001/TCP/extra"},
       {"8000/TCP/extra", "8001/TCP/extra"},
       {"web-TCP-8000", "web-TCP-8001"}},
      {{"7-8/"}, {"7/", "8/"}, {"web--7", "web--8"}},
      // A port that a range and a key of its own (or two ranges) both name is one port.
      {{"8001/tcp", "8000-8002/tcp", "8002-8003/tcp", "8001/udp"},
       {"8000/tcp", "8001/tcp", "8002/tcp", "8003/tcp", "8001/udp"},
       {"web-tcp-8000", "web-tcp-8001", "web-udp-8001", "web-tcp-8002", "web-tcp-8003"}},
      // Ranges inside, touching and overlapping others, given in any order, each port once;
      // the same numbers after another text are other ports.
      {{"8010-8012/tcp", "8000-8020/tcp", "8021-8021/tcp", "8005-8006/tcp", "8020-8022/tcp/x"},
       {"8000/tcp", "8001/tcp",   "8002/tcp",   "8003/tcp",  "8004/tcp", "8005/tcp", "8006/tcp",
        "8007/tcp", "8008/tcp",   "8009/tcp",   "8010/tcp",  "8011/tcp", "8012/tcp", "8013/tcp",
        "8014/tcp", "8015/tcp",   "8016/tcp",   "8017/tcp",  "8018/tcp", "8019/tcp", "8020/tcp",
        "8021/tcp", "8020/tcp/x", "8021/tcp/x", "8022/tcp/x"},
       {"web-tcp-8000", "web-tcp-8001", "web-tcp-8002", "web-tcp-8003", "web-tcp-8004",
        "web-tcp-8005", "web-tcp-8006", "web-tcp-8007", "web-tcp-8008", "web-tcp-8009",
        "web-tcp-8010", "web-tcp-8011", "web-tcp-8012", "web-tcp-8013", "web-tcp-8014",
        "web-tcp-8015", "web-tcp-8016", "web-tcp-8017", "web-tcp-8018", "web-tcp-8019",
        "web-tcp-8020", "web-tcp-8020", "web-tcp-8021", "web-tcp-8021", "web-tcp-8022"}},
      // Ranges and single keys in one order: by number, then protocol, then the key.
      {{"9000/udp", "80-81/udp", "79-80/tcp", "80/tcp/x"},
       {"9000/udp", "80/udp", "81/udp", "79/tcp", "80/tcp", "80/tcp/x"},
       {"web-tcp-79", "web-tcp-80", "web-tcp-80", "web-udp-80", "web-udp-81", "web-udp-9000"}},
  };
  for (const auto& row : rows) {
    const std::vector<std::string> entries = port_entries(row.range);
    EXPECT_EQ(entries, port_entries(row.single)) << *row.range.begin();
    std::vector<std::string> names;
    for (const std::string& entry : entries) names.push_back(entry.substr(0, entry.find(' ')));
    EXPECT_EQ(names, row.names) << *row.range.begin();
  }
}

TEST(AssembleContainer, WholePortRangeGivesEveryPort) {
  const std::vector<std::string> entries = port_entries({"0-65535/udp"});
  ASSERT_EQ(entries.size(), 65536u);
  EXPECT_EQ(entries.front(), "web-udp-0 0 UDP 0 []");
  EXPECT_EQ(entries[8080], "web-udp-8080 8080 UDP 0 []");
  EXPECT_EQ(entries.back(), "web-udp-65535 65535 UDP 0 []");
}

// Ranges that overlap cost what the ports they name cost, not the sum of their sizes: a record
// of a thousand ranges over nearly every port (a few kilobytes of keys) makes its 65,536 entries
// in far less room than sixty million would take.
TEST(AssembleContainer, OverlappingRangesCostTheirPortsOnly) {
  if (!memory::kAddressSpaceLimitsApply) {
    GTEST_SKIP() << "AddressSanitizer needs unlimited address space";
  }
  ExposedPorts keys;
  for (int first = 0; first < 1000; ++first) keys.insert(std::to_string(first) + "-65535/tcp");
  auto assemble = [&keys] {
    if (!memory::limit_address_space_beyond_use(std::size_t{256} << 20)) std::_Exit(2);
    auto container = assemble_container("user/web", "web", keys);
    std::fprintf(stderr, "%zu entries\n",
                 container && container->Ports ? container->Ports->size() : 0);
    std::_Exit(0);
  };
  EXPECT_EXIT(assemble(), ::testing::ExitedWithCode(0), "^65536 entries\n$");
}

// What is not a range keeps the single port's reading: a number, or the port message.
TEST(AssembleContainer, PortTextThatIsNoRangeIsOnePort) {
  EXPECT_EQ(port_entries({"-1/tcp"}), (std::vector<std::string>{"web-tcp--1 -1 TCP 0 []"}));
  EXPECT_EQ(port_entries({"-0/tcp"}), (std::vector<std::string>{"web-tcp--0 0 TCP 0 []"}));
  const std::pair<std::string, std::string_view> rows[] = {
      {"8000-", "invalid syntax"},
      {"-8000-8002", "invalid syntax"},
      {"9-8", "invalid syntax"},
      {"1-70000", "invalid syntax"},
      {"65535-65536", "invalid syntax"},
      {"+1-5", "invalid syntax"},
      {"1-+5", "invalid syntax"},
      {"1--5", "invalid syntax"},
      {"1-2-3", "invalid syntax"},
      {"1 -5", "invalid syntax"},
      {"1- 5", "invalid syntax"},
      {"-", "invalid syntax"},
      {"0x10-0x20", "invalid syntax"},
      {"web", "invalid syntax"},
      {"8000\u20138002", "invalid syntax"},  // an en dash
      // The integer parser stops where the number outgrows 64 bits.
      {"99999999999999999999-1", "value out of range"},
  };
  for (const auto& [text, ending] : rows) {
    auto container = assemble_container("user/web", "web", ExposedPorts{text + "/tcp"});
    ASSERT_FALSE(container) << text;
    EXPECT_EQ(container.error().message, "failed to parse port " + strconv::quote(text) +
                                             ": strconv.ParseInt: parsing " + strconv::quote(text) +
                                             ": " + std::string(ending));
  }
}

TEST(AssembleManifest, FixedFieldsAndRestartPolicy) {
  auto manifest = assemble_manifest("web", {});
  EXPECT_EQ(manifest.Version, "v1beta1");
  EXPECT_EQ(manifest.ID, "web-pod");
  EXPECT_EQ(manifest.UUID, "");
  EXPECT_FALSE(manifest.Volumes.has_value());
  ASSERT_TRUE(manifest.Containers.has_value());  // present even without containers
  // The policy is expressed by which pointer is set; exactly one of the three may be.
  ASSERT_NE(manifest.RestartPolicy.Always, nullptr);
  EXPECT_EQ(manifest.RestartPolicy.OnFailure, nullptr);
  EXPECT_EQ(manifest.RestartPolicy.Never, nullptr);
}

}  // namespace
}  // namespace zefra::cmd
