/*
 * Checks that internal records display under the package name "api", with "[]" in front for a
 * list.
 */
#include "pkg/api/types.h"

#include <gtest/gtest.h>

namespace zefra::api {
namespace {

TEST(InternalTypes, DisplayTexts) {
  EXPECT_EQ(reflect::type_of<List<Container>>().display, "[]api.Container");
  EXPECT_EQ(reflect::type_of<ContainerManifest>().display, "api.ContainerManifest");
}

}  // namespace
}  // namespace zefra::api
