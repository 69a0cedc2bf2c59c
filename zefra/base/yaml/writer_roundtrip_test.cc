// SPDX-License-Identifier: Apache-2.0
// Random texts, as keys and values, written and read back with libyaml's parser (and with this
// library's reader): every text must come back unchanged, no plain scalar may read as anything
// but text, and keys are never folded.
#include <gtest/gtest.h>
#include <yaml.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "zefra/base/strconv/internal/base64.h"
#include "zefra/base/yaml/internal/resolve.h"
#include "zefra/base/yaml/reader.h"
#include "zefra/base/yaml/writer.h"

namespace zefra::yaml {
namespace {

// Seeded random texts go through the writer and are compared with what comes back. Each test
// builds a map or list, marshals it and hands the document to read_scalars, which flattens
// libyaml's events into Scalar entries in document order, so the keys and values of a mapping
// alternate. Besides its decoded text, a Scalar keeps how it was written, because a wrong choice
// of form can still yield the right text: check_plain_scalars_are_text looks at the plain ones,
// and the map test at whether keys stayed on one line. The fixed seeds let a failing round be
// repeated.
struct Scalar {
  std::string text;
  // Only a plain scalar without a tag has its type worked out from its content, so quoted and
  // tagged ones are exempt from the type check.
  bool plain_untagged = false;
  bool one_line = false;  // starts and ends on the same line of the document
};

// The scalars of a document in order; fails the test on anything but scalars in one flat
// mapping or sequence.
std::vector<Scalar> read_scalars(const std::string& text) {
  // The parser keeps pointing into the caller's buffer instead of copying it, so the text has to
  // stay alive and unchanged until the parser is deleted.
  yaml_parser_t parser;
  yaml_parser_initialize(&parser);
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                               text.size());
  std::vector<Scalar> scalars;
  while (true) {
    yaml_event_t event;
    // A failed parse yields no event to delete. Leaving the loop still reaches the parser's
    // cleanup, and the caller gets the scalars read so far.
    if (!yaml_parser_parse(&parser, &event)) {
      ADD_FAILURE() << "parse error: " << (parser.problem ? parser.problem : "?") << "\n" << text;
      break;
    }
    // Copied out because deleting the event clears it, while the loop's end test still needs the
    // type.
    const yaml_event_type_t type = event.type;
    if (type == YAML_SCALAR_EVENT) {
      Scalar s;
      // Taken by pointer and length, since a text may hold NUL bytes that would cut a C string
      // short.
      s.text.assign(reinterpret_cast<const char*>(event.data.scalar.value),
                    event.data.scalar.length);
      const char* tag = reinterpret_cast<const char*>(event.data.scalar.tag);
      // libyaml reports the short form !!binary as this full tag. Long base64 is broken over
      // several lines, so the line breaks inside it are passed as characters to skip.
      if (tag != nullptr && std::string_view(tag) == "tag:yaml.org,2002:binary") {
        auto bytes = strconv::decode_base64(s.text, " \t\r\n");
        EXPECT_TRUE(bytes.ok()) << text;
        s.text = bytes.ok() ? *bytes : std::string();
      } else {
        // A text that is not binary must come without a tag: quoting alone has to be enough to
        // keep it a text.
        EXPECT_EQ(tag, nullptr) << text;
      }
      s.plain_untagged = tag == nullptr && event.data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
      s.one_line = event.start_mark.line == event.end_mark.line;
      scalars.push_back(std::move(s));
    }
    yaml_event_delete(&event);
    // libyaml has no events after the end of the stream, so the loop must stop here or it would
    // run forever.
    if (type == YAML_STREAM_END_EVENT) break;
  }
  yaml_parser_delete(&parser);
  return scalars;
}

// Texts built from pieces that stress the quoting rules, with raw bytes mixed in.
std::string random_text(std::mt19937& rng) {
  // Built once and shared by all calls. The NUL piece is made with an explicit length because the
  // literal "\0" would give an empty string, and the single space is listed twice to be drawn
  // twice as often.
  static const std::vector<std::string> pieces = {"a",
                                                  "Z",
                                                  "word",
                                                  "0",
                                                  "7",
                                                  "1e3",
                                                  "0x1",
                                                  " ",
                                                  " ",
                                                  "  ",
                                                  "\n",
                                                  "\n\n",
                                                  "\t",
                                                  "\r",
                                                  ":",
                                                  ": ",
                                                  "#",
                                                  " #",
                                                  "-",
                                                  "- ",
                                                  "?",
                                                  "? ",
                                                  ",",
                                                  "[",
                                                  "]",
                                                  "{",
                                                  "}",
                                                  "'",
                                                  "\"",
                                                  "\\",
                                                  "!",
                                                  "&",
                                                  "*",
                                                  "|",
                                                  ">",
                                                  "%",
                                                  "@",
                                                  "`",
                                                  ".",
                                                  "...",
                                                  "---",
                                                  "_",
                                                  "+",
                                                  "~",
                                                  "yes",
                                                  "null",
                                                  "true",
                                                  ".inf",
                                                  "1:30",
                                                  "<<",
                                                  std::string(1, '\0'),
                                                  "\x7f",
                                                  "\xC3\xA9",
                                                  "\xE2\x80\xA8",
                                                  "\xC2\x85",
                                                  "\xC2\xA0",
                                                  "\xEF\xBB\xBF",
                                                  "\xF0\x9F\x98\x80",
                                                  "\xE2\x82\xAC"};
  std::uniform_int_distribution<int> length_kind(0, 9);
  const int kind = length_kind(rng);
  // Kinds 0 to 5 give that many pieces, so one text in ten is empty; kinds 6, 7 and 8 give 28, 31
  // and 34 pieces, and kind 9 gives 60, enough to reach folding and the limits on key length.
  const int count = kind < 6 ? kind : kind < 9 ? 10 + kind * 3 : 60;  // some long ones
  // Both bounds are inclusive, so four of the possible draws lie past the last piece; each of
  // those adds one raw byte, which often makes the text invalid UTF-8.
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() + 3);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string text;
  for (int i = 0; i < count; ++i) {
    const std::size_t p = pick(rng);
    if (p < pieces.size()) {
      text += pieces[p];
    } else {
      text.push_back(static_cast<char>(byte(rng)));
    }
  }
  return text;
}

void check_plain_scalars_are_text(const std::vector<Scalar>& scalars, const std::string& doc) {
  for (const Scalar& s : scalars) {
    if (s.plain_untagged) {
      EXPECT_EQ(resolve_plain(s.text).kind, Resolved::String) << s.text << "\n" << doc;
    }
  }
}

TEST(YamlRoundTrip, RandomTextsAsKeysAndValues) {
  std::mt19937 rng(20140601);
  for (int round = 0; round < 1500; ++round) {
    std::map<std::string, std::string> entries;
    // Since C++17 the right side is evaluated first, so the value is drawn before its key. Equal
    // keys, most likely empty ones, overwrite each other, so the map may hold fewer than four
    // entries.
    for (int i = 0; i < 4; ++i) entries[random_text(rng)] = random_text(rng);
    reflect::Map<std::string, std::string> map = entries;
    auto out = marshal(map);
    ASSERT_TRUE(out.ok()) << out.error().message;
    const std::vector<Scalar> scalars = read_scalars(*out);
    ASSERT_EQ(scalars.size(), entries.size() * 2) << *out;
    // Collecting into a sorted map makes the comparison independent of the order in which the
    // writer put the keys.
    std::map<std::string, std::string> back;
    for (std::size_t i = 0; i + 1 < scalars.size(); i += 2) {
      back[scalars[i].text] = scalars[i + 1].text;
      // A folded key reads back as the same text, so the comparison of maps below would not notice
      // it.
      EXPECT_TRUE(scalars[i].one_line) << "folded key in\n" << *out;
    }
    EXPECT_EQ(back, entries) << *out;
    check_plain_scalars_are_text(scalars, *out);
    // Read by this library's own reader, which merges a plain "<<" key, as well.
    reflect::Map<std::string, std::string> read;
    // libyaml hands over a plain "<<" as an ordinary scalar, so only this second reading can show
    // that such a key was left unquoted.
    const VoidResult status = unmarshal(*out, read);
    ASSERT_TRUE(status.ok()) << status.error().message << "\n" << *out;
    EXPECT_EQ(read, map) << *out;
  }
}

// Equal texts stay separate items here, so three scalars are expected each round, in the order
// they were drawn.
TEST(YamlRoundTrip, RandomTextsInSequences) {
  std::mt19937 rng(7);
  for (int round = 0; round < 1000; ++round) {
    std::vector<std::string> items;
    for (int i = 0; i < 3; ++i) items.push_back(random_text(rng));
    reflect::List<std::string> list = items;
    auto out = marshal(list);
    ASSERT_TRUE(out.ok()) << out.error().message;
    const std::vector<Scalar> scalars = read_scalars(*out);
    ASSERT_EQ(scalars.size(), items.size()) << *out;
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(scalars[i].text, items[i]) << *out;
    check_plain_scalars_are_text(scalars, *out);
    // The document never carries markers and ends with exactly one line feed... or a kept
    // block's own empty lines.
    EXPECT_NE(out->substr(0, 3), "---");
    // A text may itself hold a line "...", but a block indents it by two columns, so only a marker
    // at the start of a line matches.
    EXPECT_EQ(out->find("\n...\n"), std::string::npos) << *out;
    EXPECT_EQ(out->back(), '\n');
  }
}

TEST(YamlRoundTrip, AnyBytesAsWholeTexts) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 300);
  for (int round = 0; round < 1000; ++round) {
    std::string text(static_cast<std::size_t>(length(rng)), '\0');
    for (char& c : text) c = static_cast<char>(byte(rng));
    // The key is the first half of the value, so related bytes are tried in both places; a
    // one-byte text gives an empty key, since 1 / 2 is 0.
    std::string key = text.substr(0, text.size() / 2);
    reflect::Map<std::string, std::string> map = std::map<std::string, std::string>{{key, text}};
    auto out = marshal(map);
    ASSERT_TRUE(out.ok()) << out.error().message;
    const std::vector<Scalar> scalars = read_scalars(*out);
    ASSERT_EQ(scalars.size(), 2u);
    EXPECT_EQ(scalars[0].text, key);
    EXPECT_EQ(scalars[1].text, text);
  }
}

}  // namespace
}  // namespace zefra::yaml
