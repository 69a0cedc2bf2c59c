// SPDX-License-Identifier: Apache-2.0
// Records of a program's own on a std::ostream: the YAML form of the record itself.
#include <gtest/gtest.h>

#include <ios>
#include <new>
#include <sstream>
#include <string>

#include "zefra/base/reflect/record.h"
#include "zefra/base/yaml/stream.h"
#include "zefra/base/yaml/stream_testing.h"

namespace shop {
using namespace zefra::reflect::prelude;

#define ZEFRA_RECORDS "zefra/base/yaml/stream_test_records.def"
#include "zefra/base/reflect/declare_records.h"

zefra::reflect::YamlForm zefra_get_yaml(const Exhausting& value) {
  if (value.Fail) throw std::bad_alloc();
  return {"", zefra::reflect::Dynamic::of_string("plenty")};
}

#define ZEFRA_RECORDS "zefra/base/yaml/stream_test_records.def"
#define ZEFRA_RECORDS_PACKAGE "shop"
#include "zefra/base/reflect/define_records.h"
}  // namespace shop

namespace {

// printed() writes a record from outside its namespace and zefra's, as a user's code does.
using stream_testing::printed;

TEST(RecordStream, WritesTheRecordsYAMLFormWithoutItsLastLineFeed) {
  shop::Store store{
      .Owner = "ops",
      .Items = {{{.Name = "disk", .Count = 2, .Tags = {{"ssd", "no"}}}, {.Name = "cable"}}},
      .Notes = {{{"where", "hall\nleft"}}}};
  struct Case {
    const char* name;
    std::string got;
    const char* want;
  } cases[] = {
      {"nested records, lists, a map, texts quoted where plain would read otherwise",
       printed(store),
       "owner: ops\n"
       "items:\n"
       "- name: disk\n"
       "  count: 2\n"
       "  tags:\n"
       "  - ssd\n"
       "  - \"no\"\n"
       "- name: cable\n"
       "notes:\n"
       "  where: |-\n"
       "    hall\n"
       "    left"},
      {"an absent list is written as the writer writes it", printed(shop::Store{.Owner = "dev"}),
       "owner: dev\nitems: []"},
      {"a record whose members are all left out", printed(shop::Nothing{}), "{}"},
      {"a text that would read as a boolean is quoted", printed(shop::Item{.Name = "yes"}),
       "name: \"yes\""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(RecordStream, ChainsWithOtherOutputAndKeepsNamedTextsPlain) {
  std::ostringstream os;
  os << "[" << shop::Item{.Name = "a"} << "|" << shop::Item{.Name = "b", .Count = 1} << "]\n";
  EXPECT_EQ(os.str(), "[name: a|name: b\ncount: 1]\n");

  // A named text is a text: it prints as std::string does, not quoted as YAML would quote it.
  std::ostringstream shelf;
  shelf << shop::Shelf("yes");
  EXPECT_EQ(shelf.str(), "yes");
  // Inside a record it is a member like any other.
  EXPECT_EQ(printed(shop::Store{.Owner = "o", .Shelf = "yes", .Items = {{}}}),
            "owner: o\nshelf: \"yes\"\nitems: []");
}

TEST(RecordStream, ARecordTheWriterRefusesLeavesNothingAndFailsTheStream) {
  std::ostringstream os;
  os << "before ";
  os << shop::Clash{.A = 1, .B = 2};
  EXPECT_TRUE(os.fail());
  EXPECT_EQ(os.str(), "before ");
  // A failed stream writes nothing more, as after any failed output.
  os << shop::Item{.Name = "after"};
  EXPECT_EQ(os.str(), "before ");
}

TEST(RecordStream, RunningOutOfMemoryLeavesNothingAndMarksTheStreamBad) {
  EXPECT_EQ(printed(shop::Holder{.Name = "h"}), "name: h\nvalue: plenty");

  std::ostringstream os;
  os << "before ";
  os << shop::Holder{.Name = "h", .Value = {.Fail = true}};
  EXPECT_TRUE(os.bad());
  EXPECT_EQ(os.str(), "before ");

  // A stream that asks for exceptions on badbit gets the one that was thrown.
  std::ostringstream throwing;
  throwing.exceptions(std::ios_base::badbit);
  EXPECT_THROW(throwing << shop::Holder{.Value = {.Fail = true}}, std::bad_alloc);
  EXPECT_TRUE(throwing.bad());
  EXPECT_EQ(throwing.str(), "");
}

}  // namespace
