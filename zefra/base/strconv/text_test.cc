// UTF-8, base64 and ASCII case: the routines every layer shares.
#include <gtest/gtest.h>

#include <string>

#include "zefra/base/strconv/ascii.h"
#include "zefra/base/strconv/base64.h"
#include "zefra/base/strconv/utf8.h"

namespace zefra::strconv {
namespace {

TEST(Utf8, DecodesShortestFormsAndReplacesEverythingElseByteByByte) {
  struct Case {
    std::string in;
    std::u32string runes;  // one per decoding step
  };
  const Case cases[] = {
      {"a", U"a"},
      {"\xc3\xa9", U"\u00e9"},
      {"\xe2\x98\x83", U"\u2603"},
      {"\xf0\x9f\x98\x80", U"\U0001F600"},
      {"\xf4\x8f\xbf\xbf", U"\U0010FFFF"},
      {"\xef\xbf\xbd", U"\uFFFD"},                        // a real U+FFFD is three bytes
      {"\xc0\xaf", U"\uFFFD\uFFFD"},                      // overlong
      {"\xe0\x80\xaf", U"\uFFFD\uFFFD\uFFFD"},            // overlong
      {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xe2\x98", U"\uFFFD\uFFFD"},                      // truncated
      {"\xe2\x98x", U"\uFFFD\uFFFDx"},                    // truncated, then ASCII
      {"\x80z", U"\uFFFDz"},                              // stray continuation byte
  };
  for (const auto& c : cases) {
    std::u32string got;
    for (std::size_t pos = 0; pos < c.in.size();) got.push_back(decode_rune(c.in, pos));
    EXPECT_EQ(got, c.runes) << c.in;
    const bool valid = c.runes.find(U'\uFFFD') == std::u32string::npos || c.in == "\xef\xbf\xbd";
    EXPECT_EQ(valid_utf8(c.in), valid) << c.in;
  }
}

TEST(Utf8, EncodesEveryLengthAndRoundTrips) {
  for (char32_t rune : {U'\0', U'a', U'\u007f', U'\u0080', U'\u07ff', U'\u0800', U'\uffff',
                        U'\U00010000', U'\U0010FFFF'}) {
    std::string text;
    append_utf8(text, rune);
    std::size_t pos = 0;
    EXPECT_EQ(decode_rune(text, pos), rune);
    EXPECT_EQ(pos, text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    EXPECT_EQ(utf8_length(p, p + text.size()), static_cast<int>(text.size()));
  }
}

TEST(Base64, EncodesWithPaddingAndCutsLongTextsIntoLines) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xff\xfe\xfd", "//79"}};
  for (const auto& [bytes, encoded] : cases) {
    std::string out = "<";
    append_base64(out, bytes);
    EXPECT_EQ(out, "<" + encoded);
  }
  // 51 bytes encode to 68 characters: one line, no line feed. 52 encode to 72: cut at 70.
  std::string short_line, cut;
  append_base64_lines(short_line, std::string(51, '\0'), 70);
  EXPECT_EQ(short_line, std::string(68, 'A'));
  append_base64_lines(cut, std::string(52, '\0'), 70);
  EXPECT_EQ(cut, std::string(70, 'A') + "\n" + "==\n");
  std::string exact;  // exactly one full line still ends in a line feed
  append_base64_lines(exact, std::string(52, '\0'), 72);
  EXPECT_EQ(exact, std::string(70, 'A') + "==\n");
}

TEST(Base64, DecodesStrictlyAndNamesTheFirstBadByte) {
  struct Case {
    std::string in;
    std::string ignored;
    std::string want;  // decoded bytes, or the error text
    bool ok;
  };
  const Case cases[] = {
      {"Zm9v", "\r\n", "foo", true},
      {"Zg==", "\r\n", "f", true},
      {"Zm8=", "\r\n", "fo", true},
      {"Zm\r\n9v", "\r\n", "foo", true},
      {"Zm 9v", "\r\n", "illegal base64 data at input byte 2", false},
      {"Zm 9v\t", " \t\r\n", "foo", true},
      {"Zg", "\r\n", "illegal base64 data at input byte 2", false},
      {"Zm9", "\r\n", "illegal base64 data at input byte 3", false},
      {"Z===", "\r\n", "illegal base64 data at input byte 1", false},
      {"Zg=", "\r\n", "illegal base64 data at input byte 3", false},
      {"Zg==Zg==", "\r\n", "illegal base64 data at input byte 4", false},
      {"Zm8=x", "\r\n", "illegal base64 data at input byte 4", false},
      {"Zm9v!", "\r\n", "illegal base64 data at input byte 4", false},
  };
  for (const auto& c : cases) {
    auto got = decode_base64(c.in, c.ignored);
    ASSERT_EQ(got.ok(), c.ok) << c.in;
    EXPECT_EQ(got.ok() ? *got : got.error().message, c.want) << c.in;
  }
}

TEST(Ascii, LowerCaseAndFoldedEqualityTouchOnlyAToZ) {
  EXPECT_EQ(ascii_lower("HTTP_Proxy-\xc3\x89"), "http_proxy-\xc3\x89");
  EXPECT_TRUE(ascii_equal_fold("ContainerPort", "containerport"));
  EXPECT_FALSE(ascii_equal_fold("port", "ports"));
  EXPECT_FALSE(ascii_equal_fold("\xc3\x89", "\xc3\xa9"));
  EXPECT_FALSE(ascii_equal_fold("[", "{"));  // not folded by setting a bit
}

}  // namespace
}  // namespace zefra::strconv
