// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/time/duration.h"

#include <cstddef>

#include "zefra/base/time/internal/quote.h"

namespace zefra::time {
namespace {

constexpr std::uint64_t kMagnitudeLimit = std::uint64_t{1} << 63;  // |min int64|

Error invalid(std::string_view text) { return make_error("time: invalid duration " + quote(text)); }

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// Nanoseconds per unit, or 0 when the unit is not known.
std::uint64_t unit_size(std::string_view unit) {
  if (unit == "ns") return kNanosecond;
  if (unit == "us" || unit == "\u00b5s" || unit == "\u03bcs") return kMicrosecond;
  if (unit == "ms") return kMillisecond;
  if (unit == "s") return kSecond;
  if (unit == "m") return kMinute;
  if (unit == "h") return kHour;
  return 0;
}

// Consumes [0-9]* from the front of `rest`; false on overflow beyond 2^63.
bool leading_int(std::string_view& rest, std::uint64_t& value) {
  value = 0;
  std::size_t i = 0;
  for (; i < rest.size() && is_digit(rest[i]); ++i) {
    if (value > kMagnitudeLimit / 10) return false;
    value = value * 10 + static_cast<std::uint64_t>(rest[i] - '0');
    if (value > kMagnitudeLimit) return false;
  }
  rest.remove_prefix(i);
  return true;
}

// Consumes [0-9]* after a decimal point. Digits beyond what fits only lose precision, they
// never make the text invalid.
void leading_fraction(std::string_view& rest, std::uint64_t& value, double& scale) {
  value = 0;
  scale = 1;
  bool saturated = false;
  std::size_t i = 0;
  for (; i < rest.size() && is_digit(rest[i]); ++i) {
    if (saturated) continue;
    if (value > (kMagnitudeLimit - 1) / 10) {
      saturated = true;
      continue;
    }
    const std::uint64_t next = value * 10 + static_cast<std::uint64_t>(rest[i] - '0');
    if (next > kMagnitudeLimit) {
      saturated = true;
      continue;
    }
    value = next;
    scale *= 10;
  }
  rest.remove_prefix(i);
}

// Writes the fraction v / 10^precision (".25", trailing zeros dropped, nothing when zero) to
// the tail of buf ending before `end`; returns the new start and leaves the integer part in v.
std::size_t put_fraction(char* buf, std::size_t end, std::uint64_t& v, int precision) {
  bool printing = false;
  for (int i = 0; i < precision; ++i) {
    const auto digit = static_cast<char>(v % 10);
    printing = printing || digit != 0;
    if (printing) buf[--end] = static_cast<char>('0' + digit);
    v /= 10;
  }
  if (printing) buf[--end] = '.';
  return end;
}

std::size_t put_int(char* buf, std::size_t end, std::uint64_t v) {
  if (v == 0) {
    buf[--end] = '0';
    return end;
  }
  while (v > 0) {
    buf[--end] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return end;
}

}  // namespace

Result<Duration> parse_duration(std::string_view text) {
  std::string_view rest = text;
  bool negative = false;
  if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  if (rest == "0") return Duration{0};
  if (rest.empty()) return invalid(text);

  std::uint64_t total = 0;
  while (!rest.empty()) {
    if (rest[0] != '.' && !is_digit(rest[0])) return invalid(text);

    std::uint64_t whole = 0;
    const std::size_t before = rest.size();
    if (!leading_int(rest, whole)) return invalid(text);
    const bool has_whole = rest.size() != before;

    std::uint64_t fraction = 0;
    double scale = 1;
    bool has_fraction = false;
    if (!rest.empty() && rest[0] == '.') {
      rest.remove_prefix(1);
      const std::size_t after_point = rest.size();
      leading_fraction(rest, fraction, scale);
      has_fraction = rest.size() != after_point;
    }
    if (!has_whole && !has_fraction) return invalid(text);  // ".s", "-.s"

    std::size_t unit_length = 0;
    while (unit_length < rest.size() && rest[unit_length] != '.' && !is_digit(rest[unit_length]))
      ++unit_length;
    if (unit_length == 0) return make_error("time: missing unit in duration " + quote(text));
    const std::string_view unit = rest.substr(0, unit_length);
    rest.remove_prefix(unit_length);
    const std::uint64_t size = unit_size(unit);
    if (size == 0) {
      return make_error("time: unknown unit " + quote(unit) + " in duration " + quote(text));
    }

    if (whole > kMagnitudeLimit / size) return invalid(text);
    whole *= size;
    if (fraction > 0) {
      // A double keeps nanosecond accuracy here: the fractional part is below one hour.
      whole += static_cast<std::uint64_t>(static_cast<double>(fraction) *
                                          (static_cast<double>(size) / scale));
      if (whole > kMagnitudeLimit) return invalid(text);
    }
    total += whole;
    if (total > kMagnitudeLimit) return invalid(text);
  }
  if (negative) return static_cast<Duration>(0 - total);  // 2^63 wraps to the minimum exactly
  if (total > kMagnitudeLimit - 1) return invalid(text);
  return static_cast<Duration>(total);
}

std::string format_duration(Duration d) {
  char buf[32];
  std::size_t w = sizeof buf;
  const bool negative = d < 0;
  std::uint64_t u = static_cast<std::uint64_t>(d);
  if (negative) u = 0 - u;

  if (u < static_cast<std::uint64_t>(kSecond)) {
    // Below one second the largest fitting small unit is used: "1.5ms", "250ns".
    int precision = 0;
    buf[--w] = 's';
    if (u == 0) {
      buf[--w] = '0';
      return std::string(buf + w, sizeof buf - w);
    }
    if (u < static_cast<std::uint64_t>(kMicrosecond)) {
      precision = 0;
      buf[--w] = 'n';
    } else if (u < static_cast<std::uint64_t>(kMillisecond)) {
      precision = 3;
      buf[--w] = '\xb5';  // U+00B5 MICRO SIGN in UTF-8
      buf[--w] = '\xc2';
    } else {
      precision = 6;
      buf[--w] = 'm';
    }
    w = put_fraction(buf, w, u, precision);
    w = put_int(buf, w, u);
  } else {
    buf[--w] = 's';
    w = put_fraction(buf, w, u, 9);
    w = put_int(buf, w, u % 60);
    u /= 60;
    if (u > 0) {
      buf[--w] = 'm';
      w = put_int(buf, w, u % 60);
      u /= 60;
      if (u > 0) {
        buf[--w] = 'h';
        w = put_int(buf, w, u);
      }
    }
  }
  if (negative) buf[--w] = '-';
  return std::string(buf + w, sizeof buf - w);
}

}  // namespace zefra::time
