// SPDX-License-Identifier: Apache-2.0
// What an option holds: a value that can be set from command-line text and written back as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "zefra/base/error/error.h"
#include "zefra/base/time/duration.h"

namespace zefra::flag {

class Value {
 public:
  virtual ~Value() = default;
  // Replaces the value from its text form; on failure the value is left as it was and the error
  // text follows "invalid value ... for flag -name: " in the parse error.
  virtual VoidResult set(std::string_view text) = 0;
  // The value in its own text form (also the default shown in the listing).
  virtual std::string string() const = 0;
  // Boolean options take a value only from "-name=value"; "-name" alone means true.
  virtual bool is_bool() const { return false; }
};

class BoolValue final : public Value {
 public:
  explicit BoolValue(bool initial) : value_(initial) {}
  VoidResult set(std::string_view text) override;
  std::string string() const override { return value_ ? "true" : "false"; }
  bool is_bool() const override { return true; }
  bool& get() { return value_; }

 private:
  bool value_;
};

class StringValue final : public Value {
 public:
  explicit StringValue(std::string initial) : value_(std::move(initial)) {}
  VoidResult set(std::string_view text) override;
  std::string string() const override { return value_; }
  std::string& get() { return value_; }

 private:
  std::string value_;
};

// A base-10 integer, optionally signed.
class IntValue final : public Value {
 public:
  explicit IntValue(std::int64_t initial) : value_(initial) {}
  VoidResult set(std::string_view text) override;
  std::string string() const override { return std::to_string(value_); }
  std::int64_t& get() { return value_; }

 private:
  std::int64_t value_;
};

class DurationValue final : public Value {
 public:
  explicit DurationValue(time::Duration initial) : value_(initial) {}
  VoidResult set(std::string_view text) override;
  std::string string() const override { return time::format_duration(value_); }
  time::Duration& get() { return value_; }

 private:
  time::Duration value_;
};

}  // namespace zefra::flag
