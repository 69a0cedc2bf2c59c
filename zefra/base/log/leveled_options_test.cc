// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/log/leveled_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zefra::log {
namespace {

// Checks the leveled logger's options through a flag set, as a command line would reach them. A
// table drives single settings and compares either the resulting text or the exact error, while
// the other tests cover the parser's error wrapping and the split between current value and listed
// default. Each test registers the options on its own set, and the table does so for each row, so
// no setting carries over.
struct ValueCase {
  std::string option;
  std::string text;
  std::string error;  // empty: accepted
  std::string shown;  // the value's text after an accepted setting
};

TEST(LeveledLoggerOptions, AcceptAndReject) {
  // The expected text is the normalised form, not an echo of the input: "eRRoR" reads back as 2,
  // and ",recordio=2,,file=1," loses its empty items. The twenty-digit threshold exceeds the
  // 64-bit maximum of 9223372036854775807, so it has to report a range error instead of the
  // general hint about severity names.
  const ValueCase cases[] = {
      {"stderrthreshold", "INFO", "", "0"},
      {"stderrthreshold", "warning", "", "1"},
      {"stderrthreshold", "eRRoR", "", "2"},
      {"stderrthreshold", "Fatal", "", "3"},
      {"stderrthreshold", "7", "", "7"},
      {"stderrthreshold", "-1", "", "-1"},
      {"stderrthreshold", "DEBUG",
       "want INFO, WARNING, ERROR, FATAL (any letter case) or a decimal integer", ""},
      {"stderrthreshold", "",
       "want INFO, WARNING, ERROR, FATAL (any letter case) or a decimal integer", ""},
      {"stderrthreshold", "INFO ",
       "want INFO, WARNING, ERROR, FATAL (any letter case) or a decimal integer", ""},
      {"stderrthreshold", "99999999999999999999",
       R"(strconv.ParseInt: parsing "99999999999999999999": value out of range)", ""},
      {"v", "3", "", "3"},
      {"v", "-2", "", "-2"},
      {"v", "x", R"(strconv.ParseInt: parsing "x": invalid syntax)", ""},
      {"vmodule", "", "", ""},
      {"vmodule", "gfs*=3", "", "gfs*=3"},
      {"vmodule", ",recordio=2,,file=1,", "", "recordio=2,file=1"},
      {"vmodule", "a=0", "", "a=0"},
      {"vmodule", "a", R"(item "a" is not of the form pattern=N)", ""},
      {"vmodule", "=1", R"(item "=1" is not of the form pattern=N)", ""},
      {"vmodule", "a=", R"(item "a=" is not of the form pattern=N)", ""},
      {"vmodule", "a=1=2", R"(item "a=1=2" is not of the form pattern=N)", ""},
      {"vmodule", "ok=1,a=x",
       R"(item "a=x" needs a decimal level: strconv.ParseInt: parsing "x": invalid syntax)", ""},
      {"vmodule", "a=-1", R"(item "a=-1" has a negative level)", ""},
      {"log_backtrace_at", "gopher.go:42", "", "gopher.go:42"},
      {"log_backtrace_at", ".:1", "", ".:1"},
      {"log_backtrace_at", "", R"(want the form file:N with a "." in the file name)", ""},
      {"log_backtrace_at", "gopher:42", R"(want the form file:N with a "." in the file name)", ""},
      {"log_backtrace_at", "a.go:1:2", R"(want the form file:N with a "." in the file name)", ""},
      {"log_backtrace_at", "a.go", R"(want the form file:N with a "." in the file name)", ""},
      {"log_backtrace_at", "a.go:x",
       R"(want a decimal line number: strconv.ParseInt: parsing "x": invalid syntax)", ""},
      {"log_backtrace_at",
       "a.go:", R"(want a decimal line number: strconv.ParseInt: parsing "": invalid syntax)", ""},
      {"log_backtrace_at", "a.go:0", "line number must be greater than 0", ""},
      {"log_backtrace_at", "a.go:-5", "line number must be greater than 0", ""},
      {"log_dir", "", "", ""},
      {"log_dir", "/tmp/logs", "", "/tmp/logs"},
      {"logtostderr", "T", "", "true"},
      {"alsologtostderr", "nope", R"(strconv.ParseBool: parsing "nope": invalid syntax)", ""},
  };
  for (const auto& c : cases) {
    flag::Set set;
    register_leveled_logger_options(set);
    // Taken after registration, so for stderrthreshold this is the raised "2" and not the
    // registered "0". The lookup result is dereferenced unchecked, so each option named in the
    // table must be registered.
    const std::string before = set.lookup(c.option)->value->string();
    const VoidResult status = set.set(c.option, c.text);
    // Adds the option and text to failures reported from here to the end of the iteration, since
    // the assertions below are shared by all rows.
    SCOPED_TRACE(c.option + "=" + c.text);
    if (c.error.empty()) {
      // A failed ASSERT leaves the whole test function, so the remaining rows do not run. It also
      // keeps the value comparison from running after a refused setting.
      ASSERT_TRUE(status.ok()) << status.error().message;
      EXPECT_EQ(set.lookup(c.option)->value->string(), c.shown);
    } else {
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error().message, c.error);
      // Covers the rule that parsing finishes before anything is stored. A row such as "ok=1,a=x"
      // would show a difference here if the valid first item were kept.
      EXPECT_EQ(set.lookup(c.option)->value->string(), before) << "a rejected value must not stick";
    }
  }
}

TEST(LeveledLoggerOptions, ParseErrorNamesTheOption) {
  flag::Set set;
  register_leveled_logger_options(set);
  // The option and its value are separate arguments, and no program name precedes them.
  const std::vector<std::string> args = {"-log_backtrace_at", "main.go:0"};
  EXPECT_EQ(
      set.parse(args).error,
      R"(invalid value "main.go:0" for flag -log_backtrace_at: line number must be greater than 0)");
}

TEST(LeveledLoggerOptions, ThresholdRaisedButDefaultShownAsRegistered) {
  flag::Set set;
  register_leveled_logger_options(set);
  const flag::Option* threshold = set.lookup("stderrthreshold");
  // Stops the test on a missing option before the pointer is dereferenced.
  ASSERT_NE(threshold, nullptr);
  // The value in force and the recorded default are separate: raising the threshold through its
  // value object changes the first to 2 and leaves the second at 0.
  EXPECT_EQ(threshold->value->string(), "2");
  EXPECT_EQ(threshold->default_text, "0");
  EXPECT_EQ(set.listing("p"),
            "Usage of p:\n"
            "  -alsologtostderr=false: log to standard error as well as files\n"
            "  -log_backtrace_at=:0: when logging hits line file:N, emit a stack trace\n"
            "  -log_dir=\"\": If non-empty, write log files in this directory\n"
            "  -logtostderr=false: log to standard error instead of files\n"
            "  -stderrthreshold=0: logs at or above this threshold go to stderr\n"
            "  -v=0: log level for V logs\n"
            "  -vmodule=: comma-separated list of pattern=N settings for file-filtered logging\n");
}

}  // namespace
}  // namespace zefra::log
