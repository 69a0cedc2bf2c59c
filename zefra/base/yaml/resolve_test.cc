// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/yaml/internal/resolve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace zefra::yaml {
namespace {

// Runs texts through `resolve_plain` and `matches_base60` and compares what comes back with tables
// of expected results. A `Row` pairs a text with its expected kind and value, and two tests loop
// over such rows: one over short texts of every sort, one over binary numbers built to sit on the
// limits of 64 bits and of a double. Those loops compare values as doubles, so integers at the
// ends of the 64-bit ranges are checked again as integers outside them. The base-60 check is a
// separate predicate with its own table of yes and no answers.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The text is an owning string because the binary table builds its texts at run time. Rows for
// null and text leave `number` at 0.
struct Row {
  std::string text;
  Resolved::Kind kind;
  // A double is exact for integers only up to 2^53, so 9223372036854775807.0 is really 2^63. Rows
  // at the 64-bit limits therefore pin down the kind and the rounded value, not the last digit.
  double number = 0;  // expected Int/Uint/Float value, or 1/0 for Bool
};

// Many rows show the order of attempts: integer, then float, then binary. "08" fails as octal
// because 8 is a foreign digit, and is then read as the decimal float 8. "18446744073709551616"
// overflows 64 bits and also lands on float, while "0x10000000000000000" overflows and stays text,
// since the float grammar stops at the x.
TEST(ResolvePlain, Table) {
  // The first character decides the path. "inf" is text because no number may start with i, yet
  // "-inf" gets through on its sign. "-_1" loses its separator and reads as -1, whereas "_1" is
  // turned away at once and "._5" takes the path that keeps separators.
  const Row rows[] = {
      // null
      {"", Resolved::Null},
      {"~", Resolved::Null},
      {"null", Resolved::Null},
      {"Null", Resolved::Null},
      {"NULL", Resolved::Null},
      {"nULL", Resolved::String},
      // booleans
      {"y", Resolved::Bool, 1},
      {"Y", Resolved::Bool, 1},
      {"yes", Resolved::Bool, 1},
      {"Yes", Resolved::Bool, 1},
      {"YES", Resolved::Bool, 1},
      {"true", Resolved::Bool, 1},
      {"True", Resolved::Bool, 1},
      {"TRUE", Resolved::Bool, 1},
      {"on", Resolved::Bool, 1},
      {"On", Resolved::Bool, 1},
      {"ON", Resolved::Bool, 1},
      {"n", Resolved::Bool, 0},
      {"N", Resolved::Bool, 0},
      {"no", Resolved::Bool, 0},
      {"No", Resolved::Bool, 0},
      {"NO", Resolved::Bool, 0},
      {"false", Resolved::Bool, 0},
      {"False", Resolved::Bool, 0},
      {"FALSE", Resolved::Bool, 0},
      {"off", Resolved::Bool, 0},
      {"Off", Resolved::Bool, 0},
      {"OFF", Resolved::Bool, 0},
      {"yEs", Resolved::String},
      {"tRUE", Resolved::String},
      // special floats
      {".inf", Resolved::Float, kInf},
      {".Inf", Resolved::Float, kInf},
      {".INF", Resolved::Float, kInf},
      {"+.inf", Resolved::Float, kInf},
      {"+.Inf", Resolved::Float, kInf},
      {"+.INF", Resolved::Float, kInf},
      {"-.inf", Resolved::Float, -kInf},
      {"-.Inf", Resolved::Float, -kInf},
      {"-.INF", Resolved::Float, -kInf},
      {".iNf", Resolved::String},
      {"inf", Resolved::String},
      {"nan", Resolved::String},
      {"+nan", Resolved::String},
      {"-inf", Resolved::Float, -kInf},
      {"+Infinity", Resolved::Float, kInf},
      {"-iNfInItY", Resolved::Float, -kInf},
      {"-infin", Resolved::String},
      // integers
      {"0", Resolved::Int, 0},
      {"-0", Resolved::Int, 0},
      {"42", Resolved::Int, 42},
      {"+42", Resolved::Int, 42},
      {"-42", Resolved::Int, -42},
      {"1_000", Resolved::Int, 1000},
      {"-_1", Resolved::Int, -1},
      {"_1", Resolved::String},
      {"0x1F", Resolved::Int, 31},
      {"0x1f", Resolved::Int, 31},
      // only a lower-case "0x" starts a hexadecimal number
      {"0X1f", Resolved::String},
      {"0Xa", Resolved::String},
      {"-0X1", Resolved::String},
      {"+0X1", Resolved::String},
      {"0X_1", Resolved::String},
      {"-0x10", Resolved::Int, -16},
      {"0x", Resolved::String},
      {"0xG", Resolved::String},
      {"017", Resolved::Int, 15},
      {"0_17", Resolved::Int, 15},
      {"08", Resolved::Float, 8},  // not octal, but a decimal float
      {"0b101", Resolved::Int, 5},
      {"-0b101", Resolved::Int, -5},
      {"0b1_0", Resolved::Int, 2},
      {"+0b1", Resolved::String},
      {"0B1", Resolved::String},
      {"-0b", Resolved::String},
      {"0b", Resolved::String},
      {"0b102", Resolved::String},
      {"0o17", Resolved::String},
      {"9223372036854775807", Resolved::Int, 9223372036854775807.0},
      {"-9223372036854775808", Resolved::Int, -9223372036854775808.0},
      {"9223372036854775808", Resolved::Uint, 9223372036854775808.0},
      {"18446744073709551615", Resolved::Uint, 18446744073709551615.0},
      {"18446744073709551616", Resolved::Float, 18446744073709551616.0},
      {"-9223372036854775809", Resolved::Float, -9223372036854775809.0},
      {"+9223372036854775808", Resolved::Float, 9223372036854775808.0},
      {"0x10000000000000000", Resolved::String},
      {"0x8000000000000000", Resolved::Uint, 9223372036854775808.0},
      // Kept as text on purpose: an explicit "+" does not reach into the unsigned range.
      {"+0x8000000000000000", Resolved::String},
      {"+0x7fffffffffffffff", Resolved::Int, 9223372036854775807.0},
      {"-0x8000000000000001", Resolved::String},
      // floats
      {"1.5", Resolved::Float, 1.5},
      {"-1.5e3", Resolved::Float, -1500},
      {"1.", Resolved::Float, 1},
      {"1e5", Resolved::Float, 1e5},
      {"1E+2", Resolved::Float, 100},
      {"2.5e-1", Resolved::Float, 0.25},
      {"1_0.5", Resolved::Float, 10.5},
      {"1e400", Resolved::Float, kInf},
      {"-1e400", Resolved::Float, -kInf},
      {"1e-400", Resolved::Float, 0},
      {".5", Resolved::Float, 0.5},
      {".5e1", Resolved::Float, 5},
      {"-.5", Resolved::Float, -0.5},
      {".", Resolved::String},
      {".e5", Resolved::String},
      {"._5", Resolved::String},
      {"1e", Resolved::String},
      {"1e+", Resolved::String},
      {"1.2.3", Resolved::String},
      {"+", Resolved::String},
      {"-", Resolved::String},
      {"- 1", Resolved::String},
      {"1 ", Resolved::String},
      {"1234", Resolved::Int, 1234},
      {"1:30", Resolved::String},
      {"12abc", Resolved::String},
      {"user/1234", Resolved::String},
      {"web", Resolved::String},
  };
  for (const Row& row : rows) {
    // The assertions are shared by all rows, so the trace is what names the failing text.
    SCOPED_TRACE(std::string(row.text));
    Resolved r = resolve_plain(row.text);
    // A wrong kind ends the whole test here, because the switch below picks the member to compare
    // by that kind.
    ASSERT_EQ(r.kind, row.kind);
    switch (r.kind) {
      case Resolved::Bool:
        EXPECT_EQ(r.b, row.number != 0);
        break;
      case Resolved::Int:
        // Both sides round alike: the int64 maximum becomes 2^63, the same double as in its row.
        EXPECT_EQ(static_cast<double>(r.i), row.number);
        break;
      case Resolved::Uint:
        EXPECT_EQ(static_cast<double>(r.u), row.number);
        break;
      case Resolved::Float:
        // Exact equality holds for infinities too, but a NaN never equals itself, so the NaN
        // spellings are left to the next test.
        EXPECT_EQ(r.f, row.number);
        break;
      default:
        break;
    }
  }
}

TEST(ResolvePlain, ExactIntegerLimitsAndNan) {
  EXPECT_EQ(resolve_plain("-9223372036854775808").i, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(resolve_plain("9223372036854775807").i, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(resolve_plain("18446744073709551615").u, std::numeric_limits<std::uint64_t>::max());
  // The magnitude 2^63 is one more than int64 can hold as a positive number, and is accepted only
  // with the minus sign.
  EXPECT_EQ(resolve_plain("-0x8000000000000000").i, std::numeric_limits<std::int64_t>::min());
  // Hexadecimal digits may be upper case, although the x of the prefix may not.
  EXPECT_EQ(resolve_plain("0x7FFFFFFFFFFFFFFF").i, std::numeric_limits<std::int64_t>::max());
  for (std::string_view nan : {".nan", ".NaN", ".NAN"}) {
    Resolved r = resolve_plain(nan);
    EXPECT_EQ(r.kind, Resolved::Float);
    EXPECT_TRUE(std::isnan(r.f));
  }
  // Only the listed spellings count. This one falls through to the float grammar, which finds no
  // digit after the dot.
  EXPECT_EQ(resolve_plain(".Nan").kind, Resolved::String);
  // A long text of digit separators still reads as a number.
  EXPECT_EQ(resolve_plain("1" + std::string(300, '_') + "2").i, 12);
}

// Binary digits after "0b" or "-0b" make a number whatever their length: within 64 bits an
// integer, beyond them a float rounded to the nearest double.
TEST(ResolvePlain, BinaryNumbersOfAnyLength) {
  // 2^64 - 1, the largest value that still fits in 64 bits. `two63` below is the first value past
  // the int64 maximum and also the magnitude of the int64 minimum.
  const std::string ones64(64, '1');
  const std::string two63 = "1" + std::string(63, '0');
  // Size is judged by value, not by digit count: 200 leading zeros before 101 still give the
  // integer 5. In the halfway rows the first 64 of 74 bits are 2^63 + 2^10, midway between doubles
  // 2^11 apart, which rounds to 2^63 and scales by 2^10 to 2^73. A final 1 is folded into the
  // lowest of those bits, so the result becomes 2^73 + 2^21.
  const Row rows[] = {
      {"0b" + std::string(63, '1'), Resolved::Int, 9223372036854775807.0},
      {"0b" + two63, Resolved::Uint, 9223372036854775808.0},
      {"-0b" + two63, Resolved::Int, -9223372036854775808.0},
      {"0b" + ones64, Resolved::Uint, 18446744073709551615.0},
      {"-0b" + ones64, Resolved::Float, -18446744073709551616.0},
      {"-0b" + two63.substr(0, 63) + "1", Resolved::Float, -9223372036854775808.0},
      {"0b1" + std::string(64, '0'), Resolved::Float, 18446744073709551616.0},
      {"0b1_" + std::string(64, '0'), Resolved::Float, 18446744073709551616.0},
      {"0b" + std::string(200, '0') + "101", Resolved::Int, 5},
      {"0b1" + std::string(1023, '0'), Resolved::Float, std::ldexp(1.0, 1023)},
      {"0b1" + std::string(1024, '0'), Resolved::Float, kInf},
      {"-0b1" + std::string(5000, '1'), Resolved::Float, -kInf},
      // 2^53 + 1 lies halfway between two doubles and rounds to the even one below; any 1 further
      // right tips it up.
      {"0b1" + std::string(52, '0') + "1" + std::string(20, '0'), Resolved::Float,
       std::ldexp(1.0, 73)},
      {"0b1" + std::string(52, '0') + "1" + std::string(19, '0') + "1", Resolved::Float,
       std::ldexp(1.0, 73) + std::ldexp(1.0, 21)},
      {"0b1" + std::string(100, '0') + "2", Resolved::String},
  };
  for (const Row& row : rows) {
    // Texts here run to some 5000 digits, so the trace shows just the beginning.
    SCOPED_TRACE(row.text.substr(0, 80));
    Resolved r = resolve_plain(row.text);
    ASSERT_EQ(r.kind, row.kind);
    // The text row takes the last branch as well, so its `f` has to equal the row's default 0.
    const double value = r.kind == Resolved::Int    ? static_cast<double>(r.i)
                         : r.kind == Resolved::Uint ? static_cast<double>(r.u)
                                                    : r.f;
    EXPECT_EQ(value, row.number);
  }
  // The double -2^63 is also what nearby integers round to, so the exact limit is compared as an
  // integer.
  EXPECT_EQ(resolve_plain("-0b" + two63).i, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(resolve_plain("0b" + ones64).u, std::numeric_limits<std::uint64_t>::max());
}

// "1:60" fails because 6 cannot lead a two-digit group: it is taken as a group of one digit, and
// the 0 left over matches nothing. "1:5." passes since the fraction may be empty, and "130" fails
// for want of a colon group.
TEST(MatchesBase60, Table) {
  const std::pair<std::string_view, bool> rows[] = {
      {"1:30", true},    {"-1:20:30.5", true}, {"+190:20:30", true}, {"1_0:5", true},
      {"1:59", true},    {"1:60", false},      {"1:5.", true},       {"1:5.1_2", true},
      {"1:", false},     {":30", false},       {"a:30", false},      {"1:30:", false},
      {"1:123", false},  {"1:3a", false},      {"130", false},       {"redis:2.8", false},
      {"1:0:0:0", true}, {"-:30", false},      {"1:7.5", true},      {"12:34:56", true},
  };
  for (auto [text, expected] : rows) {
    EXPECT_EQ(matches_base60(text), expected) << text;
  }
}

}  // namespace
}  // namespace zefra::yaml
