// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/io/errno_text.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace zefra::io {
namespace {

TEST(ErrnoText, MatchesTheLowerCaseSystemTexts) {
  EXPECT_EQ(errno_text(ENOENT), "no such file or directory");
  EXPECT_EQ(errno_text(ECONNREFUSED), "connection refused");
  EXPECT_EQ(errno_text(ECONNRESET), "connection reset by peer");
  EXPECT_EQ(errno_text(EPIPE), "broken pipe");
  EXPECT_EQ(errno_text(EACCES), "permission denied");
  EXPECT_EQ(errno_text(99999), "errno 99999");
}

TEST(ErrnoText, DescriptionsKeepTheSystemsCapital) {
  EXPECT_EQ(errno_description(ECONNRESET), "Connection reset by peer");
  EXPECT_EQ(errno_description(ETIMEDOUT), "Connection timed out");
  EXPECT_EQ(errno_description(99999), "errno 99999");
}

}  // namespace
}  // namespace zefra::io
