// SPDX-License-Identifier: Apache-2.0
#include "zefra/contrib/zefra/image.h"

#include <gtest/gtest.h>

namespace zefra::cmd::docker {
namespace {

// Checks the reading of image records with two tables: bodies that decode are passed on through
// exposed_ports and compared with the expected keys, and bodies that do not decode must give an
// error with a text. Each row here pairs a JSON body with its keys.
struct DecodeRow {
  std::string body;
  ExposedPorts ports;
};

// A repeated key collapses in the set, so three members with "80/tcp" twice give two ports, and
// the value under a key, such as {"x":1}, does not reach the result.
TEST(ImageRecord, ExposedPortsAreTheKeysOfTheConfiguration) {
  const DecodeRow rows[] = {
      {R"({"Config":{"ExposedPorts":{"80/tcp":{}}}})", {"80/tcp"}},
      {R"({"Config":{"ExposedPorts":{"80/tcp":{},"53/udp":{"x":1},"80/tcp":{}}}})",
       {"53/udp", "80/tcp"}},
      {R"({"config":{"exposedports":{"8080/tcp":{}}}})", {"8080/tcp"}},  // keys in any case
      {R"({"Config":{"ExposedPorts":null}})", {}},
      {R"({"Config":{}})", {}},
      {R"({"Config":null})", {}},  // no configuration: no ports
      {R"({})", {}},
      {R"({"Id":"sha256:1","Created":"2014-10-01T12:00:00.123456789+02:00","Size":42,
           "Unknown":[1,2,{"a":null}],"ContainerConfig":{"Cmd":["sh"],"Env":null},
           "Config":{"Hostname":"h","Memory":0,"AttachStdin":false,"Volumes":{"/data":{}},
                     "ExposedPorts":{"443/tcp":{}}}})",
       {"443/tcp"}},
  };
  for (const DecodeRow& row : rows) {
    auto image = decode_image(row.body);
    // A failed ASSERT leaves the test, so the image is dereferenced below only when it was
    // decoded.
    ASSERT_TRUE(image) << row.body << ": " << image.error().message;
    EXPECT_EQ(exposed_ports(*image), row.ports) << row.body;
  }
}

// "Size" refuses 1e3 although its value is whole, and text after the closing brace fails the
// record.
TEST(ImageRecord, MistypedOrMalformedRecordsFail) {
  const std::string rows[] = {
      R"({"Size":"big"})",
      R"({"Size":1.5})",
      R"({"Size":1e3})",
      R"({"Created":null})",
      R"({"Created":"yesterday"})",
      R"({"Created":12})",
      R"({"Config":{"ExposedPorts":["80/tcp"]}})",
      R"({"Config":{"ExposedPorts":{"80/tcp":true}}})",
      R"({"Config":{"Memory":"1g"}})",
      R"({"Config":{"Tty":"yes"}})",
      R"({"Config":{"Env":"A=1"}})",
      R"({"Config":[]})",
      R"([])",
      R"("text")",
      "",
      "{",
      R"({"Id":"x"} trailing)",
      "not json",
  };
  for (const std::string& body : rows) {
    auto image = decode_image(body);
    EXPECT_FALSE(image) << body;
    // EXPECT carries on after a failure, so the error is read only when there is one.
    if (!image) {
      EXPECT_FALSE(image.error().message.empty()) << body;
    }
  }
}

}  // namespace
}  // namespace zefra::cmd::docker
