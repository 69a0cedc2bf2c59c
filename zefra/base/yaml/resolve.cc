// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/yaml/internal/resolve.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace zefra::yaml {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int digit_value(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') {
    v = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    v = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    v = c - 'A' + 10;
  }
  return v < base ? v : -1;
}

// Unsigned magnitude in `base`; false on an empty text, a foreign digit or 64-bit overflow.
bool parse_magnitude(std::string_view digits, int base, std::uint64_t& out) {
  if (digits.empty()) return false;
  std::uint64_t value = 0;
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  for (char c : digits) {
    int d = digit_value(c, base);
    if (d < 0) return false;
    if (value > (max - static_cast<std::uint64_t>(d)) / static_cast<std::uint64_t>(base)) {
      return false;
    }
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
  }
  out = value;
  return true;
}

constexpr std::uint64_t kInt64Max =
    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// Integer with optional sign: decimal, "0x" hexadecimal (lower-case x only: "0X1" is text), or
// leading-0 octal. A value that fits neither int64 nor (unsigned, without a sign) uint64 is not an
// integer. So "+0x8000000000000000" is text while "0x8000000000000000" is a number: whether an
// explicit "+" may reach into the unsigned range is left open by the plain-scalar rules, and this
// reading is kept deliberately so that such texts keep their plain form.
bool resolve_integer(std::string_view s, Resolved& out) {
  bool negative = false;
  bool signed_text = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    signed_text = true;
    s.remove_prefix(1);
  }
  std::uint64_t magnitude = 0;
  bool ok;
  if (s.size() >= 2 && s[0] == '0' && s[1] == 'x') {
    ok = parse_magnitude(s.substr(2), 16, magnitude);
  } else if (s.size() >= 2 && s[0] == '0') {
    ok = parse_magnitude(s.substr(1), 8, magnitude);
  } else {
    ok = parse_magnitude(s, 10, magnitude);
  }
  if (!ok) return false;
  if (negative) {
    if (magnitude > kInt64Max + 1) return false;
    out.kind = Resolved::Int;
    out.i = magnitude == kInt64Max + 1 ? std::numeric_limits<std::int64_t>::min()
                                       : -static_cast<std::int64_t>(magnitude);
    return true;
  }
  if (magnitude <= kInt64Max) {
    out.kind = Resolved::Int;
    out.i = static_cast<std::int64_t>(magnitude);
    return true;
  }
  if (signed_text) return false;
  out.kind = Resolved::Uint;
  out.u = magnitude;
  return true;
}

// Case-insensitive comparison against a lower-case word.
bool equals_folded(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// Decimal floating-point number: [sign] (digits [. digits] | . digits) [e [sign] digits], or a
// sign-prefixed or bare inf/infinity in any letter case. Values beyond the range of a double
// become infinite or zero.
bool resolve_float(std::string_view s, Resolved& out) {
  std::string_view body = s;
  bool negative = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (equals_folded(body, "inf") || equals_folded(body, "infinity")) {
    out.kind = Resolved::Float;
    out.f = negative ? -std::numeric_limits<double>::infinity()
                     : std::numeric_limits<double>::infinity();
    return true;
  }
  std::size_t pos = 0;
  std::size_t int_digits = 0, frac_digits = 0;
  while (pos < body.size() && is_digit(body[pos])) ++pos, ++int_digits;
  if (pos < body.size() && body[pos] == '.') {
    ++pos;
    while (pos < body.size() && is_digit(body[pos])) ++pos, ++frac_digits;
  }
  if (int_digits + frac_digits == 0) return false;
  std::size_t mantissa_end = pos;
  long long exponent = 0;
  if (pos < body.size() && (body[pos] == 'e' || body[pos] == 'E')) {
    ++pos;
    bool exp_negative = false;
    if (pos < body.size() && (body[pos] == '+' || body[pos] == '-')) {
      exp_negative = body[pos] == '-';
      ++pos;
    }
    std::size_t exp_start = pos;
    while (pos < body.size() && is_digit(body[pos])) {
      if (exponent < 100000000) exponent = exponent * 10 + (body[pos] - '0');
      ++pos;
    }
    if (pos == exp_start) return false;
    if (exp_negative) exponent = -exponent;
  }
  if (pos != body.size()) return false;

  double value = 0;
  auto [end, ec] =
      std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Decide overflow or underflow from the position of the first significant digit.
    long long magnitude = exponent;
    std::size_t first = 0;
    while (first < mantissa_end && (body[first] == '0' || body[first] == '.')) ++first;
    if (first == mantissa_end) {
      value = 0;
    } else {
      std::size_t point = body.find('.');
      if (point == std::string_view::npos || point > mantissa_end) point = mantissa_end;
      magnitude += first < point ? static_cast<long long>(point - first)
                                 : -static_cast<long long>(first - point - 1);
      value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
  } else if (ec != std::errc() || end != body.data() + body.size()) {
    return false;
  }
  out.kind = Resolved::Float;
  out.f = negative ? -value : value;
  return true;
}

// The value of binary digits too long for 64 bits, rounded to the nearest double: the first 64
// significant bits, with any 1 further right folded into the last of them so that rounding to 53
// bits still sees it, scaled by the bits left over (infinite past the range of a double).
double binary_to_double(std::string_view digits) {
  const std::size_t first_one = digits.find('1');
  if (first_one == std::string_view::npos) return 0;
  digits.remove_prefix(first_one);
  const std::string_view head = digits.substr(0, 64);
  std::uint64_t mantissa = 0;
  for (char c : head) mantissa = (mantissa << 1) | static_cast<std::uint64_t>(c - '0');
  if (digits.find('1', head.size()) != std::string_view::npos) mantissa |= 1;
  const std::size_t shift = digits.size() - head.size();
  return std::ldexp(static_cast<double>(mantissa),
                    static_cast<int>(std::min<std::size_t>(shift, 4096)));
}

// "0b" or "-0b" followed by binary digits, of any length: an integer within 64 bits (the
// unsigned range for the positive form), else a floating-point number like a long decimal.
bool resolve_binary(std::string_view s, Resolved& out) {
  bool negative = false;
  if (s.substr(0, 3) == "-0b") {
    negative = true;
    s.remove_prefix(3);
  } else if (s.substr(0, 2) == "0b") {
    s.remove_prefix(2);
  } else {
    return false;
  }
  if (s.empty() || s.find_first_not_of("01") != std::string_view::npos) return false;
  std::uint64_t magnitude = 0;
  if (!parse_magnitude(s, 2, magnitude)) {
    out.kind = Resolved::Float;
    out.f = negative ? -binary_to_double(s) : binary_to_double(s);
    return true;
  }
  if (negative && magnitude > kInt64Max + 1) {
    out.kind = Resolved::Float;
    out.f = -static_cast<double>(magnitude);
  } else if (negative) {
    out.kind = Resolved::Int;
    out.i = static_cast<std::int64_t>(0 - magnitude);
  } else if (magnitude > kInt64Max) {
    out.kind = Resolved::Uint;
    out.u = magnitude;
  } else {
    out.kind = Resolved::Int;
    out.i = static_cast<std::int64_t>(magnitude);
  }
  return true;
}

}  // namespace

Resolved resolve_plain(std::string_view text) {
  Resolved r;
  // Most texts start with a character that no null, boolean or number starts with.
  if (!text.empty() &&
      std::string_view("~nNyYtToOfF.+-0123456789").find(text[0]) == std::string_view::npos) {
    return r;
  }
  if (text.size() <= 5) {
    static constexpr struct {
      std::string_view word;
      Resolved::Kind kind;
      int value;  // Bool: 1 for true; Float: 1 for +inf, -1 for -inf, 0 for NaN
    } kWords[] = {
        {"", Resolved::Null, 0},        {"~", Resolved::Null, 0},
        {"null", Resolved::Null, 0},    {"Null", Resolved::Null, 0},
        {"NULL", Resolved::Null, 0},    {"y", Resolved::Bool, 1},
        {"Y", Resolved::Bool, 1},       {"yes", Resolved::Bool, 1},
        {"Yes", Resolved::Bool, 1},     {"YES", Resolved::Bool, 1},
        {"true", Resolved::Bool, 1},    {"True", Resolved::Bool, 1},
        {"TRUE", Resolved::Bool, 1},    {"on", Resolved::Bool, 1},
        {"On", Resolved::Bool, 1},      {"ON", Resolved::Bool, 1},
        {"n", Resolved::Bool, 0},       {"N", Resolved::Bool, 0},
        {"no", Resolved::Bool, 0},      {"No", Resolved::Bool, 0},
        {"NO", Resolved::Bool, 0},      {"false", Resolved::Bool, 0},
        {"False", Resolved::Bool, 0},   {"FALSE", Resolved::Bool, 0},
        {"off", Resolved::Bool, 0},     {"Off", Resolved::Bool, 0},
        {"OFF", Resolved::Bool, 0},     {".nan", Resolved::Float, 0},
        {".NaN", Resolved::Float, 0},   {".NAN", Resolved::Float, 0},
        {".inf", Resolved::Float, 1},   {".Inf", Resolved::Float, 1},
        {".INF", Resolved::Float, 1},   {"+.inf", Resolved::Float, 1},
        {"+.Inf", Resolved::Float, 1},  {"+.INF", Resolved::Float, 1},
        {"-.inf", Resolved::Float, -1}, {"-.Inf", Resolved::Float, -1},
        {"-.INF", Resolved::Float, -1},
    };
    for (const auto& w : kWords) {
      if (w.word.size() != text.size() || w.word != text) continue;
      r.kind = w.kind;
      if (w.kind == Resolved::Bool) r.b = w.value == 1;
      if (w.kind == Resolved::Float) {
        r.f = w.value == 0 ? std::numeric_limits<double>::quiet_NaN()
                           : w.value * std::numeric_limits<double>::infinity();
      }
      return r;
    }
  }
  const char first = text[0];
  if (is_digit(first) || first == '+' || first == '-') {
    // Digit separators are dropped before reading the number.
    std::array<char, 128> small;
    std::string large;
    std::string_view plain;
    if (text.size() <= small.size()) {
      std::size_t n = 0;
      for (char c : text) {
        if (c != '_') small[n++] = c;
      }
      plain = std::string_view(small.data(), n);
    } else {
      large.reserve(text.size());
      for (char c : text) {
        if (c != '_') large.push_back(c);
      }
      plain = large;
    }
    if (resolve_integer(plain, r) || resolve_float(plain, r) || resolve_binary(plain, r)) {
      return r;
    }
    return Resolved{};
  }
  if (first == '.' && resolve_float(text, r)) return r;
  return Resolved{};
}

bool matches_base60(std::string_view s) {
  std::size_t pos = 0;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) ++pos;
  if (pos >= s.size() || !is_digit(s[pos])) return false;
  ++pos;
  while (pos < s.size() && (is_digit(s[pos]) || s[pos] == '_')) ++pos;
  // One or more ":" groups of one or two digits, the first of two in 0-5.
  int groups = 0;
  while (pos < s.size() && s[pos] == ':') {
    ++pos;
    if (pos + 1 < s.size() && s[pos] >= '0' && s[pos] <= '5' && is_digit(s[pos + 1])) {
      pos += 2;
    } else if (pos < s.size() && is_digit(s[pos])) {
      pos += 1;
    } else {
      return false;
    }
    ++groups;
  }
  if (groups == 0) return false;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    while (pos < s.size() && (is_digit(s[pos]) || s[pos] == '_')) ++pos;
  }
  return pos == s.size();
}

}  // namespace zefra::yaml
