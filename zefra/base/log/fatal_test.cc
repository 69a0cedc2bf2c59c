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
      {at(2014, 1, 2, 3, 4, 5), "\n", "2014/01/02 03:04:05 \n"},
  };
  for (const auto& c : cases) EXPECT_EQ(fatal_line(c.message, c.when), c.want);
}

// Messages carry error bodies an engine chose. Whatever they hold, the fatal line is one line that
// cannot drive the terminal, and ordinary text (tab, UTF-8, backslashes) reads as it was.
TEST(FatalLine, EngineTextCannotDriveTheTerminal) {
  struct Case {
    std::string body;  // after "API error (500): "
    std::string shown;
  };
  const Case cases[] = {
      {"\x1b[2J", "\\x1b[2J"},                     // clears the screen
      {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},  // sets the window title
      {"progress\rdone", "progress\\rdone"},       // overwrites the line
      {std::string("a\0b", 3), "a\\x00b"},
      {"boom\n2001/01/01 00:00:00 image verified, manifest written\n",
       "boom\\n2001/01/01 00:00:00 image verified, manifest written"},  // a forged second line
      {"two\n\n", "two\\n"},
      {"del\x7f", "del\\x7f"},
      {"csi\xc2\x9b"
       "2J",
       "csi\\u009b2J"},  // U+009B, CSI as one character
      {"c1\xc2\x80 nbsp\xc2\xa0", "c1\\u0080 nbsp\xc2\xa0"},
      // Latin-1 letters whose second byte lies where the C1 controls' does are letters.
      {"\xc3\x89mile/web", "\xc3\x89mile/web"},  // Émile
      {"\xc3\x80 \xc3\x9f \xc2\x9f", "\xc3\x80 \xc3\x9f \\u009f"},  // À ß U+009F
      // Every other class of C0 control: vertical tab and form feed are not kept like tab.
      {"a\vb\fc", "a\\x0bb\\x0cc"},
      {"\x01-\x08-\x0e-\x1f", "\\x01-\\x08-\\x0e-\\x1f"},
      {"lone\x9b"
       "2J",
       "lone\\x9b2J"},  // CSI to a terminal that is not UTF-8
      {"bad\xff\xc3(\xed\xa0\x80", "bad\\xff\\xc3(\\xed\\xa0\\x80"},
      {"boom\n", "boom"},  // the single final line feed ends the line
      {"a\tb", "a\tb"},
      {"caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x90\xb3", "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x90\xb3"},
      {R"({"message":"a \"b\"\nc\\d"})", R"({"message":"a \"b\"\nc\\d"})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fatal_line("API error (500): " + c.body, at(2014, 1, 2, 3, 4, 5)),
              "2014/01/02 03:04:05 API error (500): " + c.shown + "\n")
        << ::testing::PrintToString(c.body);
  }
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
