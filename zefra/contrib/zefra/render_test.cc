// SPDX-License-Identifier: Apache-2.0
#include "zefra/contrib/zefra/render.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace zefra::cmd {
namespace {

Result<std::string> renders_x(const api::v1beta1::ContainerManifest&) { return std::string("x"); }
Result<std::string> fails(const api::v1beta1::ContainerManifest&) { return Error{"bad manifest"}; }
Result<std::string> runs_out(const api::v1beta1::ContainerManifest&) { throw std::bad_alloc(); }
// A container asked for more than it can ever hold is out of memory too.
Result<std::string> asks_too_much(const api::v1beta1::ContainerManifest&) {
  throw std::length_error("basic_string::_M_create");
}

// The format's own result passes through; running out of memory while rendering is an error
// value with the one text, never an exception leaving the seam.
TEST(RenderManifest, GivesTheRenderersResultAndRunningOutOfMemoryAsAnError) {
  struct Row {
    Result<std::string> (*render)(const api::v1beta1::ContainerManifest&);
    std::string want;  // the text, or the error's message
    bool ok;
  };
  const Row rows[] = {
      {renders_x, "x", true},
      {fails, "bad manifest", false},
      {runs_out, "out of memory", false},
      {asks_too_much, "out of memory", false},
  };
  const api::v1beta1::ContainerManifest manifest;
  for (const Row& row : rows) {
    const OutputFormat format{"json", "generate json manifest", "JSON", row.render};
    Result<std::string> got = render_manifest(manifest, format);
    ASSERT_EQ(got.ok(), row.ok) << row.want;
    EXPECT_EQ(row.ok ? *got : got.error().message, row.want);
  }
}

}  // namespace
}  // namespace zefra::cmd
