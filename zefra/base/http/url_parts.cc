// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/http/url_parts.h"

#include "zefra/base/strconv/internal/ascii.h"
#include "zefra/base/strconv/internal/strconv.h"

namespace zefra::http {
namespace {

struct Split {
  std::string_view scheme;
  size_t authority_begin = 0;
  size_t authority_end = 0;
};

std::optional<Split> split(std::string_view url) {
  size_t marker = url.find("://");
  if (marker == std::string_view::npos || marker == 0) return std::nullopt;
  Split s;
  s.scheme = url.substr(0, marker);
  s.authority_begin = marker + 3;
  s.authority_end = url.find_first_of("/?#", s.authority_begin);
  if (s.authority_end == std::string_view::npos) s.authority_end = url.size();
  return s;
}

std::string_view without_fragment(std::string_view text) { return text.substr(0, text.find('#')); }

bool is_scheme_char(char c, bool first) {
  const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return alpha || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// Whether `reference` starts with "scheme:".
bool has_scheme(std::string_view reference) {
  for (size_t i = 0; i < reference.size(); ++i) {
    if (reference[i] == ':') return i > 0;
    if (!is_scheme_char(reference[i], i == 0)) return false;
  }
  return false;
}

bool needs_escape(unsigned char c) { return c <= 0x20 || c >= 0x7f; }

std::string escape_raw_bytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (needs_escape(u)) {
      append_percent_escape(out, u);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::optional<UrlTarget> url_target(std::string_view url) {
  auto s = split(url);
  if (!s) return std::nullopt;
  UrlTarget target;
  std::string_view authority =
      url.substr(s->authority_begin, s->authority_end - s->authority_begin);
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
    target.userinfo = std::string(authority.substr(0, at));
    authority.remove_prefix(at + 1);
  }
  target.scheme = strconv::ascii_lower(s->scheme);
  std::string_view host = authority, port;
  bool bracketed = false;
  if (authority.starts_with('[')) {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(1, close - 1);
    bracketed = true;
    if (close + 1 < authority.size() && authority[close + 1] == ':')
      port = authority.substr(close + 2);
  } else if (size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  target.host = std::string(host);
  const std::string_view default_port = target.scheme == "https" ? "443" : "80";
  target.port_given = !port.empty();
  target.port = std::string(port.empty() ? default_port : port);
  // A port with leading zeros is the same port; a port that is no number is left for the dial
  // to refuse.
  if (auto number = port_number(port)) target.port = std::to_string(*number);
  // The zone names an interface of this machine; the server has no use for it.
  target.host_header =
      bracketed ? "[" + std::string(host.substr(0, host.find('%'))) + "]" : std::string(host);
  if (target.port != default_port) target.host_header += ":" + target.port;

  std::string_view rest = without_fragment(url.substr(s->authority_end));
  target.request_target = rest.starts_with('/') ? std::string(rest) : "/" + std::string(rest);
  return target;
}

std::string resolve_reference(std::string_view base, std::string_view reference) {
  reference = without_fragment(trim_header_value(reference));
  if (has_scheme(reference)) return escape_raw_bytes(reference);
  base = without_fragment(base);
  if (reference.empty()) return escape_raw_bytes(base);
  auto s = split(base);
  if (!s) return escape_raw_bytes(reference);
  const std::string_view origin = base.substr(0, s->authority_end);  // scheme://authority
  if (reference.starts_with("//")) {
    return escape_raw_bytes(std::string(s->scheme) + ":" + std::string(reference));
  }
  std::string_view base_path = base.substr(s->authority_end);
  base_path = base_path.substr(0, base_path.find('?'));
  std::string out(origin);
  if (reference.starts_with('/')) {
    out += reference;
  } else if (reference.starts_with('?')) {
    out += base_path;
    out += reference;
  } else {
    // A relative path replaces the last segment of the base path.
    const size_t slash = base_path.rfind('/');
    out += slash == std::string_view::npos ? "/" : base_path.substr(0, slash + 1);
    out += reference;
  }
  return escape_raw_bytes(out);
}

std::string_view trim_header_value(std::string_view value) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!value.empty() && blank(value.front())) value.remove_prefix(1);
  while (!value.empty() && blank(value.back())) value.remove_suffix(1);
  return value;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = strconv::hex_digit(static_cast<unsigned char>(text[i + 1]));
      const int low = strconv::hex_digit(static_cast<unsigned char>(text[i + 2]));
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

void append_percent_escape(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

std::optional<std::uint16_t> port_number(std::string_view digits) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value < 1 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::string basic_credentials(std::string_view userinfo) {
  const size_t colon = userinfo.find(':');
  std::string credentials = percent_decode(userinfo.substr(0, colon));
  credentials += ':';
  if (colon != std::string_view::npos) credentials += percent_decode(userinfo.substr(colon + 1));
  return credentials;
}

std::string redact_password(std::string_view url) {
  auto s = split(url);
  if (!s) return std::string(url);
  std::string_view authority =
      url.substr(s->authority_begin, s->authority_end - s->authority_begin);
  size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  size_t colon = authority.substr(0, at).find(':');
  if (colon == std::string_view::npos) return std::string(url);
  std::string out(url.substr(0, s->authority_begin + colon + 1));
  out += "***";
  out += url.substr(s->authority_begin + at);
  return out;
}

}  // namespace zefra::http
