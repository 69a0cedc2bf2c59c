// SPDX-License-Identifier: Apache-2.0
// How texts are written: the requested form, what the content allows, escapes, folding, block
// indicators and keys.
#include <gtest/gtest.h>

#include <string>

#include "zefra/base/reflect/record.h"
#include "zefra/base/yaml/reader.h"
#include "zefra/base/yaml/writer.h"

namespace yaml_text_test {
using namespace zefra::reflect::prelude;

// The tests pin which form the writer picks for a text and the exact characters it writes. Most
// are tables of Row run by check, which sends each text through render_value as the only member of
// a record; render_key puts a text in a key's place, where other rules hold. Together the tables
// trace the choice: texts that read as another type and special characters get double quotes,
// indicators single quotes, line feeds a literal block, invalid UTF-8 base64, and the rest stays
// plain. Two tests add whole maps, one to read them back and one to set long keys beside long
// values.
#define ZEFRA_RECORDS "zefra/base/yaml/writer_text_test_records.def"
#include "zefra/base/reflect/declare_records.h"
#define ZEFRA_RECORDS "zefra/base/yaml/writer_text_test_records.def"
#define ZEFRA_RECORDS_PACKAGE "sample"
#include "zefra/base/reflect/define_records.h"
}  // namespace yaml_text_test

namespace zefra::yaml {
namespace {

using Texts = reflect::Map<std::string, std::string>;

// Failure is recorded without ending the test, and the empty text returned makes the caller's
// comparison fail as well. The "v: " before the text takes three columns, which counts when long
// values fold.
std::string render_value(const std::string& text) {
  yaml_text_test::Holder h;
  h.V = text;
  auto out = marshal(h);
  EXPECT_TRUE(out.ok()) << out.error().message;
  return out.ok() ? *out : "";
}

// The value "x" is always plain, so differences between two renderings come from the key alone.
std::string render_key(const std::string& key) {
  Texts m = Texts::value_type{{key, "x"}};
  auto out = marshal(m);
  EXPECT_TRUE(out.ok()) << out.error().message;
  return out.ok() ? *out : "";
}

struct Row {
  std::string text;
  std::string rendering;  // what follows "v:" up to the end of the document
};

// Taking the array by reference lets the compiler deduce its length, so a table can grow without a
// count to keep in step.
template <std::size_t N>
void check(const Row (&rows)[N]) {
  for (const Row& row : rows) {
    EXPECT_EQ(render_value(row.text), "v:" + row.rendering) << "text: " << row.text;
  }
}

TEST(YamlText, TextsThatReadBackAsOtherTypesAreDoubleQuoted) {
  // The form of a text decides, not whether its value fits: 18446744073709551616 is one past the
  // unsigned 64-bit range and 1e400 is past the range of double, yet both are quoted. Under YAML
  // 1.1, which has y, n, on and off as booleans, 1:30 is a base-60 number, 1 * 60 + 30 = 90.
  std::vector<std::string> texts = {"",
                                    "~",
                                    "null",
                                    "Null",
                                    "NULL",
                                    "y",
                                    "Y",
                                    "yes",
                                    "Yes",
                                    "YES",
                                    "true",
                                    "True",
                                    "TRUE",
                                    "on",
                                    "On",
                                    "ON",
                                    "n",
                                    "N",
                                    "no",
                                    "No",
                                    "NO",
                                    "false",
                                    "False",
                                    "FALSE",
                                    "off",
                                    "Off",
                                    "OFF",
                                    ".nan",
                                    ".NaN",
                                    ".NAN",
                                    ".inf",
                                    ".Inf",
                                    ".INF",
                                    "+.inf",
                                    "+.Inf",
                                    "+.INF",
                                    "-.inf",
                                    "-.Inf",
                                    "-.INF",
                                    "1234",
                                    "-1",
                                    "+1",
                                    "0x1F",
                                    "017",
                                    "08",
                                    "0b101",
                                    "-0b1",
                                    "1_000",
                                    "1.5",
                                    "-1.5e3",
                                    "1e400",
                                    "-inf",
                                    "+Infinity",
                                    ".5",
                                    "1:30",
                                    "-1:20:30.5",
                                    "190:20:30",
                                    "18446744073709551615",
                                    "18446744073709551616",
                                    // binary numbers of any length
                                    "0b1" + std::string(63, '0'),
                                    "-0b1" + std::string(63, '0'),
                                    "0b" + std::string(64, '1'),
                                    "-0b1" + std::string(200, '1'),
                                    "0x8000000000000000"};
  for (const std::string& text : texts) {
    // None of these texts holds a character that needs an escape, so the expected form is the text
    // itself between quotes.
    EXPECT_EQ(render_value(text), "v: \"" + text + "\"\n") << text;
  }
}

TEST(YamlText, PlainWhereNothingForbidsIt) {
  // Many rows are near misses of a rule. "0x" and ".e5" lack the digits a number needs, and 1:60
  // is no base-60 number because its last place must stay below 60. A dash, question mark or colon
  // counts as an indicator only before a space or at the end, "#" only after a space, and brackets
  // only at the start.
  const Row rows[] = {
      {"web", " web\n"},
      {"user/1234", " user/1234\n"},
      {"12abc", " 12abc\n"},
      {"0x", " 0x\n"},
      {"0o17", " 0o17\n"},
      {"<<", " <<\n"},  // the merge key only in a key's place
      {"+0b1", " +0b1\n"},
      {"0Xa", " 0Xa\n"},  // only a lower-case "0x" starts a hexadecimal number
      {"-0X1F", " -0X1F\n"},
      {"+0x8000000000000000", " +0x8000000000000000\n"},  // kept plain on purpose
      {"inf", " inf\n"},
      {"nan", " nan\n"},
      {".e5", " .e5\n"},
      {"1:60", " 1:60\n"},
      {"redis:2.8", " redis:2.8\n"},
      {"my pod-pod", " my pod-pod\n"},
      {"-a", " -a\n"},
      {"?a", " ?a\n"},
      {":a", " :a\n"},
      {"a,b", " a,b\n"},
      {"a?b[c]{d}", " a?b[c]{d}\n"},
      {"a#b", " a#b\n"},
      {"a:b", " a:b\n"},
      {"a  b", " a  b\n"},
      {"<<", " <<\n"},
      {"a'b\"c", " a'b\"c\n"},
      {"--", " --\n"},
  };
  check(rows);
}

TEST(YamlText, IndicatorsAndSpacesMakeSingleQuotes) {
  // Inside single quotes a quote is written twice, so 'a'b becomes '''a''b'. Texts that start with
  // --- or ... are quoted because at the start of a line they could pass for document markers. The
  // last row holds a tab, which is written as an escape, and only double quotes have escapes.
  const Row rows[] = {
      {"!a", " '!a'\n"},        {"\"a", " '\"a'\n"},   {"#x-pod", " '#x-pod'\n"},
      {"%a", " '%a'\n"},        {"&a", " '&a'\n"},     {"'a'b", " '''a''b'\n"},
      {"*a", " '*a'\n"},        {",a", " ',a'\n"},     {">a", " '>a'\n"},
      {"@a", " '@a'\n"},        {"[a", " '[a'\n"},     {"]a", " ']a'\n"},
      {"`a", " '`a'\n"},        {"{a", " '{a'\n"},     {"|a", " '|a'\n"},
      {"}a", " '}a'\n"},        {"- a", " '- a'\n"},   {"-", " '-'\n"},
      {"? a", " '? a'\n"},      {"?", " '?'\n"},       {": a", " ': a'\n"},
      {":", " ':'\n"},          {"a: b", " 'a: b'\n"}, {"a:", " 'a:'\n"},
      {"a #b", " 'a #b'\n"},    {"---a", " '---a'\n"}, {"...a", " '...a'\n"},
      {"---", " '---'\n"},      {" a", " ' a'\n"},     {"a ", " 'a '\n"},
      {"-\ta", " \"-\\ta\"\n"},
  };
  check(rows);
}

TEST(YamlText, SpecialCharactersAreEscapedInDoubleQuotes) {
  const Row rows[] = {
      {"a\tb", " \"a\\tb\"\n"},
      {"a\rb", " \"a\\rb\"\n"},
      {std::string("a\0b", 3), " \"a\\0b\"\n"},
      {"\a\b\v\f\x1b", " \"\\a\\b\\v\\f\\e\"\n"},
      {"\x01\x7f", " \"\\x01\\x7F\"\n"},
      {"caf\xC3\xA9-pod", " \"caf\\xE9-pod\"\n"},
      {"\xC2\x85|\xC2\xA0|\xE2\x80\xA8|\xE2\x80\xA9", " \"\\N|\\_|\\L|\\P\"\n"},
      {"\xE2\x82\xAC", " \"\\u20AC\"\n"},
      {"\xEF\xBB\xBFx", " \"\\uFEFFx\"\n"},
      {"\xF0\x9F\x98\x80", " \"\\U0001F600\"\n"},
      {"\xC3\xA9\"\\", " \"\\xE9\\\"\\\\\"\n"},
      {"a \nb", " \"a \\nb\"\n"},  // a space before a line break
      {"a\nb ", " \"a\\nb \"\n"},  // a trailing space rules out the block
  };
  check(rows);
}

TEST(YamlText, LineFeedsMakeLiteralBlocks) {
  // The sign after the bar tells what happens to the final line feeds: "-" for none, no sign for
  // exactly one, "+" for more. A text of a single line feed needs "+" as well, since a block
  // without content would otherwise lose it. The digit 2 gives the indentation when the text
  // starts with a space or a line feed, where a reader could not infer it: " a" is written with
  // three spaces, two of them indentation.
  const Row rows[] = {
      {"a\nb", " |-\n  a\n  b\n"},    {"a\n", " |\n  a\n"},
      {"a\n\n", " |+\n  a\n\n"},      {"\n", " |2+\n\n"},
      {" a\nb", " |2-\n   a\n  b\n"}, {"\na", " |2-\n\n  a\n"},
      {"a\n b", " |-\n  a\n   b\n"},  {"a\n\nb\n", " |\n  a\n\n  b\n"},
      {"#a\n", " |\n  #a\n"},
  };
  check(rows);
}

TEST(YamlText, KeptBlockAnywhereLeavesNoDocumentEndMarker) {
  // The first line feed ends the line "x" and the second makes the empty line, which belongs to
  // the text. The block is tried in front of another entry and then as the whole document.
  reflect::Map<std::string, std::string> m =
      reflect::Map<std::string, std::string>::value_type{{"a", "x\n\n"}, {"b", "z"}};
  auto out = marshal(m);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(*out, "a: |+\n  x\n\nb: z\n");
  std::string top = "x\n\n";
  out = marshal(top);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(*out, "|+\n  x\n\n");
}

// With single spaces n words take 5n - 1 columns, so 16 words take 79 and 30 take 149; with double
// spaces they take 6n - 2.
std::string words(int n, std::string_view sep = " ") {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += sep;
    s += "word";
  }
  return s;
}

TEST(YamlText, LongValuesFoldAfterEightyColumns) {
  // "v: " and sixteen words fill 82 columns; the space found then ends the line.
  const std::string first = words(16), rest = words(4);
  // A break stands for one space, and a reader turns it back into that space, so the text is
  // unchanged. In double quotes the second of two spaces would be lost as indentation, hence the
  // backslash before it. Plain text has no such escape, so the writer passes the double space,
  // writes one more word and breaks at the next single space, which splits the last four words
  // into one and three.
  const Row rows[] = {
      {first + " " + rest, " " + first + "\n  " + rest + "\n"},
      // Single quotes fold alike.
      {"#" + first + " " + rest, " '#" + first + "\n  " + rest + "'\n"},
      // Double quotes fold too; a run of spaces continues after a backslash.
      {"\t" + first + " " + rest, " \"\\t" + first + "\n  " + rest + "\"\n"},
      {"\t" + first + "  " + rest, " \"\\t" + first + "\n  \\ " + rest + "\"\n"},
      // Plain text does not fold at a space followed by another: the next single one folds.
      {first + "  " + rest, " " + first + "  word\n  " + words(3) + "\n"},
      // Nothing to fold without spaces.
      {std::string(100, 'x'), " " + std::string(100, 'x') + "\n"},
  };
  check(rows);
}

TEST(YamlText, KeysTakeTheSameFormsButNeverBlocksOrFolds) {
  // A key of up to 128 characters can stand before its colon; one of 129, or one holding a line
  // feed, needs the explicit form with "? ". Thirty words take 149 columns and still stay on one
  // line, although a value would have folded after column 80.
  const std::pair<std::string, std::string> rows[] = {
      {"", "\"\": x\n"},
      {"y", "\"y\": x\n"},
      {"80", "\"80\": x\n"},
      {"#a", "'#a': x\n"},
      {"a b", "a b: x\n"},
      {"caf\xC3\xA9", "\"caf\\xE9\": x\n"},
      {"a\nb", "? \"a\\nb\"\n: x\n"},
      {std::string(128, 'k'), std::string(128, 'k') + ": x\n"},
      {std::string(129, 'k'), "? " + std::string(129, 'k') + "\n: x\n"},
      {words(30), "? " + words(30) + "\n: x\n"},
      {"#" + words(30), "? '#" + words(30) + "'\n: x\n"},
      {"\t" + words(30, "  "), "? \"\\t" + words(30, "  ") + "\"\n: x\n"},
      // A plain "<<" key merges a mapping into the one holding it; "<<" as text is quoted.
      {"<<", "\"<<\": x\n"},
      {"<<<", "<<<: x\n"},
      {"< <", "< <: x\n"},
  };
  for (const auto& [key, rendering] : rows) {
    EXPECT_EQ(render_key(key), rendering) << "key: " << key;
  }
}

// Every text written as a key or a value reads back as that text, the texts the reader takes
// for something else (the merge key, null, booleans, numbers) included.
TEST(YamlText, KeysAndValuesReadBackAsTheirTexts) {
  const std::string texts[] = {"<<",   "<<<",  "~", "null", "",   "yes",  "off",  "12", "0x1F",
                               "1:30", ".inf", "-", "?",    "#x", "a: b", "a\nb", "web"};
  for (const std::string& text : texts) {
    // Each text is tried as a key and as a value in one document. None of them is "k", so the two
    // entries never collide.
    Texts written = Texts::value_type{{text, text}, {"k", text}};
    auto out = marshal(written);
    ASSERT_TRUE(out.ok()) << out.error().message;
    Texts back;
    const VoidResult read = unmarshal(*out, back);
    ASSERT_TRUE(read.ok()) << text << ": " << read.error().message << "\n" << *out;
    // A key taken for a merge, or a text read as null, would show up here as a missing or changed
    // entry even though reading succeeded.
    EXPECT_EQ(back, written) << *out;
  }
}

TEST(YamlText, LongKeysStayOnOneLineBesideLongValues) {
  // libyaml processes a mapping's first key together with its value; the value folds, the key
  // does not.
  const std::string value = words(20);
  // After ": " the fifteenth word ends at column 76 and the sixteenth at 81, so the first space
  // past column 80 is the one after the sixteenth word.
  const std::string folded = ": " + words(16) + "\n  " + words(4) + "\n";
  struct Row {
    std::string first, first_written, second, second_written;
  };
  // The second key repeats the first with one more word, so the two differ and the shorter one is
  // written first. The rows cover plain, double-quoted and single-quoted keys.
  const Row rows[] = {
      {words(30), words(30), words(31), words(31)},
      {"\t" + words(30, "  "), "\"\\t" + words(30, "  ") + "\"", "\t" + words(31, "  "),
       "\"\\t" + words(31, "  ") + "\""},
      {"#" + words(30), "'#" + words(30) + "'", "#" + words(31), "'#" + words(31) + "'"},
  };
  for (const Row& row : rows) {
    Texts m = Texts::value_type{{row.first, value}, {row.second, value}};
    auto out = marshal(m);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(*out,
              "? " + row.first_written + "\n" + folded + "? " + row.second_written + "\n" + folded);
    // The same inside a sequence item.
    reflect::List<Texts> list = std::vector<Texts>{m};
    out = marshal(list);
    ASSERT_TRUE(out.ok());
    // The item's dash moves everything right by two columns. The fifteenth word now ends at 78 and
    // the sixteenth at 83, so the break stays at the same word and only the indentation grows to
    // four.
    const std::string folded_in_item = ": " + words(16) + "\n    " + words(4) + "\n";
    EXPECT_EQ(*out, "- ? " + row.first_written + "\n  " + folded_in_item + "  ? " +
                        row.second_written + "\n  " + folded_in_item);
  }
}

TEST(YamlText, InvalidUtf8IsWrittenAsBinary) {
  // In the second row 0xC3 announces a two-byte character that never comes, so the whole text is
  // encoded, its valid "ab" included. In the long row 51 letters make 17 groups of four, 68
  // characters, and the last byte adds "/w=="; the line ends after 70, in the middle of that
  // group.
  const Row rows[] = {
      {"\xff", " !!binary /w==\n"},
      {"ab\xc3", " !!binary YWLD\n"},
      {"\xed\xa0\x80", " !!binary 7aCA\n"},  // an encoded surrogate is not valid UTF-8
      // 52 bytes give 72 base64 characters: a block of a 70-character line and a short one.
      {std::string(51, 'a') + "\xff",
       " !!binary |\n  YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFh/w\n"
       "  ==\n"},
      // 51 bytes give 68 characters, short of a line: plain.
      {"\xff" + std::string(50, 'a'),
       " !!binary /2FhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFh\n"},
  };
  check(rows);
  // As a key the base64 stays on the line of its colon, with the tag in front.
  EXPECT_EQ(render_key("\xff"), "!!binary /w==: x\n");
}

}  // namespace
}  // namespace zefra::yaml
