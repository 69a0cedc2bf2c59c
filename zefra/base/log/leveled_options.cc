// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/log/leveled_options.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zefra/base/strconv/internal/strconv.h"

namespace zefra::log {
namespace {

// Registers the command-line options of a leveled logger, with three flag::Value types for those
// that need their own syntax. Each set() parses and checks the whole text before it assigns, so a
// rejected text leaves the earlier setting in place. register_leveled_logger_options hands these
// values to the flag::Set along with the plain string, bool and int options. A name's index in
// this array is its numeric severity, so the order matters.
constexpr std::array<std::string_view, 4> kSeverityNames = {"INFO", "WARNING", "ERROR", "FATAL"};
// Must stay the index of ERROR in kSeverityNames.
constexpr std::int64_t kErrorSeverity = 2;

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter because toupper is undefined for negative values other than EOF, which a
    // plain char may hold.
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// An optional sign followed by at least one digit and nothing else.
bool looks_decimal(std::string_view text) {
  // At most one sign is removed, so a lone + is left empty and is refused by the next test.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Keeps empty parts: n separators give n + 1 parts, and an empty text gives one empty part. The
// parts are views into text and are valid only as long as it is.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// A severity name in any letter case, or a decimal integer.
class SeverityValue final : public flag::Value {
 public:
  // Names are tried first, then numbers. warning stores 1, and a number is stored without a range
  // check, so 7 is accepted although no name has that index.
  VoidResult set(std::string_view text) override {
    for (std::size_t i = 0; i < kSeverityNames.size(); ++i) {
      if (equal_ignoring_ascii_case(text, kSeverityNames[i])) {
        value_ = static_cast<std::int64_t>(i);
        return {};
      }
    }
    auto number = strconv::parse_int(text);
    if (!number) {
      // A number too large to hold is better explained by the parser itself.
      if (looks_decimal(text)) return std::move(number).error();
      return make_error("want INFO, WARNING, ERROR, FATAL (any letter case) or a decimal integer");
    }
    value_ = *number;
    return {};
  }
  // Gives the number even when a name was set: ERROR reads back as 2.
  std::string string() const override { return std::to_string(value_); }

 private:
  std::int64_t value_ = 0;
};

// Comma-separated pattern=N items; empty items are skipped.
class ModuleSpecValue final : public flag::Value {
 public:
  // Replaces the whole list instead of adding to it, so an empty text clears it. Items collect in
  // a local vector and move into place only after the last one has passed.
  VoidResult set(std::string_view text) override {
    std::vector<std::pair<std::string, std::int64_t>> items;
    for (const std::string_view item : split(text, ',')) {
      if (item.empty()) continue;
      const auto parts = split(item, '=');
      // Exactly one equals sign is allowed: a=b=1 splits into three parts and is refused, as are
      // =1 and a=.
      if (parts.size() != 2 || parts[0].empty() || parts[1].empty()) {
        return make_error("item " + strconv::quote(item) + " is not of the form pattern=N");
      }
      auto level = strconv::parse_int(parts[1]);
      if (!level) {
        return make_error("item " + strconv::quote(item) +
                          " needs a decimal level: " + level.error().message);
      }
      // Zero is a valid level; only those below it are refused.
      if (*level < 0) {
        return make_error("item " + strconv::quote(item) + " has a negative level");
      }
      items.emplace_back(std::string(parts[0]), *level);
    }
    items_ = std::move(items);
    return {};
  }
  // Items come back in the order given, with repeated patterns kept and skipped empty items gone.
  std::string string() const override {
    std::string out;
    for (const auto& [pattern, level] : items_) {
      if (!out.empty()) out += ',';
      out += pattern + "=" + std::to_string(level);
    }
    return out;
  }

 private:
  std::vector<std::pair<std::string, std::int64_t>> items_;
};

// file:N, the file containing "." and N > 0.
class TraceLocationValue final : public flag::Value {
 public:
  // server.cc:120 stores the file and 120. Exactly one colon is allowed, so a path that contains
  // one is refused.
  VoidResult set(std::string_view text) override {
    const auto parts = split(text, ':');
    if (parts.size() != 2 || parts[0].find('.') == std::string_view::npos) {
      return make_error("want the form file:N with a \".\" in the file name");
    }
    auto line = strconv::parse_int(parts[1]);
    if (!line) return make_error("want a decimal line number: " + line.error().message);
    if (*line <= 0) return make_error("line number must be greater than 0");
    file_ = std::string(parts[0]);
    line_ = *line;
    return {};
  }
  // Before the first successful set() this gives :0, a text that set() itself would refuse.
  std::string string() const override { return file_ + ":" + std::to_string(line_); }

 private:
  std::string file_;
  std::int64_t line_ = 0;
};

}  // namespace

void register_leveled_logger_options(flag::Set& set) {
  set.add_string("log_dir", "", "If non-empty, write log files in this directory");
  set.add_bool("logtostderr", false, "log to standard error instead of files");
  set.add_bool("alsologtostderr", false, "log to standard error as well as files");
  set.add_int("v", 0, "log level for V logs");
  // A new SeverityValue holds 0, which is INFO. The reference is kept so that the last statement
  // can raise the threshold to 2, which is ERROR.
  flag::Value& threshold = set.add("stderrthreshold", std::make_unique<SeverityValue>(),
                                   "logs at or above this threshold go to stderr");
  set.add("vmodule", std::make_unique<ModuleSpecValue>(),
          "comma-separated list of pattern=N settings for file-filtered logging");
  set.add("log_backtrace_at", std::make_unique<TraceLocationValue>(),
          "when logging hits line file:N, emit a stack trace");
  // Raised after registration so that the listing still shows the registered default.
  static_cast<void>(threshold.set(std::to_string(kErrorSeverity)));
}

}  // namespace zefra::log
