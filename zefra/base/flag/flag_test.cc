// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/flag/flag.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zefra::flag {
namespace {

using Kind = ParseResult::Kind;
using Args = std::vector<std::string>;

// A small set shaped like the command's: two booleans, a text, an integer and a duration.
struct TestSet {
  // Must stay the first member: members are initialised in declaration order, and each reference
  // below binds to storage that an add call on this set returns.
  Set set;
  bool& json = set.add_bool("json", false, "generate json manifest");
  bool& yaml = set.add_bool("yaml", false, "generate yaml manifest");
  std::string& id = set.add_string("id", "", "set pod name");
  std::int64_t& v = set.add_int("v", 0, "log level for V logs");
  time::Duration& every = set.add_duration("every", 5 * time::kSecond, "flush period");
};

TEST(Parse, OptionsAndReferences) {
  struct Case {
    Args args;
    Args rest;
    // These defaults match the initial values in TestSet, so a row names only what its arguments
    // change, and the comparisons also show that the other options were left alone.
    bool json = false;
    bool yaml = false;
    std::string id = {};
    std::int64_t v = 0;
  };
  const Case cases[] = {
      {.args = {}, .rest = {}},
      {.args = {"-json", "user/web"}, .rest = {"user/web"}, .json = true},
      {.args = {"--json", "user/web"}, .rest = {"user/web"}, .json = true},
      {.args = {"-json=false", "-yaml", "a"}, .rest = {"a"}, .yaml = true},
      {.args = {"-json=t", "--yaml=1"}, .rest = {}, .json = true, .yaml = true},
      // A boolean never takes the next argument: "false" is the first reference.
      {.args = {"-json", "false"}, .rest = {"false"}, .json = true},
      // The first non-option ends the options; later "options" are references.
      {.args = {"user/web", "-json"}, .rest = {"user/web", "-json"}},
      {.args = {"-json", "--", "-odd/name"}, .rest = {"-odd/name"}, .json = true},
      {.args = {"--", "--"}, .rest = {"--"}},
      {.args = {"-json", "-", "-yaml"}, .rest = {"-", "-yaml"}, .json = true},
      {.args = {"-json", "", "-yaml"}, .rest = {"", "-yaml"}, .json = true},
      // Non-boolean options take the next argument whatever it looks like.
      {.args = {"-id", "-json", "a"}, .rest = {"a"}, .id = "-json"},
      {.args = {"-id", "--", "a"}, .rest = {"a"}, .id = "--"},
      {.args = {"-id=", "a"}, .rest = {"a"}},
      {.args = {"-id=a=b"}, .rest = {}, .id = "a=b"},
      {.args = {"--id", "pod"}, .rest = {}, .id = "pod"},
      {.args = {"-v", "-3"}, .rest = {}, .v = -3},
      // The last occurrence wins.
      {.args = {"-id=one", "-id", "two", "-v=1", "-v=+2", "-json", "-json=false"},
       .rest = {},
       .id = "two",
       .v = 2},
  };
  for (const auto& c : cases) {
    TestSet t;
    const ParseResult r = t.set.parse(c.args);
    // Adds the row's arguments to any failure reported below, which tells the rows apart.
    SCOPED_TRACE(testing::PrintToString(c.args));
    ASSERT_EQ(r.kind, Kind::kOk) << r.error;
    EXPECT_EQ(r.args, c.rest);
    EXPECT_EQ(t.json, c.json);
    EXPECT_EQ(t.yaml, c.yaml);
    EXPECT_EQ(t.id, c.id);
    EXPECT_EQ(t.v, c.v);
  }
}

// The rows reach each failure return in parse: bad syntax, unknown name, missing argument, and a
// rejected value for boolean and other options. The whole text is compared, down to the two spaces
// before the name in the boolean message.
TEST(Parse, Failures) {
  struct Case {
    Args args;
    std::string error;
  };
  const Case cases[] = {
      {{"---x"}, "bad flag syntax: ---x"},
      {{"-=x"}, "bad flag syntax: -=x"},
      {{"--=x"}, "bad flag syntax: --=x"},
      {{"-json", "---"}, "bad flag syntax: ---"},
      {{"-nope"}, "flag provided but not defined: -nope"},
      {{"--nope=1"}, "flag provided but not defined: -nope"},
      {{"-JSON"}, "flag provided but not defined: -JSON"},
      {{"-id"}, "flag needs an argument: -id"},
      {{"-json", "-v"}, "flag needs an argument: -v"},
      {{"-v=x"}, R"(invalid value "x" for flag -v: strconv.ParseInt: parsing "x": invalid syntax)"},
      {{"-v", ""}, R"(invalid value "" for flag -v: strconv.ParseInt: parsing "": invalid syntax)"},
      {{"-json=yes"},
       R"(invalid boolean value "yes" for  -json: strconv.ParseBool: parsing "yes": invalid syntax)"},
      {{"-json="},
       R"(invalid boolean value "" for  -json: strconv.ParseBool: parsing "": invalid syntax)"},
      {{"-every=5"}, R"(invalid value "5" for flag -every: time: missing unit in duration "5")"},
      // Values are quoted, so control bytes never reach the terminal raw.
      {{"-v=\x1b[2J"},
       "invalid value \"\\x1b[2J\" for flag -v: strconv.ParseInt: parsing "
       "\"\\x1b[2J\": invalid syntax"},
  };
  for (const auto& c : cases) {
    TestSet t;
    const ParseResult r = t.set.parse(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    ASSERT_EQ(r.kind, Kind::kError);
    EXPECT_EQ(r.error, c.error);
    // Holds even when an option parsed before the failure, as in "-json ---": an error result
    // carries no references.
    EXPECT_TRUE(r.args.empty());
  }
}

// Parsing returns at the help request. In "-json -h -nope" the unknown -nope is never looked at,
// so it causes no error. "-h=1" counts too, because the name is cut at the equals sign before it
// is compared.
TEST(Parse, HelpRequests) {
  for (const Args& args : {Args{"-h"}, Args{"-help"}, Args{"--h"}, Args{"--help"},
                           Args{"-json", "-h", "-nope"}, Args{"-h=1"}}) {
    TestSet t;
    const ParseResult r = t.set.parse(args);
    EXPECT_EQ(r.kind, Kind::kHelp) << testing::PrintToString(args);
    EXPECT_EQ(t.set.report(r, "prog"), t.set.listing("prog"));
  }
  // Only the exact names ask for help.
  TestSet t;
  EXPECT_EQ(t.set.parse(Args{"-hh"}).error, "flag provided but not defined: -hh");
}

// Repeated parses work on the same values and reset nothing. The two failing ones are turned down
// inside the value's own set, so 7 and one minute from the first parse must survive.
TEST(Parse, FailedValueKeepsTheOldOne) {
  TestSet t;
  ASSERT_EQ(t.set.parse(Args{"-v=7", "-every=1m"}).kind, Kind::kOk);
  EXPECT_EQ(t.set.parse(Args{"-v=x"}).kind, Kind::kError);
  EXPECT_EQ(t.set.parse(Args{"-every=x"}).kind, Kind::kError);
  EXPECT_EQ(t.v, 7);
  EXPECT_EQ(t.every, time::kMinute);
}

// The order comes from the map and not from registration: "quoted" is added last yet is listed
// fourth, between "json" and "v".
TEST(Listing, SortedWithShownDefaults) {
  TestSet t;
  // Later changes do not move the shown default.
  ASSERT_TRUE(t.set.set("id", "changed").ok());
  ASSERT_TRUE(t.set.set("json", "true").ok());
  // Holds quotes and a line feed on purpose: the quoted form escapes both, so the option still
  // fills a single line of the listing.
  t.set.add_string("quoted", "a \"b\"\n", "text default in quoted form");
  EXPECT_EQ(t.set.listing("./zefra"),
            "Usage of ./zefra:\n"
            "  -every=5s: flush period\n"
            "  -id=\"\": set pod name\n"
            "  -json=false: generate json manifest\n"
            "  -quoted=\"a \\\"b\\\"\\n\": text default in quoted form\n"
            "  -v=0: log level for V logs\n"
            "  -yaml=false: generate yaml manifest\n");
  // An empty set still prints the heading, with the program name as given, slash and space
  // included.
  EXPECT_EQ(Set().listing("/usr/bin/x y"), "Usage of /usr/bin/x y:\n");
}

TEST(Report, ErrorThenListing) {
  TestSet t;
  const ParseResult r = t.set.parse(Args{"-id"});
  EXPECT_EQ(t.set.report(r, "z"), "flag needs an argument: -id\n" + t.set.listing("z"));
  // Success gives an empty report even when references are left over.
  EXPECT_EQ(t.set.report(t.set.parse(Args{"a"}), "z"), "");
}

TEST(Set, ProgrammaticSetting) {
  TestSet t;
  EXPECT_TRUE(t.set.set("json", "true").ok());
  // The member refers to the value's own storage, so setting by name shows here without another
  // lookup.
  EXPECT_TRUE(t.json);
  EXPECT_EQ(t.set.set("nope", "1").error().message, "no such flag -nope");
  // Without the "invalid boolean value" prefix, which parse adds and set does not.
  EXPECT_EQ(t.set.set("json", "yes").error().message,
            R"(strconv.ParseBool: parsing "yes": invalid syntax)");
  // Still "true" from the first call: the rejected "yes" changed nothing. The default text beside
  // it stays as registered.
  EXPECT_EQ(t.set.lookup("json")->value->string(), "true");
  EXPECT_EQ(t.set.lookup("json")->default_text, "false");
  EXPECT_EQ(t.set.lookup("nope"), nullptr);
}

// A custom value: only even numbers.
class EvenValue final : public Value {
 public:
  // Checks before it stores, so a refused text leaves the old one in place. The last digit
  // decides: "4" leaves remainder 0 and is kept, "3" leaves 1 and is refused.
  VoidResult set(std::string_view text) override {
    if (text.empty() || (text.back() - '0') % 2 != 0) return make_error("not even");
    text_ = std::string(text);
    return {};
  }
  std::string string() const override { return text_; }

 private:
  std::string text_ = "0";
};

TEST(Set, CustomValue) {
  Set set;
  // The set owns the value from here on, and the returned reference points into it. EvenValue does
  // not override is_bool; parse must see it as not boolean, or "4" below would be left as a
  // reference.
  Value& even = set.add("even", std::make_unique<EvenValue>(), "an even number");
  EXPECT_EQ(set.parse(Args{"-even", "4"}).kind, Kind::kOk);
  EXPECT_EQ(even.string(), "4");
  EXPECT_EQ(set.parse(Args{"-even=3"}).error, R"(invalid value "3" for flag -even: not even)");
  // Shows 0 although the value is now 4, because insert read the text at registration.
  EXPECT_EQ(set.listing("p"), "Usage of p:\n  -even=0: an even number\n");
}

// The statement runs in a child process, so the abort does not end the test run, and the pattern
// is matched against the child's standard error. The two options differ in type to show that the
// name alone makes the collision.
TEST(Set, RedefinitionIsAProgramFault) {
  EXPECT_DEATH(
      {
        Set set;
        set.add_bool("json", false, "a");
        set.add_string("json", "", "b");
      },
      "flag redefined: json");
}

// Both calls must give the same object; otherwise an option registered through one call would be
// unknown to a parse made through another.
TEST(CommandLine, OneProcessWideSet) { EXPECT_EQ(&command_line(), &command_line()); }

}  // namespace
}  // namespace zefra::flag
