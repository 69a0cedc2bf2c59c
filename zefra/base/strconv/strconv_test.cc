// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/strconv/internal/strconv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zefra::strconv {
namespace {

// Pins the exact output of quote(), is_print() and the integer and boolean parsers, error texts
// included. The tests run rows of inputs against expected results, and the parser loops first
// assert whether a value or an error came back and only then read it. Parser errors embed the
// input as quote() prints it, so a change to the quoting shows up in those tests as well.
TEST(Quote, EscapesLikeTheQuotedForm) {
  struct Case {
    std::string in;
    std::string want;
  };
  // The inputs are std::string so that the NUL row can give its length: built from the bare
  // literal it would end at the zero byte and never reach the x.
  const Case cases[] = {
      {"", R"("")"},
      {"user/web:1.0", R"("user/web:1.0")"},
      {"say \"hi\" \\ there", R"("say \"hi\" \\ there")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string("nul\0x", 5), R"("nul\x00x")"},
      {"\x1b[31m\x7f", R"("\x1b[31m\x7f")"},
      {"'single' `back`", R"("'single' `back`")"},
      // Printable Unicode stays as UTF-8, U+FFFD included when it is really encoded.
      {"caf\xc3\xa9 \xe2\x98\x83 \xf0\x9f\x98\x80 \xef\xbf\xbd",
       "\"caf\xc3\xa9 \xe2\x98\x83 \xf0\x9f\x98\x80 \xef\xbf\xbd\""},
      // Spaces other than U+0020, separators, C1 controls and format characters are escaped.
      {"\xc2\xa0", R"("\u00a0")"},
      {"\xc2\x85", R"("\u0085")"},
      {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u2028\u2029")"},
      {"\xef\xbb\xbf", R"("\ufeff")"},
      {"\xe2\x80\x8b\xe2\x80\xae", R"("\u200b\u202e")"},
      {"\xe3\x80\x80", R"("\u3000")"},
      {"\xc2\xad", R"("\u00ad")"},
      // Private use and unassigned code points beyond the basic plane use the long form.
      {"\xf3\xb0\x80\x80", R"("\U000f0000")"},
      {"\xf4\x8f\xbf\xbf", R"("\U0010ffff")"},
      {"\xee\x80\x80", R"("\ue000")"},
      // Each byte of invalid UTF-8 is escaped on its own.
      {"a\xffz", R"("a\xffz")"},
      {"\x80", R"("\x80")"},
      {"\xc0\xaf", R"("\xc0\xaf")"},                  // overlong "/"
      {"\xe0\x80\xaf", R"("\xe0\x80\xaf")"},          // overlong
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},          // surrogate half
      {"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},  // past U+10FFFF
      {"\xe2\x98", R"("\xe2\x98")"},                  // truncated
      {"\xe2\x98x", R"("\xe2\x98x")"},                // truncated, then ASCII
      {"\xf5\x80", R"("\xf5\x80")"},
  };
  for (const auto& c : cases) EXPECT_EQ(quote(c.in), c.want) << "input bytes: " << c.in;
}

TEST(Quote, PrintableClassification) {
  EXPECT_TRUE(is_print(' '));
  EXPECT_TRUE(is_print('~'));
  EXPECT_TRUE(is_print(U'\u00e9'));
  EXPECT_TRUE(is_print(U'\U0001F600'));
  EXPECT_FALSE(is_print(0x1F));
  EXPECT_FALSE(is_print(0x7F));
  EXPECT_FALSE(is_print(0x9F));
  EXPECT_FALSE(is_print(0xA0));
  EXPECT_FALSE(is_print(0x0378));  // unassigned
  EXPECT_FALSE(is_print(0xFFFE));  // noncharacter
  EXPECT_FALSE(is_print(0x10FFFF));
  // One past the last code point. No UTF-8 text decodes to it, but the parameter is a plain
  // char32_t, so the lookup has to answer false for it too.
  EXPECT_FALSE(is_print(0x110000));
}

TEST(ParseInt, AcceptsSignedDecimal) {
  struct Case {
    std::string in;
    std::int64_t want;
  };
  // A leading zero does not select octal, so 007 is 7. The last two rows are the ends of the
  // range: the magnitude 9223372036854775808 fits only with the minus sign, which breaks a parser
  // that builds a positive int64 and negates it afterwards.
  const Case cases[] = {
      {"0", 0},
      {"80", 80},
      {"+80", 80},
      {"-80", -80},
      {"007", 7},
      {"-0", 0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
  };
  for (const auto& c : cases) {
    const auto got = parse_int(c.in);
    // ASSERT leaves the test on failure, so the dereference below is never reached with an error
    // result.
    ASSERT_TRUE(got.ok()) << c.in << ": " << got.error().message;
    EXPECT_EQ(*got, c.want) << c.in;
  }
}

TEST(ParseInt, RejectsWithExactTexts) {
  struct Case {
    std::string in;
    std::string want;
  };
  // The input "8080\n" holds a real line feed while the raw string expects a backslash and an n,
  // which shows that the text is escaped on its way into the message. 18446744073709551616 is
  // 2^64, which would wrap to 0 in an unsigned 64-bit sum if overflow went unnoticed.
  const Case cases[] = {
      {"web", R"(strconv.ParseInt: parsing "web": invalid syntax)"},
      {"", R"(strconv.ParseInt: parsing "": invalid syntax)"},
      {"+", R"(strconv.ParseInt: parsing "+": invalid syntax)"},
      {"-", R"(strconv.ParseInt: parsing "-": invalid syntax)"},
      {"--1", R"(strconv.ParseInt: parsing "--1": invalid syntax)"},
      {" 1", R"(strconv.ParseInt: parsing " 1": invalid syntax)"},
      {"1 ", R"(strconv.ParseInt: parsing "1 ": invalid syntax)"},
      {"0x10", R"(strconv.ParseInt: parsing "0x10": invalid syntax)"},
      {"1_000", R"(strconv.ParseInt: parsing "1_000": invalid syntax)"},
      {"8080\n", R"(strconv.ParseInt: parsing "8080\n": invalid syntax)"},
      {"99999999999999999999",
       R"(strconv.ParseInt: parsing "99999999999999999999": value out of range)"},
      {"9223372036854775808",
       R"(strconv.ParseInt: parsing "9223372036854775808": value out of range)"},
      {"-9223372036854775809",
       R"(strconv.ParseInt: parsing "-9223372036854775809": value out of range)"},
      {"+18446744073709551616",
       R"(strconv.ParseInt: parsing "+18446744073709551616": value out of range)"},
      // The first fault from the left decides: overflow before the bad character.
      {"99999999999999999999x",
       R"(strconv.ParseInt: parsing "99999999999999999999x": value out of range)"},
      {"x99999999999999999999",
       R"(strconv.ParseInt: parsing "x99999999999999999999": invalid syntax)"},
  };
  for (const auto& c : cases) {
    const auto got = parse_int(c.in);
    ASSERT_FALSE(got.ok()) << c.in;
    EXPECT_EQ(got.error().message, c.want);
  }
}

TEST(ParseUint, DigitsOnly) {
  struct Case {
    std::string in;
    // Selects which of the next two fields counts: want when true, error when false.
    bool ok;
    std::uint64_t want;
    std::string error;
  };
  // The first two long rows are 2^64 - 1 and 2^64, the last value that fits and the first that
  // does not. "+1" is refused here although parse_int accepts a plus sign.
  const Case cases[] = {
      {"0", true, 0, ""},
      {"18446744073709551615", true, UINT64_MAX, ""},
      {"18446744073709551616", false, 0,
       R"(strconv.ParseUint: parsing "18446744073709551616": value out of range)"},
      {"+1", false, 0, R"(strconv.ParseUint: parsing "+1": invalid syntax)"},
      {"-1", false, 0, R"(strconv.ParseUint: parsing "-1": invalid syntax)"},
      {"", false, 0, R"(strconv.ParseUint: parsing "": invalid syntax)"},
      {"12a", false, 0, R"(strconv.ParseUint: parsing "12a": invalid syntax)"},
  };
  for (const auto& c : cases) {
    const auto got = parse_uint(c.in);
    ASSERT_EQ(got.ok(), c.ok) << c.in;
    if (c.ok) {
      EXPECT_EQ(*got, c.want) << c.in;
    } else {
      EXPECT_EQ(got.error().message, c.error);
    }
  }
}

TEST(ParseBool, ExactSpellingsOnly) {
  for (const char* text : {"1", "t", "T", "TRUE", "true", "True"}) {
    const auto got = parse_bool(text);
    ASSERT_TRUE(got.ok()) << text;
    EXPECT_TRUE(*got) << text;
  }
  for (const char* text : {"0", "f", "F", "FALSE", "false", "False"}) {
    const auto got = parse_bool(text);
    ASSERT_TRUE(got.ok()) << text;
    EXPECT_FALSE(*got) << text;
  }
  // Near misses: "tRUE" and "fAlse" rule out a case-insensitive match, " true" rules out trimming,
  // and "2" rules out treating any nonzero number as true.
  for (const char* text : {"yes", "", "tRUE", "on", " true", "2", "fAlse"}) {
    const auto got = parse_bool(text);
    ASSERT_FALSE(got.ok()) << text;
    // The expected text is built with quote() itself, so this checks only the words around it; the
    // literal comparison after the loop does not depend on quote().
    EXPECT_EQ(got.error().message,
              "strconv.ParseBool: parsing " + quote(text) + ": invalid syntax");
  }
  EXPECT_EQ(parse_bool("yes").error().message,
            R"(strconv.ParseBool: parsing "yes": invalid syntax)");
}

}  // namespace
}  // namespace zefra::strconv
