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
      {"a?b#c%d e", "/images/a%3Fb%23c%25d%20e/json"},
      {"%41", "/images/%2541/json"},
      {std::string("a\r\nHost: x\0b", 12), "/images/a%0D%0AHost:%20x%00b/json"},
      {"\x7f\xc3\xa9", "/images/%7F%C3%A9/json"},
      // Every class of control byte, and the printable bytes at their edges.
      {"a\x01-\x08-\t-\x0b-\x0c-\x0e", "/images/a%01-%08-%09-%0B-%0C-%0E/json"},
      {"a\x1b-\x1f!b", "/images/a%1B-%1F!b/json"},
      {"~\x7f\x80\xc2\x9b\xff", "/images/~%7F%80%C2%9B%FF/json"},
      {"a+b=c&d;e'f(g)*h!i$j,k~l", "/images/a+b=c&d;e'f(g)*h!i$j,k~l/json"},
  };
  for (const auto& c : cases) EXPECT_EQ(image_record_path(c.reference), c.path) << c.reference;
}

// The engine cleans the request path before routing it: "/images/../json" reaches "/json",
// "/images/web//json" reaches "/images/web/json". A reference that would be cleaned is refused;
// dots and empty parts inside a segment are ordinary characters.
TEST(CheckReference, RefusesSegmentsTheEngineWouldClean) {
  const std::string refused = R"(reference has an empty, "." or ".." path segment)";
  struct Case {
    std::string reference;
    bool accepted;
  };
  const Case cases[] = {
      {"user/web", true},
      {"redis", true},
      {"registry:5000/user/redis:2.8", true},
      {"sha256:0123abcd", true},
      {"a.b/..c/d..", true},
      {"...", true},
      {".x/x.", true},
      {"", false},
      {"/", false},
      {"web/", false},
      {"/web", false},
      {"a//b", false},
      {".", false},
      {"..", false},
      {"./x", false},
      {"web/..", false},
      {"web/../web", false},
      {"../../containers/xx", false},
      {"a/./b", false},
  };
  for (const auto& c : cases) {
    const VoidResult checked = check_reference(c.reference);
    EXPECT_EQ(checked.ok(), c.accepted) << c.reference;
    if (!checked.ok()) {
      EXPECT_EQ(checked.error().message, refused) << c.reference;
    }
  }
}

}  // namespace
}  // namespace zefra::engine
