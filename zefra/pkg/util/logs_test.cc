#include "zefra/pkg/util/logs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zefra/base/log/leveled_options.h"

namespace zefra::util {
namespace {

using Args = std::vector<std::string>;

// The process start-up order: leveled logger, this package, then the command's own options.
struct StartedSet {
  flag::Set set;
  StartedSet() {
    log::register_leveled_logger_options(set);
    flush = &init_logs(set);
    set.add_bool("json", false, "generate json manifest");
    set.add_bool("yaml", false, "generate yaml manifest");
    set.add_string("id", "", "set pod name");
  }
  time::Duration* flush = nullptr;
};

TEST(InitLogs, FullListingOfAllElevenOptions) {
  StartedSet s;
  EXPECT_EQ(s.set.listing("./zefra"),
            "Usage of ./zefra:\n"
            "  -alsologtostderr=false: log to standard error as well as files\n"
            "  -id=\"\": set pod name\n"
            "  -json=false: generate json manifest\n"
            "  -log_backtrace_at=:0: when logging hits line file:N, emit a stack trace\n"
            "  -log_dir=\"\": If non-empty, write log files in this directory\n"
            "  -log_flush_frequency=5s: Maximum number of seconds between log flushes\n"
            "  -logtostderr=false: log to standard error instead of files\n"
            "  -stderrthreshold=0: logs at or above this threshold go to stderr\n"
            "  -v=0: log level for V logs\n"
            "  -vmodule=: comma-separated list of pattern=N settings for file-filtered logging\n"
            "  -yaml=false: generate yaml manifest\n");
}

TEST(InitLogs, ForcesLogToStderrButTheCommandLineWins) {
  StartedSet s;
  EXPECT_EQ(s.set.lookup("logtostderr")->value->string(), "true");
  ASSERT_EQ(s.set.parse(Args{"-logtostderr=false", "-json", "a"}).kind,
            flag::ParseResult::Kind::kOk);
  EXPECT_EQ(s.set.lookup("logtostderr")->value->string(), "false");
}

TEST(InitLogs, FlushFrequencyOption) {
  StartedSet s;
  EXPECT_EQ(*s.flush, 5 * time::kSecond);
  ASSERT_EQ(s.set.parse(Args{"-log_flush_frequency", "1h30m"}).kind, flag::ParseResult::Kind::kOk);
  EXPECT_EQ(*s.flush, 90 * time::kMinute);
  EXPECT_EQ(s.set.parse(Args{"-log_flush_frequency=soon"}).error,
            R"(invalid value "soon" for flag -log_flush_frequency: time: invalid duration "soon")");
  EXPECT_EQ(*s.flush, 90 * time::kMinute);
}

TEST(InitLogs, WithoutTheLeveledLoggerTheForcedSettingIsIgnored) {
  flag::Set set;
  EXPECT_EQ(init_logs(set), 5 * time::kSecond);
  EXPECT_EQ(set.lookup("logtostderr"), nullptr);
}

TEST(InitLogs, ParsingWithEveryOption) {
  StartedSet s;
  const Args args = {"-alsologtostderr",
                     "-v=2",
                     "--stderrthreshold",
                     "warning",
                     "-vmodule=a=1,b=2",
                     "-log_backtrace_at=x.go:3",
                     "-log_dir",
                     "/tmp",
                     "-yaml",
                     "-id=pod",
                     "user/web",
                     "-json"};
  const flag::ParseResult r = s.set.parse(args);
  ASSERT_EQ(r.kind, flag::ParseResult::Kind::kOk) << r.error;
  EXPECT_EQ(r.args, (Args{"user/web", "-json"}));
  EXPECT_EQ(s.set.lookup("stderrthreshold")->value->string(), "1");
  EXPECT_EQ(s.set.lookup("vmodule")->value->string(), "a=1,b=2");
  EXPECT_EQ(s.set.lookup("json")->value->string(), "false");
  EXPECT_EQ(s.set.lookup("yaml")->value->string(), "true");
}

}  // namespace
}  // namespace zefra::util
