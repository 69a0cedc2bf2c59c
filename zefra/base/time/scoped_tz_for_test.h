// SPDX-License-Identifier: Apache-2.0
// Test helper: points the process's local zone at a POSIX TZ rule (no zone files needed) for one
// scope and puts the previous setting back afterwards, even when an assertion ends the test early.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace zefra::time {

class ScopedTz {
 public:
  explicit ScopedTz(const char* rule) {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    set(rule);
  }
  ~ScopedTz() { set(saved_ ? saved_->c_str() : nullptr); }
  ScopedTz(const ScopedTz&) = delete;
  ScopedTz& operator=(const ScopedTz&) = delete;

  static void set(const char* rule) {
    if (rule != nullptr) {
      setenv("TZ", rule, 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

}  // namespace zefra::time
