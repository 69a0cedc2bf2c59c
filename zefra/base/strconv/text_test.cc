// SPDX-License-Identifier: Apache-2.0
// UTF-8, base64, ASCII and Unicode case: the routines every layer shares.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "zefra/base/strconv/internal/ascii.h"
#include "zefra/base/strconv/internal/base64.h"
#include "zefra/base/strconv/internal/strconv.h"
#include "zefra/base/strconv/internal/unicode_case.h"
#include "zefra/base/strconv/internal/utf8.h"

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
      {"\xf5\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // a lead byte past U+10FFFF
      {"\xc1\xbf", U"\uFFFD\uFFFD"},                      // overlong, the last such lead
      {"\xfe\xff", U"\uFFFD\uFFFD"},                      // bytes UTF-8 never holds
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

// The edges of the runs in the upper-case table: a fault in the search or the strides shows as
// a neighbour mapped that has no upper case, or a letter left as it is.
TEST(SimpleUpper, MapsLettersByTheTableAndLeavesTheirNeighbours) {
  const std::pair<char32_t, char32_t> rows[] = {
      {0, 0},
      {U'`', U'`'},
      {U'a', U'A'},
      {U'z', U'Z'},
      {U'{', U'{'},
      {U'A', U'A'},
      {0x00DF, 0x00DF},  // ß: its upper case is two letters, so none here
      {0x00FF, 0x0178},  // ÿ to Ÿ
      {0x0100, 0x0100},  // Ā between ā and ă, where capital and small alternate
      {0x0101, 0x0100},
      {0x0102, 0x0102},  // Ă: a capital inside the run maps to nothing
      {0x0103, 0x0102},
      {0x012E, 0x012E},  // Į: the capital before the run's last letter
      {0x012F, 0x012E},
      {0x0130, 0x0130},  // İ
      {0x0139, 0x0139},  // Ĺ ĺ Ļ ... ň: here the small letters stand at even code points
      {0x013A, 0x0139},
      {0x013B, 0x013B},
      {0x0147, 0x0147},
      {0x0148, 0x0147},
      {0x0149, 0x0149},  // ŉ
      {0x0131, U'I'},    // dotless ı
      {0x01C4, 0x01C4},  // Ǆ
      {0x01C5, 0x01C4},  // the title case ǅ
      {0x01C6, 0x01C4},  // ǆ
      {0x0345, 0x0399},  // combining ypogegrammeni to capital iota
      {0x1F80, 0x1F88},  // ᾀ to ᾈ: one letter, where the full mapping gives two
      {0x1F88, 0x1F88},  // ᾈ: title case with no simple upper case
      {0x1FB3, 0x1FBC},  // ᾳ to ᾼ
      {0x1F50, 0x1F50},  // ὐ ὑ ... ὗ alternate with no capital between: ὑ to Ὑ, ὗ to Ὗ
      {0x1F51, 0x1F59},
      {0x1F52, 0x1F52},
      {0x1F56, 0x1F56},
      {0x1F57, 0x1F5F},
      {0x1F58, 0x1F58},
      {0x1E00, 0x1E00},  // Ḁ ḁ ... Ẕ ẕ, three bytes each
      {0x1E01, 0x1E00},
      {0x1E94, 0x1E94},
      {0x1E95, 0x1E94},
      {0x1E96, 0x1E96},  // ẖ
      {0xA640, 0xA640},  // Ꙁ ꙁ ... Ꙭ ꙭ
      {0xA641, 0xA640},
      {0xA66C, 0xA66C},
      {0xA66D, 0xA66C},
      {0xA66E, 0xA66E},
      {0x10D0, 0x1C90},  // Georgian small an to its capital
      {0xFFFD, 0xFFFD},
      {0x1E922, 0x1E900},  // Adlam, the last run of the table
      {0x1E943, 0x1E921},
      {0x1E944, 0x1E944},
      {0x10FFFF, 0x10FFFF},
  };
  for (auto [rune, upper] : rows) {
    EXPECT_EQ(static_cast<std::uint32_t>(simple_upper(rune)), static_cast<std::uint32_t>(upper))
        << std::hex << static_cast<std::uint32_t>(rune);
  }
}

TEST(ToUpper, UpperCasesEachCodePointAndKeepsBytesThatAreNotUtf8) {
  using namespace std::string_literals;
  const std::pair<std::string, std::string> rows[] = {
      {"", ""},
      {"tcp", "TCP"},
      {"Udp-6.1_x/y", "UDP-6.1_X/Y"},
      {"0123456789 !#$%&*+,-.:;<=>?@[\\]^`{|}~", "0123456789 !#$%&*+,-.:;<=>?@[\\]^`{|}~"},
      {"\u00e9", "\u00c9"},              // é
      {"\u0102\u0103", "\u0102\u0102"},  // Ăă: the capital stays as it is
      {"\u013a\u013b\u0148", "\u0139\u013b\u0147"},  // ĺĻň
      {"\u1f51\u1f52\u1f57", "\u1f59\u1f52\u1f5f"},  // ὑὒὗ
      {"\u01c6\u00e9", "\u01c4\u00c9"},  // ǆé
      {"\u01c5", "\u01c4"},              // ǅ
      {"stra\u00dfe", "STRA\u00dfE"},    // ß stays
      {"\u0149", "\u0149"},              // ŉ: no one-letter upper case either
      {"\u03b1\u03c3\u03c2\u03ac", "\u0391\u03a3\u03a3\u0386"},  // Greek, final sigma included
      {"\u0431\u0443\u043a\u0432\u0430\u0451", "\u0411\u0423\u041a\u0412\u0410\u0401"},  // Cyrillic
      {"\u0131\u2c65", "I\u023a"},                       // fewer bytes: ı to I, ⱥ to Ⱥ
      {"\U00010428\U0001e922", "\U00010400\U0001e900"},  // Deseret and Adlam, four bytes
      {"\u4e2d\u2168\u00bd", "\u4e2d\u2168\u00bd"},      // no case: a CJK letter, Ⅸ, ½
      {"\ufffda", "\ufffdA"},                            // a real U+FFFD
      {"\xff"s, "\xff"s},
      {"tcp\xfe\u00e9"s, "TCP\xfe\u00c9"s},
      {"\xc3"s, "\xc3"s},                                  // cut short at the end
      {"\xc3t"s, "\xc3T"s},                                // cut short before a letter
      {"\xe2\x82\u00e9"s, "\xe2\x82\u00c9"s},              // cut short before a letter of two bytes
      {"\xc3\xa9\xa9"s, "\xc3\x89\xa9"s},                  // a stray continuation byte
      {"\xc1\xa1"s, "\xc1\xa1"s},                          // overlong "a" stays small
      {"\xe0\x81\xa1"s, "\xe0\x81\xa1"s},                  // the same in three bytes
      {"\xed\xa0\x80-a"s, "\xed\xa0\x80-A"s},              // a surrogate
      {"\xf4\x90\x80\x80"s, "\xf4\x90\x80\x80"s},          // above U+10FFFF
      {"\xf8\x88\x80\x80\x80"s, "\xf8\x88\x80\x80\x80"s},  // five-byte form
      {"a\0b"s, "A\0B"s},
  };
  for (const auto& [text, upper] : rows) EXPECT_EQ(to_upper(text), upper) << quote(text);
}

}  // namespace
}  // namespace zefra::strconv
