// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/error/error.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "zefra/base/error/internal/out_of_memory.h"
#include "zefra/base/error/testing.h"
#include "zefra/base/memory/testing.h"

namespace zefra {
namespace {

Result<int> parse_digit(const std::string& text) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '9') return make_error("not a digit: " + text);
  return text[0] - '0';
}

TEST(Result, ValueOfAFailedResultStopsWithTheErrorsMessage) {
  const Result<int> failed = make_error("Unregistered type: v1beta1.Pod");
  EXPECT_DEATH((void)failed.value(),
               "value\\(\\) of a failed Result: Unregistered type: v1beta1\\.Pod");
  EXPECT_DEATH((void)*failed, "failed Result: Unregistered type");
  Result<std::string> text = make_error("no such image");
  EXPECT_DEATH((void)text->size(), "failed Result: no such image");
  EXPECT_DEATH((void)std::move(text).value(), "failed Result: no such image");
  // The message whole and as one line, whatever bytes it holds: a NUL ends nothing, and control
  // bytes are shown escaped as a fatal log line shows them, never obeyed by the terminal.
  const Result<int> hostile = make_error(std::string("a\0b\x1b[31mc\rd\ne\xff\xc2\x9b\n", 16));
  EXPECT_DEATH((void)hostile.value(),
               "failed Result: a\\\\x00b\\\\x1b\\[31mc\\\\rd\\\\ne\\\\xff\\\\u009b\n$");
  const Result<int> fine = 3;
  EXPECT_DEATH((void)fine.error(), "error\\(\\) of a successful Result");
}

// With no room left to write the message out, the program still stops with the misuse named,
// rather than throwing where a caller might take the exception for running out of memory.
TEST(Result, ValueOfAFailedResultStopsWhenThereIsNoRoomForTheMessage) {
  if (!memory::kAddressSpaceLimitsApply) {
    GTEST_SKIP() << "AddressSanitizer needs unlimited address space";
  }
  auto misuse = [] {
    const Result<int> failed = make_error(std::string(std::size_t{64} << 20, 'x'));
    if (!memory::limit_address_space_beyond_use(std::size_t{16} << 20)) std::_Exit(2);
    try {
      (void)failed.value();
    } catch (...) {
      std::fputs("an exception left value()\n", stderr);
      std::_Exit(3);
    }
  };
  EXPECT_DEATH(misuse(),
               "^value\\(\\) of a failed Result: \\(no memory left to show the message\\)\n$");
}

TEST(Result, ValueOr) {
  struct Case {
    std::string text;
    int want;
  };
  for (const Case& c : std::vector<Case>{{"7", 7}, {"x", -1}, {"", -1}}) {
    EXPECT_EQ(parse_digit(c.text).value_or(-1), c.want) << c.text;
  }
  // A moved-from result gives up its value; a fallback of another type is converted.
  Result<std::unique_ptr<int>> owned = std::make_unique<int>(5);
  EXPECT_EQ(*std::move(owned).value_or(nullptr), 5);
  Result<std::string> missing = make_error("gone");
  EXPECT_EQ(missing.value_or("default"), "default");
}

TEST(Result, AndThenAndTransform) {
  // Each step sees the value of the one before; the first error is the one that comes out.
  auto twice = [](int v) -> Result<int> {
    if (v > 4) return make_error("too large: " + std::to_string(v));
    return v * 2;
  };
  struct Case {
    std::string text;
    std::string want;  // the value as text, or the error's message
  };
  for (const Case& c :
       std::vector<Case>{{"2", "4"}, {"5", "too large: 5"}, {"z", "not a digit: z"}}) {
    Result<std::string> got =
        parse_digit(c.text).and_then(twice).transform([](int v) { return std::to_string(v); });
    EXPECT_EQ(got.ok() ? *got : got.error().message, c.want) << c.text;
  }

  // transform to void keeps only success or the error; and_then on Result<void> continues.
  int seen = 0;
  VoidResult stored = parse_digit("8").transform([&](int v) { seen = v; });
  EXPECT_TRUE(stored.ok());
  EXPECT_EQ(seen, 8);
  VoidResult refused = parse_digit("q").transform([&](int v) { seen = v; });
  EXPECT_EQ(refused.error().message, "not a digit: q");
  EXPECT_EQ(seen, 8);
  EXPECT_EQ(VoidResult().and_then([] { return parse_digit("1"); }).value_or(0), 1);
  EXPECT_EQ(refused.and_then([] { return parse_digit("1"); }).error().message, "not a digit: q");
  EXPECT_EQ(refused.transform([] { return 1; }).error().message, "not a digit: q");

  // On a Result<void>, the function runs only after a success, whatever it returns.
  struct VoidCase {
    std::string name;
    VoidResult start;
    bool want_run;
  };
  for (const VoidCase& c : std::vector<VoidCase>{{"success", VoidResult(), true},
                                                 {"failure", make_error("refused"), false}}) {
    int runs = 0;
    const VoidResult to_void = c.start.transform([&] { ++runs; });
    const Result<int> to_value = c.start.transform([&] { return ++runs; });
    EXPECT_EQ(runs, c.want_run ? 2 : 0) << c.name;
    EXPECT_EQ(to_void.ok() ? "ok" : to_void.error().message, c.want_run ? "ok" : "refused")
        << c.name;
    EXPECT_EQ(to_value.ok() ? "ok" : to_value.error().message, c.want_run ? "ok" : "refused")
        << c.name;
  }

  // An rvalue result hands its value on without a copy.
  Result<std::unique_ptr<int>> owned = std::make_unique<int>(9);
  Result<int> read = std::move(owned).transform([](std::unique_ptr<int> p) { return *p; });
  EXPECT_EQ(read.value_or(0), 9);
}

// Memory running out inside a step, as an allocation that fails or a container asked for more
// than it can ever hold, is the step's error "out of memory"; what the step gives otherwise
// passes unchanged.
TEST(OutOfMemory, IsAnErrorOfTheStep) {
  struct Case {
    std::string name;
    std::function<Result<int>()> step;
    std::string want;  // the value as text, or the error's message
  };
  const Case cases[] = {
      {"a value", [] { return Result<int>(4); }, "4"},
      {"an error", [] { return Result<int>(make_error("refused")); }, "refused"},
      {"an allocation that fails", []() -> Result<int> { throw std::bad_alloc(); },
       "out of memory"},
      {"a container asked for too much",
       []() -> Result<int> {
         std::string text;
         text.reserve(text.max_size() + 1);
         return static_cast<int>(text.size());
       },
       "out of memory"},
  };
  for (const Case& c : cases) {
    const Result<int> got = out_of_memory_as_error(c.step);
    EXPECT_EQ(got.ok() ? std::to_string(*got) : got.error().message, c.want) << c.name;
  }
  int runs = 0;
  const VoidResult done = out_of_memory_as_error([&] {
    ++runs;
    return VoidResult();
  });
  EXPECT_TRUE(done.ok());
  EXPECT_EQ(runs, 1);
}

TEST(Error, StreamsAsItsMessage) {
  std::ostringstream out;
  out << Error{"connection refused", 111} << ';';
  EXPECT_EQ(out.str(), "connection refused;");
}

}  // namespace
}  // namespace zefra
