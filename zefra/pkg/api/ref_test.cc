// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/api/ref.h"

#include <gtest/gtest.h>

#include <string>

namespace zefra::api {
namespace {

// Checks the error text for an absent object, then runs the self-link pattern over a table of
// links, comparing both whether it matches and what its group captures.
TEST(Ref, NilObjectMessage) { EXPECT_EQ(ErrNilObject.message, "Can't reference a nil object"); }

TEST(Ref, VersionFromSelfLinkTakesTheSegmentAfterApi) {
  struct Row {
    std::string link;
    bool matches;
    std::string version;
  };
  const Row rows[] = {
      {"/api/v1beta1/pods/web", true, "v1beta1"},
      {"http://host:8080/api/v1beta1/pods", true, "v1beta1"},
      {"/api//pods", true, ""},          // an empty segment still counts
      {"/api/v1/api/v2/x", true, "v1"},  // the leftmost occurrence wins
      {"/x/api/a/api/b/", true, "a"},
      {"/api/v1beta1", false, ""},  // no "/" after the segment
      {"/apis/v1/", false, ""},
      {"", false, ""},
  };
  for (const Row& r : rows) {
    std::smatch m;
    // A search, not a full match, since the pattern may start anywhere: "/x/api/a/api/b/" matches
    // from its second character.
    const bool found = std::regex_search(r.link, m, versionFromSelfLink);
    EXPECT_EQ(found, r.matches) << r.link;
    // Without a match there is no captured text to compare.
    if (found) {
      EXPECT_EQ(m[1].str(), r.version) << r.link;
    }
  }
}

}  // namespace
}  // namespace zefra::api
