/*
 * Checks what init_logs leaves in an option set: the default and parsing of the flush period, and
 * the forced logtostderr value. Two tests begin with the leveled logger's options registered,
 * because init_logs can only switch an option that already exists; the last one runs without them.
 */
#include "zefra/pkg/util/logs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zefra/base/log/leveled_options.h"

namespace zefra::util {
namespace {

using Args = std::vector<std::string>;

// The start-up order below the command: the leveled logger, then this package.
struct StartedSet {
  flag::Set set;
  StartedSet() {
    log::register_leveled_logger_options(set);
    flush = &init_logs(set);
  }
  time::Duration* flush = nullptr;
};

TEST(InitLogs, ForcesLogToStderrButTheCommandLineWins) {
  StartedSet s;
  EXPECT_EQ(s.set.lookup("logtostderr")->value->string(), "true");
  ASSERT_EQ(s.set.parse(Args{"-logtostderr=false", "a"}).kind, flag::ParseResult::Kind::kOk);
  EXPECT_EQ(s.set.lookup("logtostderr")->value->string(), "false");
}

TEST(InitLogs, FlushFrequencyOption) {
  StartedSet s;
  EXPECT_EQ(*s.flush, 5 * time::kSecond);
  ASSERT_EQ(s.set.parse(Args{"-log_flush_frequency", "1h30m"}).kind, flag::ParseResult::Kind::kOk);
  // The reference returned by init_logs is the option's own storage, so parsing 1h30m shows up
  // here as 90 minutes.
  EXPECT_EQ(*s.flush, 90 * time::kMinute);
  EXPECT_EQ(s.set.parse(Args{"-log_flush_frequency=soon"}).error,
            R"(invalid value "soon" for flag -log_flush_frequency: time: invalid duration "soon")");
  // A refused value leaves the last good one in place.
  EXPECT_EQ(*s.flush, 90 * time::kMinute);
}

TEST(InitLogs, WithoutTheLeveledLoggerTheForcedSettingIsIgnored) {
  flag::Set set;
  EXPECT_EQ(init_logs(set), 5 * time::kSecond);
  EXPECT_EQ(set.lookup("logtostderr"), nullptr);
}

}  // namespace
}  // namespace zefra::util
