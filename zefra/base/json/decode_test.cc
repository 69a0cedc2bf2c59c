// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "zefra/base/json/json.h"
#include "zefra/base/json/sample_types.h"

namespace zefra::json {
namespace {

using namespace jsample;  // NOLINT: the sample records only

// Decodes `text` into a copy of `start`; the decoded value, or the error message.
template <class T>
struct Decoded {
  // Decoding happens in place and nothing is undone, so after an error this still holds whatever
  // was stored before the failure.
  T value;
  // Empty means success, which is why tests compare it with "" or assert on it before looking
  // inside the value.
  std::string error;
};
template <class T>
Decoded<T> decode(std::string_view text) {
  Decoded<T> d;
  if (VoidResult s = unmarshal(text, d.value); !s) d.error = s.error().message;
  return d;
}
// The starting value lets a test see what decoding keeps, clears or replaces; a fresh value could
// not tell "left alone" from "reset".
template <class T>
Decoded<T> decode(std::string_view text, const T& start) {
  Decoded<T> d{start, ""};
  if (VoidResult s = unmarshal(text, d.value); !s) d.error = s.error().message;
  return d;
}

TEST(Unmarshal, ScalarsOfEveryKind) {
  Scalars want;
  want.B = true;
  want.I = -42;
  // The magnitude 9223372036854775808 is one more than the largest Int64, so a reader that parsed
  // the digits first and negated afterwards would refuse this value.
  want.I64 = std::numeric_limits<Int64>::min();
  want.I32 = -2147483648;
  want.U = std::numeric_limits<Uint64>::max();
  // The text spells the same number as 15e-4. Both spellings must round to the same double, since
  // the records are compared exactly.
  want.F = 1.5e-3;
  want.S = "x\n";
  // The last six bits of "hi?" are all ones, 63, which the standard base64 alphabet writes as '/'
  // and the URL one as '_', so "aGk/" pins down which alphabet is read.
  want.Raw = Bytes("hi?");
  want.P = "TCP";
  auto d =
      decode<Scalars>(R"( {"b":true,"i":-42,"i64":-9223372036854775808,"i32":-2147483648,)"
                      R"("u":18446744073709551615,"f":15e-4,"s":"x\n","raw":"aGk/","p":"TCP"} )");
  EXPECT_EQ(d.error, "");
  EXPECT_EQ(d.value, want);
  EXPECT_EQ(decode<Scalars>(R"({"i64":9223372036854775807})").value.I64,
            std::numeric_limits<Int64>::max());
  EXPECT_EQ(decode<Float64>("-0.25").value, -0.25);
  EXPECT_EQ(decode<Float64>("1e-400").value, 0.0);  // too small rounds to zero
  EXPECT_EQ(decode<Bytes>(R"("YQ==")").value, Bytes("a"));
  EXPECT_EQ(decode<Bytes>(R"("YWI=")").value, Bytes("ab"));
  // In a raw literal the \n is a JSON escape. read_string turns it into a real newline before the
  // base64 decoder runs, which passes over it and reads YWJj, "abc".
  EXPECT_EQ(decode<Bytes>(R"("YW\nJj")").value, Bytes("abc"));
  EXPECT_EQ(decode<Int>(" 7 ").value, 7);
}

// find_member goes over the members twice, first for an equal key, then ignoring case. "NAME"
// equals neither key and lands in Lower, the first that folds to it; a single folding pass would
// therefore put "Name" there too instead of in Upper.
TEST(Unmarshal, KeysMatchExactlyFirstThenIgnoringCase) {
  Cased exact;
  exact.Upper = 2;
  Cased folded;
  folded.Lower = 3;
  EXPECT_EQ(decode<Cased>(R"({"Name":2})").value, exact);
  EXPECT_EQ(decode<Cased>(R"({"NAME":3})").value, folded);

  Keys keys;
  keys.Untagged = 1;
  keys.Named = 2;
  keys.Dash = 3;
  // Skipped fields and unknown keys are ignored, however deep their values.
  auto d = decode<Keys>(
      R"({"UNTAGGED":1,"nAmEd":2,"-":3,"Skipped":9,"skipped":9,"zzz":{"a":[1,{"b":null}],"c":"}"}})");
  // This also shows that skip_value ended on the right byte. Within "zzz" the depth goes 1, 2, 3
  // and back to 1, and the "}" inside the string is stepped over by skip_string; counting it as a
  // bracket would end the skip too early.
  EXPECT_EQ(d.error, "");
  EXPECT_EQ(d.value, keys);
  // The key is compared after its escapes are read.
  EXPECT_EQ(decode<Keys>(R"({"n\u0061med":5})").value.Named, 5);
}

TEST(Unmarshal, EmbeddedMembersAreFilledInPlace) {
  Outer outer;
  outer.First = 1;
  outer.Meta.ID = "x";
  outer.Meta.Kind = "k";
  EXPECT_EQ(decode<Outer>(R"({"first":1,"id":"x","KIND":"k"})").value, outer);

  // The record's own member takes the key "id". The whole record is compared, so a store into any
  // other member would show as well.
  Shadow shadow;
  shadow.Own = "own";
  EXPECT_EQ(decode<Shadow>(R"({"id":"own"})").value, shadow);

  // A null embedded reference is made when one of its members is set, and only then.
  auto set = decode<ByRef>(R"({"id":"m"})");
  ASSERT_NE(set.value.Meta, nullptr);
  EXPECT_EQ(set.value.Meta->ID, "m");
  EXPECT_EQ(decode<ByRef>(R"({"n":1})").value.Meta, nullptr);

  // "Name" and "tag" reach no member here and are skipped like unknown keys, without an error;
  // only "Mixed" is stored.
  Clash clash;
  clash.A.Mixed = "m";
  EXPECT_EQ(decode<Clash>(R"({"Name":"x","tag":"y","Mixed":"m"})").value, clash);
}

TEST(Unmarshal, NullEmptiesWhatCanBeAbsentAndLeavesTheRest) {
  Scalars scalars;
  scalars.I = 5;
  scalars.S = "keep";
  scalars.Raw = Bytes("drop");
  Scalars want = scalars;
  // Of the four members given null only the bytes change: null_value clears Bytes, sets lists,
  // maps and references to null, and does nothing for numbers, strings and bools.
  want.Raw.clear();
  EXPECT_EQ(decode<Scalars>(R"({"i":null,"s":null,"raw":null,"b":null})", scalars).value, want);

  Containers c;
  c.Strings = std::vector<std::string>{"a"};
  c.Counts = std::map<std::string, Int>{{"a", 1}};
  c.Ref = std::make_shared<Scalars>();
  auto d = decode<Containers>(R"({"strings":null,"counts":null,"ref":null,"sink":null})", c);
  EXPECT_EQ(d.error, "");
  // A null list is absent, which is not the same as the present but empty list that [] gives.
  EXPECT_FALSE(d.value.Strings.has_value());
  EXPECT_FALSE(d.value.Counts.has_value());
  EXPECT_EQ(d.value.Ref, nullptr);
  EXPECT_EQ(d.value.Sink.seen, "null");  // a value that reads itself is given the null
  // At the top level null meets a record, a kind null_value leaves untouched, so the whole
  // starting value survives.
  EXPECT_EQ(decode<Scalars>("null", scalars).value, scalars);
}

TEST(Unmarshal, ListsAreReplacedMapsKeepOtherEntries) {
  Containers start;
  start.Strings = std::vector<std::string>{"old", "older"};
  start.Ports = std::vector<Scalars>{Scalars{}};
  (*start.Ports)[0].I = 5;
  start.Counts = std::map<std::string, Int>{{"a", 1}, {"b", 1}};
  auto d = decode<Containers>(
      R"({"strings":["new"],"ports":[{"b":true}],"counts":{"b":2,"c":3},"byNumber":{"-7":"x","+8":"y"},)"
      R"("byUnsigned":{"3":true},"ref":{"i":1}})",
      start);
  ASSERT_EQ(d.error, "");
  EXPECT_EQ(d.value.Strings, (std::vector<std::string>{"new"}));
  Scalars port;
  port.B = true;  // a fresh element: the old one's I does not survive
  EXPECT_EQ(d.value.Ports, std::vector<Scalars>{port});
  // "a" is not in the text and stays, "b" is overwritten and "c" is added, because map() makes a
  // new map only when there is none.
  EXPECT_EQ(d.value.Counts, (std::map<std::string, Int>{{"a", 1}, {"b", 2}, {"c", 3}}));
  // Integer keys arrive as strings and go through strconv::parse_int, which takes the leading plus
  // of "+8" although a JSON number could not start with one. Unsigned keys refuse it, as
  // TypeErrors checks.
  EXPECT_EQ(d.value.ByNumber, (std::map<Int, std::string>{{-7, "x"}, {8, "y"}}));
  EXPECT_EQ(d.value.ByUnsigned, (std::map<Uint64, bool>{{3, true}}));
  ASSERT_NE(d.value.Ref, nullptr);
  EXPECT_EQ(d.value.Ref->I, 1);

  // make_list and make_map run before empty_container is asked, so [] and {} leave a present,
  // empty container rather than a null one.
  auto empty = decode<Containers>(R"({"strings":[],"counts":{}})");
  EXPECT_EQ(empty.value.Strings, std::vector<std::string>{});
  EXPECT_EQ(empty.value.Counts, (std::map<std::string, Int>{}));
}

TEST(Unmarshal, ValuesThatReadThemselvesGetTheirRawText) {
  auto d = decode<Containers>(
      R"({"sink": {"a" : [1, 2]} ,"sinks":{"k":"v","n":null},"sinkRef":5,"rawRef":null})");
  ASSERT_EQ(d.error, "");
  // The slice starts after skip_space and ends where skip_value stops, so the spaces inside the
  // braces are kept and those around the value are not.
  EXPECT_EQ(d.value.Sink.seen, R"({"a" : [1, 2]})");
  // Raw text includes a string's quotes. The null entry reaches the hook too, because value()
  // looks for a hook before it looks for null.
  EXPECT_EQ(d.value.Sinks, (std::map<std::string, Sink>{{"k", {"\"v\""}}, {"n", {"null"}}}));
  // The reference has no reader of its own: value() allocates the pointee, goes round its loop and
  // then finds the hook on the pointee's type.
  ASSERT_NE(d.value.SinkRef, nullptr);
  EXPECT_EQ(d.value.SinkRef->seen, "5");
  // null on a reference to such a value makes the reference null without asking.
  Containers start;
  start.SinkRef = std::make_shared<Sink>();
  EXPECT_EQ(decode<Containers>(R"({"sinkRef":null})", start).value.SinkRef, nullptr);
  EXPECT_EQ(decode<Sink>(" 12 ").value.seen, "12");
  // Its error is passed on unchanged.
  EXPECT_EQ(decode<Containers>(R"({"sink":"bad"})").error, "sink refuses bad");
}

// A value of the wrong JSON kind is named by kind alone ("number"), through mismatch(). A number
// of the right kind that does not fit is quoted ("number -1"), through number_error(). Integers
// refuse any fraction or exponent, so 1.0 and 1e3 fail although their values are whole.
TEST(Unmarshal, TypeErrors) {
  struct Row {
    std::string text;
    std::string error;
  };
  const std::string into = "json: cannot unmarshal ";
  const Row scalar_rows[] = {
      {R"({"i":"1"})", into + "string into Go value of type int"},
      {R"({"i64":true})", into + "bool into Go value of type int64"},
      {R"({"b":1})", into + "number into Go value of type bool"},
      {R"({"s":1})", into + "number into Go value of type string"},
      {R"({"s":{}})", into + "object into Go value of type string"},
      {R"({"p":[]})", into + "array into Go value of type sample.Protocol"},
      {R"({"u":-1})", into + "number -1 into Go value of type uint64"},
      {R"({"i32":2147483648})", into + "number 2147483648 into Go value of type int32"},
      {R"({"i":1.0})", into + "number 1.0 into Go value of type int"},
      {R"({"i64":1e3})", into + "number 1e3 into Go value of type int64"},
      {R"({"i64":99999999999999999999})",
       into + "number 99999999999999999999 into Go value of type int64"},
      {R"({"i64":-9223372036854775809})",
       into + "number -9223372036854775809 into Go value of type int64"},
      {R"({"f":1e400})", into + "number 1e400 into Go value of type float64"},
      {R"({"raw":"!!"})", "illegal base64 data at input byte 0"},
      {R"({"raw":"YQ="})", "illegal base64 data at input byte 3"},
      {"[]", into + "array into Go value of type sample.Scalars"},
      {"\"s\"", into + "string into Go value of type sample.Scalars"},
  };
  for (const Row& r : scalar_rows) EXPECT_EQ(decode<Scalars>(r.text).error, r.error) << r.text;
  // The "ref" row names sample.Scalars and not a reference to it, because value() has already
  // followed the reference when it compares kinds. Map keys that do not parse are reported as
  // numbers, even "x".
  const Row container_rows[] = {
      {R"({"ports":{}})", into + "object into Go value of type []sample.Scalars"},
      {R"({"ports":[1]})", into + "number into Go value of type sample.Scalars"},
      {R"({"counts":[]})", into + "array into Go value of type map[string]int"},
      {R"({"counts":{"a":"1"}})", into + "string into Go value of type int"},
      {R"({"byNumber":{"x":"1"}})", into + "number x into Go value of type int"},
      {R"({"byUnsigned":{"-1":true}})", into + "number -1 into Go value of type uint64"},
      {R"({"byUnsigned":{"+1":true}})", into + "number +1 into Go value of type uint64"},
      {R"({"ref":true})", into + "bool into Go value of type sample.Scalars"},
  };
  for (const Row& r : container_rows) {
    EXPECT_EQ(decode<Containers>(r.text).error, r.error) << r.text;
  }
  // Even an empty object is refused: map() checks the key type before it looks for entries.
  EXPECT_EQ(decode<BadKeyMap>(R"({"m":{}})").error,
            into + "object into Go value of type map[bool]int");
}

TEST(Unmarshal, SyntaxErrors) {
  struct Row {
    std::string text;
    std::string error;
  };
  const std::string end = "unexpected end of JSON input";
  const Row rows[] = {
      {"", end},
      {"  \n", end},
      {"{\"i\":1", end},
      {"{\"i\"", end},
      {"[1,", end},
      {"\"abc", end},
      {"\"\\u12", end},
      {"nul", end},
      {"-", end},
      {"1.", end},
      {"1e", end},
      {"x", "invalid character 'x' looking for beginning of value"},
      {"\xff", "invalid character 'ÿ' looking for beginning of value"},
      {"\x01", R"(invalid character '\x01' looking for beginning of value)"},
      {"'a'", R"(invalid character '\'' looking for beginning of value)"},
      {"{\"a\" 1}", "invalid character '1' after object key"},
      {"{\"a\":1 \"b\":2}", R"(invalid character '"' after object key:value pair)"},
      {"{,}", "invalid character ',' looking for beginning of object key string"},
      {"{\"a\":1,}", "invalid character '}' looking for beginning of object key string"},
      {"[1,]", "invalid character ']' looking for beginning of value"},
      {"[1 2]", "invalid character '2' after array element"},
      {"{} x", "invalid character 'x' after top-level value"},
      {"{}}", "invalid character '}' after top-level value"},
      {"01", "invalid character '1' after top-level value"},
      {"{\"a\":tru}", "invalid character '}' in literal true (expecting 'e')"},
      {"fals", end},
      {"nulL", "invalid character 'L' in literal null (expecting 'l')"},
      {"\"a\tb\"", R"(invalid character '\t' in string literal)"},
      {"\"\\x\"", "invalid character 'x' in string escape code"},
      {"\"\\u12g4\"", R"(invalid character 'g' in \u hexadecimal character escape)"},
      {"-a", "invalid character 'a' in numeric literal"},
      {"[1.]", "invalid character ']' after decimal point in numeric literal"},
      {"[1e+]", "invalid character ']' in exponent of numeric literal"},
      // A syntax error anywhere wins over a type error before it.
      {"{\"i\":\"x\"} garbage", "invalid character 'g' after top-level value"},
  };
  // Many of these texts are arrays or strings, yet Scalars serves for all of them: check_valid
  // goes over the whole text before the decoder looks at the type.
  for (const Row& r : rows) EXPECT_EQ(decode<Scalars>(r.text).error, r.error) << r.text;
}

TEST(Unmarshal, StringsAreReadAsUtf8) {
  struct Row {
    std::string text;
    std::string want;
  };
  const std::string bad = "\xef\xbf\xbd";  // U+FFFD
  // The pair d83d, de00 makes one code point: 0x10000 + (0x3d << 10) + 0x200 = 0x1f600. A lone
  // surrogate becomes U+FFFD and the escape after it is still read by itself, hence the "A". Each
  // byte of a cut-off sequence is replaced separately. The "a\xff" literal is split because C++
  // would take the following b as another hex digit.
  const Row rows[] = {
      {R"("plain")", "plain"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("a\u00e9\u20ac")", "a\xc3\xa9\xe2\x82\xac"},
      {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
      {R"("\ud800x")", bad + "x"},
      {R"("\udc00")", bad},
      {R"("\ud800\u0041")", bad + "A"},
      {R"("\u0000")", std::string(1, '\0')},
      {"\"a\xff"
       "b\"",
       "a" + bad + "b"},
      {"\"\xe2\x82\"", bad + bad},
      {"\"\xc3\xa9\xf0\x9f\x98\x80\"", "\xc3\xa9\xf0\x9f\x98\x80"},
  };
  for (const Row& r : rows) {
    auto d = decode<std::string>(r.text);
    EXPECT_EQ(d.error, "") << r.text;
    EXPECT_EQ(d.value, r.want) << r.text;
  }
}

TEST(Unmarshal, NestingDepthIsBounded) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // At exactly 10000 levels the syntax check passes and the decoder gets to complain about the
  // type; one level more and the depth error comes first.
  EXPECT_EQ(decode<Scalars>(nested(10000)).error,
            "json: cannot unmarshal array into Go value of type sample.Scalars");
  EXPECT_EQ(decode<Scalars>(nested(10001)).error, "json: exceeded max depth");
  // The brackets are never closed, so getting the depth error instead of an unexpected end shows
  // that the check stops at the limit and does not read on to the end.
  EXPECT_EQ(decode<Scalars>(std::string(1000000, '[')).error, "json: exceeded max depth");

  // A recursive record follows the text down to the limit.
  std::string chain;
  // The 9999 wrappers and the innermost object make 10000 levels, exactly the limit. Unlike the
  // skipped or refused texts above, each of them costs real value() and record() frames.
  for (int i = 0; i < 9999; ++i) chain += R"({"next":)";
  chain += R"({"v":1})" + std::string(9999, '}');
  auto d = decode<Node>(chain);
  ASSERT_EQ(d.error, "");
  const Node* at = &d.value;
  int length = 0;
  while (at->Next) {
    at = at->Next.get();
    ++length;
  }
  // Counts the references followed, one less than the number of objects, as the outermost is
  // d.value itself.
  EXPECT_EQ(length, 9999);
  EXPECT_EQ(at->V, 1);
}

TEST(Unmarshal, Helpers) {
  EXPECT_EQ(*unquote(R"( "a\u003cb" )"), "a<b");
  // null leaves a string as it was, and unquote starts from an empty one.
  EXPECT_EQ(*unquote("null"), "");
  EXPECT_EQ(unquote("12").error().message,
            "json: cannot unmarshal number into Go value of type string");
  EXPECT_EQ(unquote(R"("a" "b")").error().message, "invalid character '\"' after top-level value");

  EXPECT_EQ(*parse_int64_literal(" -12 "), -12);
  EXPECT_EQ(parse_int64_literal("8.5", "int").error().message,
            "json: cannot unmarshal number 8.5 into Go value of type int");
  EXPECT_EQ(parse_int64_literal("true").error().message,
            "json: cannot unmarshal bool into Go value of type int64");
  // Unlike unmarshal into an Int64, which would accept null and change nothing, this helper
  // insists on a number.
  EXPECT_EQ(parse_int64_literal("null").error().message,
            "json: cannot unmarshal null into Go value of type int64");
  EXPECT_EQ(parse_int64_literal("1 x").error().message,
            "invalid character 'x' after top-level value");
}

// What the writer writes, the reader reads back to an equal value.
TEST(RoundTrip, WriterAndReaderAgree) {
  Rich rich;
  rich.Meta = std::make_shared<Meta>();
  rich.Meta->Kind = "k\xc3\xa9<&>\u2028";
  rich.Meta->ID = "id";
  // Comes back equal only if the writer gives enough digits to identify this very double.
  rich.Scalars.F = 1e-7;
  rich.Scalars.I64 = -5;
  // The length is given because the first byte is zero; without it the string would end there and
  // be empty.
  rich.Scalars.Raw = Bytes(std::string("\0\xff", 2));
  rich.Omit = std::vector<Omit>{Omit{}};
  rich.Containers = std::make_shared<Containers>();
  rich.Containers->Counts = std::map<std::string, Int>{{"x", 1}};
  rich.Containers->ByNumber = std::map<Int, std::string>{{-3, "m"}};
  // Present but empty, so it has to be written as [] and not as null to compare equal afterwards.
  rich.Containers->Strings.emplace();
  rich.Node.Next = std::make_shared<Node>();
  rich.Node.Next->V = 4;
  // The inner lists are an absent, an empty and a filled one, written [null,[],[1]]; all three
  // have to stay distinct on the way back.
  rich.Nested = std::map<std::string, List<List<Int>>>{
      {"k", std::vector<List<Int>>{std::nullopt, std::vector<Int>{}, std::vector<Int>{1}}}};
  // The two forms come from separate instantiations of the encoder, so each needs its own pass;
  // the reader must get the same value from both.
  for (bool indented : {false, true}) {
    auto text = indented ? marshal_indent(rich, "", "  ") : marshal(rich);
    ASSERT_TRUE(text) << text.error().message;
    auto d = decode<Rich>(*text);
    ASSERT_EQ(d.error, "");
    // Sink fields read themselves from the written "{}".
    d.value.Containers->Sink = Sink{};
    EXPECT_EQ(d.value, rich) << *text;
  }
}

}  // namespace
}  // namespace zefra::json
