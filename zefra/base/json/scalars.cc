// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/json/internal/scalars.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace zefra::json::detail {

// Converts JSON numbers between text and C++ values through to_chars and from_chars, so the locale
// plays no part in either direction. The append functions format into a stack buffer and add the
// result to the caller's string. The parse functions return nullopt for a literal that does not
// fit the width given in bits.
void append_int(std::string& out, std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void append_uint(std::string& out, std::uint64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void append_float(std::string& out, double v, int bits) {
  const double abs = std::fabs(v);
  bool exponent = false;
  if (abs != 0) {
    if (bits == 32) {
      const float f = static_cast<float>(abs);
      exponent = f < 1e-6f || f >= 1e21f;
    } else {
      exponent = abs < 1e-6 || abs >= 1e21;
    }
  }
  const auto format = exponent ? std::chars_format::scientific : std::chars_format::fixed;
  char buf[400];
  std::to_chars_result r = bits == 32
                               ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v), format)
                               : std::to_chars(buf, buf + sizeof buf, v, format);
  std::size_t n = static_cast<std::size_t>(r.ptr - buf);
  // Exponents are written without a leading zero: 1e-07 becomes 1e-7.
  if (exponent && n >= 4 && buf[n - 4] == 'e' && buf[n - 3] == '-' && buf[n - 2] == '0') {
    // For 1e-07 the 7 moves over the 0 and the length drops by one. 1e-10 has no leading zero and
    // 1e-100 has its e one place earlier, so both stay as they are.
    buf[n - 2] = buf[n - 1];
    --n;
  }
  out.append(buf, n);
}

std::string non_finite_text(double v) {
  if (std::isnan(v)) return "NaN";
  return v > 0 ? "+Inf" : "-Inf";
}

namespace {

bool plain_integer(std::string_view literal) {
  return literal.find_first_of(".eE") == std::string_view::npos;
}

}  // namespace

std::optional<std::int64_t> parse_int(std::string_view literal, int bits) {
  if (!plain_integer(literal)) return std::nullopt;
  std::int64_t v = 0;
  auto r = std::from_chars(literal.data(), literal.data() + literal.size(), v);
  if (r.ec != std::errc() || r.ptr != literal.data() + literal.size()) return std::nullopt;
  if (bits < 64) {
    // With bits 8 the limit is 128, so -128 to 127 pass. At 64 bits from_chars itself reports the
    // overflow.
    const std::int64_t limit = std::int64_t{1} << (bits - 1);
    if (v < -limit || v >= limit) return std::nullopt;
  }
  return v;
}

std::optional<std::uint64_t> parse_uint(std::string_view literal, int bits) {
  if (!plain_integer(literal) || literal.starts_with('-')) return std::nullopt;
  std::uint64_t v = 0;
  auto r = std::from_chars(literal.data(), literal.data() + literal.size(), v);
  if (r.ec != std::errc() || r.ptr != literal.data() + literal.size()) return std::nullopt;
  // With bits 8, 255 passes and 256 does not. The 64-bit case must skip this test because shifting
  // by the full width is undefined.
  if (bits < 64 && v >= (std::uint64_t{1} << bits)) return std::nullopt;
  return v;
}

namespace {

// Decimal magnitude of a literal that the float parser found out of range: positive for one too
// large, otherwise too small.
long magnitude(std::string_view literal) {
  std::size_t i = literal.starts_with('-') ? 1 : 0;
  long mag = 0;
  bool leading = true;
  long int_digits = 0;
  for (; i < literal.size() && literal[i] >= '0' && literal[i] <= '9'; ++i) {
    if (literal[i] != '0') leading = false;
    if (!leading) ++int_digits;
  }
  mag = int_digits;
  if (i < literal.size() && literal[i] == '.') {
    for (++i; i < literal.size() && literal[i] >= '0' && literal[i] <= '9'; ++i) {
      if (int_digits == 0 && leading) {
        if (literal[i] == '0') {
          // Zeros right after the point lower the magnitude: 0.001e-400 gives -2 here and -402
          // with its exponent.
          --mag;
        } else {
          leading = false;
        }
      }
    }
  }
  long exp = 0;
  if (i < literal.size() && (literal[i] == 'e' || literal[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < literal.size() && (literal[i] == '+' || literal[i] == '-'))
      negative = literal[i++] == '-';
    for (; i < literal.size(); ++i) {
      // The cap stops growth at nine digits, so a very long exponent cannot overflow long.
      if (exp < 100000000) exp = exp * 10 + (literal[i] - '0');
    }
    if (negative) exp = -exp;
  }
  return mag + exp;
}

template <class F>
std::optional<double> parse_as(std::string_view literal) {
  F v = 0;
  auto r = std::from_chars(literal.data(), literal.data() + literal.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars reports too large and too small with the same error, so the magnitude decides:
    // 1e400 gives 401 and fails, 1e-400 gives -399 and becomes zero.
    if (magnitude(literal) > 0) return std::nullopt;
    return literal.starts_with('-') ? -0.0 : 0.0;  // too small: rounds to zero
  }
  if (r.ec != std::errc() || r.ptr != literal.data() + literal.size()) return std::nullopt;
  return static_cast<double>(v);
}

}  // namespace

std::optional<double> parse_float(std::string_view literal, int bits) {
  return bits == 32 ? parse_as<float>(literal) : parse_as<double>(literal);
}

}  // namespace zefra::json::detail
