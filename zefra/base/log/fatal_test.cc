// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/log/fatal.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace zefra::log {
namespace {

std::tm at(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

// "YYYY/MM/DD HH:MM:SS " + message + "\n", digits where digits belong.
bool stamped(const std::string& line, const std::string& message) {
  const std::string shape = "dddd/dd/dd dd:dd:dd ";
  if (line != line.substr(0, shape.size()) + message + "\n") return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (shape[i] == 'd' ? !digit : line[i] != shape[i]) return false;
  }
  return true;
}

TEST(FatalLine, StampMessageAndOneLineFeed) {
  struct Case {
    std::tm when;
    std::string message;
    std::string want;
  };
  const Case cases[] = {
      {at(2014, 6, 7, 8, 9, 5), "DOCKER_HOST is not set",
       "2014/06/07 08:09:05 DOCKER_HOST is not set\n"},
      {at(2026, 12, 31, 23, 59, 59), "ends in a line feed\n",
       "2026/12/31 23:59:59 ends in a line feed\n"},
      {at(999, 1, 1, 0, 0, 0), "", "0999/01/01 00:00:00 \n"},
      {at(2014, 1, 2, 3, 4, 5), "two\n\n", "2014/01/02 03:04:05 two\n\n"},
      {at(2014, 1, 2, 3, 4, 5), "inner\nline", "2014/01/02 03:04:05 inner\nline\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(fatal_line(c.message, c.when), c.want);
}

TEST(FatalLine, UsesTheCurrentLocalTime) {
  const std::time_t before = std::time(nullptr);
  const std::string line = fatal_line("boom");
  const std::time_t after = std::time(nullptr);
  ASSERT_TRUE(stamped(line, "boom")) << line;
  std::tm a{}, b{};
  localtime_r(&before, &a);
  localtime_r(&after, &b);
  const std::string stamp = line.substr(0, 20);
  EXPECT_TRUE(stamp == fatal_line("", a).substr(0, 20) || stamp == fatal_line("", b).substr(0, 20))
      << stamp;
}

TEST(FatalLine, WritesTheLineToStandardError) {
  testing::internal::CaptureStderr();
  write_fatal_line("failed to inspect image \"x\": gone");
  const std::string got = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(stamped(got, R"(failed to inspect image "x": gone)")) << got;
}

}  // namespace
}  // namespace zefra::log
