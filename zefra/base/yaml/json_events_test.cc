// SPDX-License-Identifier: Apache-2.0
// The JSON fast path of the YAML reader against libyaml: for every text the fast path either
// declines or gives libyaml's events, and the reader's results are the same either way.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zefra/base/yaml/internal/json_events.h"
#include "zefra/base/yaml/internal/json_events_diff.h"
#include "zefra/base/yaml/internal/reader_events.h"
#include "zefra/base/yaml/reader.h"
#include "zefra/base/yaml/reader_testing.h"

namespace zefra::yaml {
namespace {

using testing::compare_sources;

struct Case {
  std::string text;
  bool taken;  // whether the fast path takes the text
};

void expect_same(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const auto got = compare_sources(c.text);
    EXPECT_EQ(got.difference, "") << "text: " << c.text;
    EXPECT_EQ(got.taken, c.taken) << "text: " << c.text;
  }
}

// A text member holding `bytes` between two letters.
std::string around(const char* bytes) {
  return "{\"s\":\"a" + std::string(bytes) + "b\"}";
}

std::string nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') + "1" +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(JsonEvents, DocumentsAndEscapes) {
  expect_same({
      {"{}", true},
      {"[]", true},
      {R"({"kind":"Pod","apiVersion":"v1","i":1,"s":"x","b":true})", true},
      {R"({"items":[{"name":"a","port":80,"next":{"name":"b"}},{"name":null}],"main":null})", true},
      {R"({"labels":{"a":"1","b":""},"counts":{"x":1,"x":2},"grid":[[1,2],[],null]})", true},
      {R"("root text")", true},
      {"17", true},
      {"null", true},
      // Every JSON escape, and characters written raw.
      {R"({"s":"\"\\\/\b\f\n\r\t\u0041\u00e9\u20ac\u0000\u001f\u007f\u0085\u2028\uFFFF"})", true},
      {R"({"texts":["\ud83d\ude00","\uD83D\uDE00x","a\udbff\udfffb","é€😀 \u00e9"]})", true},
      {"{\"s\":\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0 \xEE\x80\x80\"}", true},
      // Unpaired surrogates: libyaml refuses them, with its message.
      {R"({"s":"\ud83d"})", false},
      {R"({"s":"\ude00"})", false},
      {R"({"s":"\ud83d\ud83d\ude00"})", false},
      {R"({"s":"\ud83dx"})", false},
      {R"({"s":"\ud83d\u0041"})", false},
      {R"({"s":"\ud83d\n"})", false},
      // Characters libyaml treats specially or refuses are taken as JSON has them, the way the
      // JSON writer writes them; the comparison checks they are still the same events otherwise.
      {around("\xC2\x85"), true},
      {around("\xC2\x80"), true},
      {around("\xC2\x9F"), true},
      {around("\xE2\x80\xA8"), true},
      {around("\xE2\x80\xA9"), true},
      {around("\xEF\xBB\xBF"), true},
      {around("\xEF\xBF\xBE"), true},
      {around("\xEF\xBF\xBF"), true},
      {around("\x7F"), true},
      {"{\"k\xC2\x85\xEF\xBB\xBF\x7F\":[\"\xC2\x80\"]}", true},
      {"\xEF\xBB\xBF{}", false},
      {around("\xFF"), false},
      {around("\xED\xA0\x80"), false},
      {"{\"s\":\"a\tb\"}", false},
      {"{\"s\":\"a\nb\"}", false},
      // Escapes JSON does not know, YAML does.
      {R"({"s":"\x41"})", false},
      {R"({"s":"\e"})", false},
      {R"({"s":"\U0001F600"})", false},
      {R"({"s":"\u12"})", false},
  });
}

TEST(JsonEvents, NumbersResolveAsPlainScalars) {
  expect_same({
      {R"({"i":0,"i64":-0,"f":1.5,"i32":-1e5,"u":18446744073709551615})", true},
      {R"({"i":1E+2,"i64":9223372036854775807,"f":1e400,"i32":1e39})", true},
      {R"({"i64":-9223372036854775809})", true},
      {R"({"u":18446744073709551616,"f":0.1e-7,"i":1.0})", true},
      {R"({"texts":[0,1.5,-2e3,true,false,null]})", true},
      {R"({"grid":[[255,256,-1,1.5,1e2]]})", true},
      {R"({"raw":[1,2,255]})", true},
      {R"({"raw":"aGVsbG8="})", true},
      {R"({"b":1})", true},
      {R"({"s":123456789012345678901234567890})", true},
      {"[01]", false},
      {"[1.]", false},
      {"[.5]", false},
      {"[+1]", false},
      {"[-]", false},
      {"[1e]", false},
      {"[0x10]", false},
      {"[Infinity]", false},
      {"[1_000]", false},
  });
}

TEST(JsonEvents, WhitespaceAndLines) {
  expect_same({
      {"{ \"i\" : 1 , \"s\" : \"x\" }", true},
      {"\n\n{\n  \"i\":\n\n  \"abc\"\n}\n\n", true},
      {"{\r\n\"i\":\r\n\"abc\"\r\n}", true},
      {"{\r\"i\":\r\"abc\"\r}", true},
      {"{\r\r\n\n\"items\":[\r{\"port\":\"x\"}]}", true},
      {"[\t1,\t\"a\"\t]", true},
      {"{\"i\":\t\"x\"}", true},
      {"  [1]  ", true},
      // libyaml's own rules: tabs outside collections, and a key whose ":" is on a later line.
      {"\t{}", false},
      {"{}\t", false},
      {"{}\n\t", false},
      {"{\"i\"\n:1}", false},
      {"{\"i\"\r\n:1}", false},
      {"{\"i\"\r:1}", false},
  });
}

TEST(JsonEvents, LongKeysAndDeepNesting) {
  const std::string long_key(1020, 'k');
  std::string escaped_key;  // 200 characters written as 1,200
  for (int i = 0; i < 200; ++i) escaped_key += "\\u003c";
  std::string wide_key;  // 1,000 characters in 2,000 bytes: within libyaml's limit
  for (int i = 0; i < 1000; ++i) wide_key += "\xc3\xa9";
  // JSON keys of any length are taken; libyaml refuses a key whose ":" comes more than 1024
  // characters after its start, and the comparison checks that it still does.
  expect_same({
      {"{\"" + long_key + "\":1}", true},
      {"{\"" + long_key + "\"  :1}", true},
      {"{\"" + long_key + "\"   :1}", true},  // ":" 1025 characters after the key's start
      {"{\"" + std::string(1023, 'k') + "\":1}", true},
      {"{\"" + std::string(2000, 'k') + "\":1}", true},
      {"{\"" + std::string(100000, 'k') + "\":{\"" + long_key + "x\":[1]}}", true},
      {"{\"" + escaped_key + "\":\"v\"}", true},
      {"{\"" + wide_key + "\":1}", true},
      {"[{\"a\":1},{\"" + std::string(5000, 'k') + "\":2,\"b\":3}]", true},
      {"{\"" + std::string(2000, 'k') + "\"\n:1}", false},  // ":" on a later line, at any length
      {"{\"s\":\"" + std::string(100000, 'v') + "\"}", true},
      {nested(1000), true},
      {nested(1001), false},
      {"{\"grid\":" + nested(999) + "}", true},
      {"{\"grid\":" + nested(1000) + "}", false},
  });
}

TEST(JsonEvents, MalformedAndYamlTextsAreLeftToLibyaml) {
  expect_same({
      {"", false},
      {".NAN", false},  // a NaN equals a NaN when the two sources' values are compared
      {"{\"f\": .nan}", false},
      {"   \n", false},
      {"{", false},
      {"{\"i\":1", false},
      {"{\"i\":1,}", false},
      {"[1,]", false},
      {"[1 2]", false},
      {"{\"i\"}", false},
      {"{\"i\" 1}", false},
      {"{i:1}", false},
      {"\"abc", false},
      {"{\"i\":1}{}", false},
      {"{\"i\":1} x", false},
      {"{\"i\":1}\n---\n{}", false},
      {"---\n{}", false},
      {"# note\n{}", false},
      {"{} # note", false},
      {"i: 1\ns: x", false},
      {"[a, b]", false},
      {"{\"s\": !!str 1}", false},
      {"[&x 1, *x]", false},
      {"{\"i\":tru}", false},
      {"{\"i\":nul}", false},
      {"{\"i\":truex}", false},
      {"]", false},
      {std::string("{\"s\":\"a\0b\"}", 11), false},
      {std::string("{}\0", 3), false},
  });
}

// Errors carry the same lines and columns on both paths; the fast path's are shown here in full.
TEST(JsonEvents, MessagesNameTheSameLine) {
  const std::string text = "{\n  \"s\": \"x\",\r\n\r  \"grid\": [\n    [1, \"two\"]\n  ]\n}";
  const auto got = compare_sources(text);
  EXPECT_EQ(got.difference, "");
  EXPECT_TRUE(got.taken);
  reflect::List<reflect::List<reflect::Int>> grid;
  EXPECT_EQ(unmarshal("[[1],\n[2,\r\n\"three\"]]", grid).error().message,
            "yaml: line 3, column 1, at [1][1]: cannot unmarshal !!str `three` into int");
  EXPECT_EQ(unmarshal(nested(1000), grid).error().message,
            "yaml: line 1, column 3, at [0][0]: cannot unmarshal !!seq into int");
}

// Each source tells the column where each event starts, a collection's end included, as libyaml
// does: characters, not bytes, and an escape as the characters it is written with.
TEST(JsonEvents, SourcesTellTheColumnsLibyamlTells) {
  const std::string texts[] = {
      "{\"a\": [1,\n {\"b\": \"\\u00e9x\"}, [ ]],\r\n \"c\": \"\xC3\xA9\", \"d\": {}}",
      "[\"\\ud83d\\ude00\", 2, \"\xF0\x9F\x98\x80\", {\"e\": [\"\\ud83d\\ude00 \\n\"]}]",
  };
  for (const std::string& text : texts) {
    const auto kept = detail::keep_json(text);
    const auto lazy = detail::check_json(text);
    ASSERT_TRUE(kept && lazy) << text;
    detail::EventStream libyaml(text, nullptr), replayed(text, &*kept), pulled(text, &*lazy);
    detail::EventStream* const streams[] = {&libyaml, &replayed, &pulled};
    for (detail::EventStream* in : streams) {
      bool found = false;
      ASSERT_TRUE(in->begin_document(found));
    }
    std::string want, got_replayed, got_pulled;
    int depth = 0;
    do {
      detail::Event e;
      for (detail::EventStream* in : streams) ASSERT_TRUE(in->next(e));
      depth +=
          e.type == detail::EventType::SequenceStart || e.type == detail::EventType::MappingStart;
      depth -= e.type == detail::EventType::SequenceEnd || e.type == detail::EventType::MappingEnd;
      want += std::to_string(libyaml.column()) + " ";
      got_replayed += std::to_string(replayed.column()) + " ";
      got_pulled += std::to_string(pulled.column()) + " ";
    } while (depth > 0);
    EXPECT_EQ(got_replayed, want) << text;
    EXPECT_EQ(got_pulled, want) << text;
  }
}

// A text changed in place between reads is read anew each time: no events outlive their read.
TEST(JsonEvents, TextChangedInPlaceIsReadAnew) {
  std::string text = "{\"s\":\"first\",\"texts\":[\"" + std::string(5000, 'x') + "\"]}";
  for (int round = 0; round < 2; ++round) {
    std::vector<std::string> seen;
    for (const char* value : {"first", "again", "third"}) {
      text.replace(6, 5, value);
      auto got = parse_dynamic(text);
      ASSERT_TRUE(got);
      seen.push_back(got->entries[0].second.text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "again", "third"}));
    text.replace(6, 5, "fir\"s");  // now malformed, at the same place and size
    EXPECT_FALSE(parse_dynamic(text));
    text.replace(6, 5, "first");
  }
}

// A JSON text validated and then tokenized as the reader asks gives its kept events: the same
// events and lines, the same lengths, the same landing after each collection skipped, the same
// record and generic value. Both take and decline the same texts.
TEST(JsonEvents, TokenizedAsReadGivesTheKeptEvents) {
  const std::string long_key(1020, 'k');
  const Case cases[] = {
      // Nesting and empty collections.
      {R"({"a":{"b":[1,[2,[3,{}]],{"c":[]}]},"d":[[],[[]],{}],"e":{"f":{"g":{}}}})", true},
      {"[]", true},
      {"{}", true},
      {"[[],{},[{}],{\"a\":[]},[[[]]]]", true},
      {"{\n}\n", true},
      {"[ \r\n\t]", true},
      // Escapes in values and keys, surrogate pairs, raw multi-byte characters beside them.
      {R"(["\"\\\/\b\f\n\r\t","\u0041\u00e9\u20ac\u0000","\ud83d\ude00x\uDBFF\uDFFF"])", true},
      {R"({"k\u0065y":"v\n","\ud83d\ude00":{"\"":1},"caf\u00e9":"x"})", true},
      {"[\"\xC3\xA9\\n\xE2\x82\xAC\",\"\xF0\x9F\x98\x80\",\"a\xC3\xA9\\u00e9\xC3\xA9\"]", true},
      {"[\"" + std::string(40, 'x') + "\xC3\xA9" + std::string(40, 'y') + "\\t\"]", true},
      // Numbers, true, false, null, also as the root.
      {"[0,-0,1.5,-2e3,1E+2,1e-7,123456789012345678901234567890]", true},
      {R"({"i":1,"f":-0.5e-3,"b":true,"s":false,"n":null,"l":[true,false,null]})", true},
      {"17", true},
      {"-1.5e+3", true},
      {"true", true},
      {"null", true},
      {" \"root\\u00e9\" ", true},
      // Lines: LF, CRLF, CR, blank lines, and space or tabs before a ":".
      {"{\n  \"a\": [\n    1,\r\n    {\"b\":\r\"c\"}\r\n  ],\n\n  \"d\"  :\t{}\n}\n", true},
      {"\n\n[\r\r\n\n[1,\n2],\n\n{\"x\":\n[\n]\n}\n]\n\n", true},
      {"{\"items\":[\n{\"name\":\"a\",\"port\":80,\"next\":{\"name\":\"b\"}},\n"
       "{\"name\":\"c\",\"x\":[1,{\"y\":[]}]}\n],\"i\":\n3}",
       true},
      // Deep nesting near the limit.
      {nested(999), true},
      {nested(1000), true},
      {"{\"grid\":" + nested(999) + "}", true},
      {"[" + nested(998) + "," + nested(998) + "]", true},
      {nested(1001), false},
      // Long keys, and long texts.
      {"{\"" + long_key + "\":[1]}", true},
      {"{\"" + long_key + "\"  :{\"" + long_key + "\":2}}", true},
      {"{\"" + long_key + "\"   :1}", true},
      {"[{\"" + std::string(3000, 'k') + "\":[1,{\"" + std::string(1500, 'j') + "\":{}}]},2]", true},
      {"[\"" + std::string(5000, 'v') + "\",\"" + std::string(5000, 'w') + "\\n\"]", true},
      // Declined texts.
      {"", false},
      {"{\"a\":1", false},
      {"[1,]", false},
      {R"({"s":"\ud83d"})", false},
      {"\t[]", false},
      {"[&x 1, *x]", false},
      {"# note\n[]", false},
      {"[1] x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testing::compare_kept_and_lazy(c.text), "") << "text: " << c.text;
    EXPECT_EQ(detail::check_json(c.text).has_value(), c.taken) << "text: " << c.text;
  }
}

// A skipped collection lands after its end, on its end's line; lengths count nodes directly in.
// Only sequences are kept; a mapping is skipped by tokenizing it.
TEST(JsonEvents, TokenizedAsReadSkipsAndSizes) {
  const std::string text = "{\"a\": [1,\n{\"x\": [\n]},\n 2],\n\"b\": [3, [4,\r\n4], 5]}";
  const auto lazy = detail::check_json(text);
  ASSERT_TRUE(lazy);
  EXPECT_EQ(std::get<detail::CheckedJson>(*lazy).sequences().size(), 4u);
  detail::EventStream in(text, &*lazy);
  bool found = false;
  ASSERT_TRUE(in.begin_document(found));
  ASSERT_TRUE(found);
  std::string seen;
  auto step = [&] {
    detail::Event e;
    EXPECT_TRUE(in.next(e));
    seen += std::to_string(e.line) + ":" + "=[]{}"[static_cast<int>(e.type)] +
            std::string(e.value) + " ";
  };
  step();  // {
  EXPECT_EQ(in.sequence_length(), 0u);
  step();  // "a"
  step();  // [
  EXPECT_EQ(in.sequence_length(), 3u);
  EXPECT_TRUE(in.skip_collection());
  step();  // "b"
  step();  // [
  EXPECT_EQ(in.sequence_length(), 3u);
  step();  // 3
  step();  // [
  EXPECT_EQ(in.sequence_length(), 2u);
  EXPECT_TRUE(in.skip_collection());
  step();  // 5
  step();  // ]
  step();  // }
  EXPECT_EQ(seen, "1:{ 1:=a 1:[ 5:=b 5:[ 5:=3 5:[ 6:=5 6:] 6:} ");
  EXPECT_TRUE(in.end_document());
}

// A mapping skipped by tokenizing passes over the sequences in it: the next sequence is sized
// by its own entry.
TEST(JsonEvents, TokenizedAsReadSkipsMappingsOverTheirSequences) {
  const std::string text = "[{\"k\": [1, [2]],\n \"m\": {\"n\": [3]}, \"e\": {}},\n [4, 5, 6], {}]";
  const auto lazy = detail::check_json(text);
  ASSERT_TRUE(lazy);
  detail::EventStream in(text, &*lazy);
  bool found = false;
  ASSERT_TRUE(in.begin_document(found));
  ASSERT_TRUE(found);
  detail::Event e;
  ASSERT_TRUE(in.next(e));  // [
  EXPECT_EQ(in.sequence_length(), 3u);
  ASSERT_TRUE(in.next(e));  // {
  EXPECT_TRUE(in.skip_collection());
  ASSERT_TRUE(in.next(e));  // [
  EXPECT_EQ(e.type, detail::EventType::SequenceStart);
  EXPECT_EQ(e.line, 3u);
  EXPECT_EQ(in.sequence_length(), 3u);
  EXPECT_TRUE(in.skip_collection());
  ASSERT_TRUE(in.next(e));  // {}
  EXPECT_EQ(e.type, detail::EventType::MappingStart);
  EXPECT_TRUE(in.skip_collection());
  ASSERT_TRUE(in.next(e));  // ]
  EXPECT_EQ(e.type, detail::EventType::SequenceEnd);
  EXPECT_EQ(e.line, 3u);
  EXPECT_TRUE(in.end_document());
}

// A large JSON text keeps only its sequences' ends, a small one its events, other texts
// libyaml's events; a large one reads as its kept events would, from its text or its document.
TEST(JsonEvents, LargeJsonTextsAreTokenizedAsRead) {
  // Few nodes, so the comparison stays quick.
  const std::string filler(4000, 'x');
  std::string large = "{\"texts\":[";
  while (large.size() < detail::kJsonKeptBelow) {
    large += "\"" + std::to_string(large.size()) + "\\n" + filler + "\",\n[{\"k\":[]}],";
  }
  large += "\"last\"],\"x\":[[1,{}],{\"y\":2}],\"labels\":{\"a\":\"b\"},\"i\":7}";
  const auto kept = detail::keep_json(large);
  ASSERT_TRUE(kept);
  const auto want = detail::parse_dynamic_prepared(large, *kept);
  ASSERT_TRUE(want);
  const Document document(large);
  const detail::PreparedEvents* events = detail::DocumentEvents::of(document);
  ASSERT_NE(events, nullptr);
  EXPECT_TRUE(std::holds_alternative<detail::CheckedJson>(*events));
  for (int read = 0; read < 2; ++read) {
    const auto got = detail::parse_dynamic_prepared(large, *events);
    ASSERT_TRUE(got);
    EXPECT_TRUE(*got == *want);
  }
  const auto direct = parse_dynamic(large);
  ASSERT_TRUE(direct);
  EXPECT_TRUE(*direct == *want);

  // How a document keeps the events of a small text.
  const auto kept_as = [](std::string_view text) -> std::string {
    const Document small(text);
    const detail::PreparedEvents* kept = detail::DocumentEvents::of(small);
    if (kept == nullptr) return "none";
    if (std::holds_alternative<detail::KeptJson>(*kept)) return "kept JSON";
    if (std::holds_alternative<detail::CheckedJson>(*kept)) return "checked JSON";
    return "recorded";
  };
  EXPECT_EQ(kept_as("{\"a\": [1]}"), "kept JSON");
  EXPECT_EQ(kept_as("a: [1]"), "recorded");
  EXPECT_EQ(kept_as("{\"a\": [1]} # note"), "recorded");
}

// Texts built at random from JSON's pieces, and broken at random: whitespace everywhere, every
// escape, surrogates, odd numbers, duplicate keys, deep and wide nesting.
class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  std::string document() {
    std::string out;
    space(out);
    value(out, 0);
    space(out);
    return out;
  }

  std::string broken(std::string text) {
    if (text.empty()) return "x";
    const std::size_t at = pick(text.size());
    static const std::string kBytes = "{}[],:\" \n\r\t\\u0-e.xd8\xC2\x85\xFF#&*!";
    switch (pick(4)) {
      case 0:
        text.erase(at, 1);
        break;
      case 1:
        text.insert(at, 1, kBytes[pick(kBytes.size())]);
        break;
      case 2:
        text[at] = kBytes[pick(kBytes.size())];
        break;
      default:
        text.resize(at);
    }
    return text;
  }

 private:
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }

  void space(std::string& out) {
    static const char* const kSpaces[] = {"",   "",     "",   " ",      "\n",
                                          "\r\n", "\r", "\t", "  \n  ", "\n\n"};
    out += kSpaces[pick(std::size(kSpaces))];
  }

  void string(std::string& out) {
    static const char* const kPieces[] = {
        "name", "port", "i", "s", "items", "next", "x", "", " ", "\\\"", "\\\\", "\\/", "\\b",
        "\\f", "\\n", "\\r", "\\t", "\\u0041", "\\u00e9", "\\u0000", "\\u2028", "\\ud83d\\ude00",
        "\\uDBFF\\uDFFF", "\\ud83d", "\\ude00", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xE2\x80\xA8",
        "\xC2\x85", "yes", "123", "~", "null", "<<", "- ", ": ", "#", "&a", "*a", "!!str"};
    out += '"';
    for (std::size_t n = pick(4); n > 0; --n) out += kPieces[pick(std::size(kPieces))];
    out += '"';
  }

  void scalar(std::string& out) {
    static const char* const kScalars[] = {
        "0", "-0", "1", "-1", "80", "255", "256", "1.5", "-2.5e3", "1E+2", "1e-7", "1e400",
        "9223372036854775807", "9223372036854775808", "-9223372036854775809",
        "18446744073709551615", "18446744073709551616", "123456789012345678901234567890",
        "true", "false", "null", "0.0", "100000000000000000000000e-4"};
    if (pick(2) == 0) {
      string(out);
    } else {
      out += kScalars[pick(std::size(kScalars))];
    }
  }

  void value(std::string& out, int depth) {
    const std::size_t choice = depth > 40 ? 0 : pick(depth < 3 ? 3 : 5);
    if (choice == 1) {
      out += '{';
      for (std::size_t n = pick(5), i = 0; i < n; ++i) {
        if (i > 0) out += ',';
        space(out);
        string(out);
        space(out);
        out += ':';
        space(out);
        value(out, depth + 1);
        space(out);
      }
      out += '}';
    } else if (choice == 2) {
      out += '[';
      for (std::size_t n = pick(5), i = 0; i < n; ++i) {
        if (i > 0) out += ',';
        space(out);
        value(out, depth + 1);
        space(out);
      }
      out += ']';
    } else {
      scalar(out);
    }
  }

  std::mt19937 rng_;
};

TEST(JsonEvents, GeneratedAndBrokenTextsAgree) {
  Generator gen(20261216);
  int taken = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string text = gen.document();
    const auto got = compare_sources(text);
    ASSERT_EQ(got.difference, "") << "text: " << text;
    taken += got.taken ? 1 : 0;
    const std::string broken = gen.broken(text);
    ASSERT_EQ(compare_sources(broken).difference, "") << "text: " << broken;
  }
  // Most generated texts are plain JSON that the fast path takes.
  EXPECT_GT(taken, 1000);
}

}  // namespace
}  // namespace zefra::yaml
