// SPDX-License-Identifier: Apache-2.0
#include "zefra/contrib/zefra/engine/request_path.h"

#include <gtest/gtest.h>

namespace zefra::engine {
namespace {

TEST(ImageRecordPath, KeepsReferencesAndEscapesOnlyWhatChangesTheRequest) {
  struct Case {
    std::string reference, path;
  };
  const Case cases[] = {
      {"user/web", "/images/user/web/json"},
      {"redis", "/images/redis/json"},
      {"registry:5000/user/redis:2.8", "/images/registry:5000/user/redis:2.8/json"},
      {"user/web@sha256:ab12", "/images/user/web@sha256:ab12/json"},
      {"", "/images//json"},
      // Dot segments are the daemon's to judge; they are never folded away here.
      {"../../containers/x", "/images/../../containers/x/json"},
      {"a?b#c%d e", "/images/a%3Fb%23c%25d%20e/json"},
      {"%41", "/images/%2541/json"},
      {std::string("a\r\nHost: x\0b", 12), "/images/a%0D%0AHost:%20x%00b/json"},
      {"\x7f\xc3\xa9", "/images/%7F%C3%A9/json"},
      {"a+b=c&d;e'f(g)*h!i$j,k~l", "/images/a+b=c&d;e'f(g)*h!i$j,k~l/json"},
  };
  for (const auto& c : cases) EXPECT_EQ(image_record_path(c.reference), c.path) << c.reference;
}

}  // namespace
}  // namespace zefra::engine
