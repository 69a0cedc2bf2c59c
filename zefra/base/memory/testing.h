// SPDX-License-Identifier: Apache-2.0
// For tests of the memory a step takes: what the process holds, read from /proc/self/status;
// whether AddressSanitizer changes what such tests see; and a step run in a child process under
// an address-space limit, counted from what the process holds once the step's data is made, so
// that it falls in the same place on every run.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

namespace zefra::memory {

// Whether this is a build with AddressSanitizer, whose red zones make frames larger and which
// keeps freed memory aside, so that measurements of the memory a step takes mean nothing there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// Whether this is a build with ThreadSanitizer, whose shadow memory takes address space too.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
#else
inline constexpr bool kThreadSanitizer = false;
#endif

// Whether an address-space limit means here what it means in a release: the sanitizers reserve
// far more address space than any such limit, so tests that set one skip under them.
inline constexpr bool kAddressSpaceLimitsApply = !kAddressSanitizer && !kThreadSanitizer;

// The bytes of the line `field` ("VmRSS", "VmHWM", ...) of /proc/self/status, which counts them
// in kilobytes; 0 where there is no such line.
inline std::size_t status_bytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
      return std::stoul(line.substr(field.size() + 1)) * 1024;
    }
  }
  return 0;
}

// The bytes of address space the process holds now (VmSize); 0 where that cannot be read.
inline std::size_t address_space_in_use() { return status_bytes("VmSize"); }

// Limits the process's address space to `limit` bytes; false where that cannot be done.
inline bool limit_address_space(std::size_t limit) {
  const rlimit address_space{limit, limit};
  return setrlimit(RLIMIT_AS, &address_space) == 0;
}

// Limits the process's address space to what it holds now and `room` bytes more; false where
// that cannot be done.
inline bool limit_address_space_beyond_use(std::size_t room) {
  return limit_address_space(address_space_in_use() + room);
}

// Runs `step` in a child process, which prints "got [TEXT]" with the text the step gave and exits
// 0, and expects TEXT to match the regular expression `want`. A step that wants a limit sets it
// itself, once its data is made, so that a limit counted from use leaves the same room each run.
inline void expect_in_child(const std::function<std::string()>& step, const std::string& want) {
  const auto run = [&step] {
    const std::string got = step();
    std::fprintf(stderr, "got [%s]\n", got.c_str());
    std::fflush(stderr);
    std::_Exit(0);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "got \\[" + want + "\\]");
}

}  // namespace zefra::memory
