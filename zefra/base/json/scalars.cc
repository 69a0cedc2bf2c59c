#include "zefra/base/json/scalars.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace zefra::json::detail {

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
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

void append_base64(std::string& out, std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  out.reserve(out.size() + (n + 2) / 3 * 4);
  for (; n >= 3; n -= 3, p += 3) {
    const unsigned v = (p[0] << 16) | (p[1] << 8) | p[2];
    out.push_back(kBase64[v >> 18]);
    out.push_back(kBase64[(v >> 12) & 63]);
    out.push_back(kBase64[(v >> 6) & 63]);
    out.push_back(kBase64[v & 63]);
  }
  if (n == 1) {
    out.push_back(kBase64[p[0] >> 2]);
    out.push_back(kBase64[(p[0] & 3) << 4]);
    out.append("==");
  } else if (n == 2) {
    out.push_back(kBase64[p[0] >> 2]);
    out.push_back(kBase64[((p[0] & 3) << 4) | (p[1] >> 4)]);
    out.push_back(kBase64[(p[1] & 15) << 2]);
    out.push_back('=');
  }
}

std::optional<std::string> decode_base64(std::string_view text, std::string& error) {
  std::string out;
  unsigned acc = 0;
  int have = 0;     // sextets in acc
  int padding = 0;  // '=' seen
  std::size_t quantum_start = 0;
  auto fail = [&](std::size_t at) -> std::optional<std::string> {
    error = "illegal base64 data at input byte " + std::to_string(at);
    return std::nullopt;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' || c == '\n') continue;
    if (have == 0 && padding == 0) quantum_start = i;
    if (padding > 0) {
      // Only the second '=' of "xx==" may follow a padding byte.
      if (c != '=' || have != 2 || padding != 1) return fail(i);
      ++padding;
      continue;
    }
    if (c == '=') {
      if (have < 2) return fail(i);
      ++padding;
      continue;
    }
    const int v = base64_value(c);
    if (v < 0) return fail(i);
    acc = (acc << 6) | static_cast<unsigned>(v);
    if (++have == 4) {
      out.push_back(static_cast<char>(acc >> 16));
      out.push_back(static_cast<char>(acc >> 8));
      out.push_back(static_cast<char>(acc));
      acc = 0;
      have = 0;
    }
  }
  if (padding > 0) {
    if (have + padding != 4) return fail(text.size());
    if (have == 2) {
      out.push_back(static_cast<char>(acc >> 4));
    } else {
      out.push_back(static_cast<char>(acc >> 10));
      out.push_back(static_cast<char>(acc >> 2));
    }
  } else if (have != 0) {
    return fail(quantum_start + static_cast<std::size_t>(have) - (have == 1 ? 1 : 0));
  }
  return out;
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
