// SPDX-License-Identifier: Apache-2.0
#include "zefra/contrib/zefra/engine/endpoint.h"

#include <cctype>
#include <optional>

#include "zefra/base/http/url_parts.h"
#include "zefra/base/strconv/internal/ascii.h"
#include "zefra/base/strconv/internal/strconv.h"

namespace zefra::engine {
namespace {

Error invalid() { return make_error("invalid endpoint"); }

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return strconv::hex_digit(static_cast<unsigned char>(c)) >= 0; }
bool is_unreserved(char c) {
  return is_alpha(c) || is_digit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool is_sub_delim(char c) {
  return c == '!' || c == '$' || c == '&' || c == '\'' || c == '(' || c == ')' || c == '*' ||
         c == '+' || c == ',' || c == ';' || c == '=';
}
bool is_non_ascii(char c) { return static_cast<unsigned char>(c) >= 0x80; }

int hex_value(char c) { return strconv::hex_digit(static_cast<unsigned char>(c)); }

// Decodes %XX escapes; nothing when an escape is malformed.
std::optional<std::string> unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    if (!is_hex(text[i + 1]) || !is_hex(text[i + 2])) return std::nullopt;
    out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
    i += 2;
  }
  return out;
}

// Re-encodes a decoded userinfo part so that the URL handed on has exactly one reading.
std::string escape_userinfo_part(std::string_view decoded) {
  std::string out;
  for (char c : decoded) {
    if (is_unreserved(c) || is_sub_delim(c)) {
      out += c;
    } else {
      http::append_percent_escape(out, static_cast<unsigned char>(c));
    }
  }
  return out;
}

// Keeps the path as written (its escapes were checked) and encodes only bytes that may not stand
// raw in a URL path.
std::string escape_path(std::string_view raw) {
  std::string out;
  for (char c : raw) {
    if (is_unreserved(c) || is_sub_delim(c) || c == ':' || c == '@' || c == '/' || c == '%') {
      out += c;
    } else {
      http::append_percent_escape(out, static_cast<unsigned char>(c));
    }
  }
  return out;
}

bool all_digits(std::string_view text) {
  for (char c : text) {
    if (!is_digit(c)) return false;
  }
  return true;
}

struct Authority {
  std::optional<std::string_view> userinfo;
  std::string_view host;  // as written, brackets included
  bool bracketed = false;
  std::optional<std::string_view> port;  // digits only, possibly empty
};

bool valid_ip_literal(std::string_view literal) {
  std::string_view address = literal;
  if (size_t zone = literal.find("%25"); zone != std::string_view::npos) {
    address = literal.substr(0, zone);
    std::string_view zone_text = literal.substr(zone + 3);
    if (zone_text.empty() || !unescape(zone_text)) return false;
    for (char c : zone_text) {
      if (!is_unreserved(c) && c != '%') return false;
    }
  }
  if (address.find(':') == std::string_view::npos) return false;
  for (char c : address) {
    if (!is_hex(c) && c != ':' && c != '.') return false;
  }
  return true;
}

std::optional<Authority> parse_authority(std::string_view text) {
  Authority a;
  if (size_t at = text.rfind('@'); at != std::string_view::npos) {
    a.userinfo = text.substr(0, at);
    for (char c : *a.userinfo) {
      if (!is_unreserved(c) && !is_sub_delim(c) && c != ':' && c != '%' && c != '@') {
        return std::nullopt;
      }
    }
    if (!unescape(*a.userinfo)) return std::nullopt;
    text.remove_prefix(at + 1);
  }
  std::string_view port_part;
  bool has_port = false;
  if (text.starts_with('[')) {
    size_t close = text.find(']');
    if (close == std::string_view::npos || !valid_ip_literal(text.substr(1, close - 1))) {
      return std::nullopt;
    }
    a.host = text.substr(0, close + 1);
    a.bracketed = true;
    std::string_view after = text.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return std::nullopt;
      has_port = true;
      port_part = after.substr(1);
    }
  } else {
    a.host = text;
    if (size_t colon = text.rfind(':'); colon != std::string_view::npos) {
      a.host = text.substr(0, colon);
      has_port = true;
      port_part = text.substr(colon + 1);
    }
    for (char c : a.host) {
      if (!is_unreserved(c) && !is_sub_delim(c) && c != ':' && !is_non_ascii(c)) {
        return std::nullopt;
      }
    }
  }
  if (has_port) {
    if (!all_digits(port_part)) return std::nullopt;
    a.port = port_part;
  }
  return a;
}

std::string userinfo_text(std::string_view raw) {
  size_t colon = raw.find(':');
  std::string out = escape_userinfo_part(*unescape(raw.substr(0, colon)));
  if (colon != std::string_view::npos) {
    out += ':';
    out += escape_userinfo_part(*unescape(raw.substr(colon + 1)));
  }
  return out;
}

}  // namespace

Result<Endpoint> parse_endpoint(std::string_view text) {
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return invalid();
  }

  // Scheme: a letter, then letters, digits, "+", "-", "." up to the first ":".
  size_t colon = 0;
  for (; colon < text.size() && text[colon] != ':'; ++colon) {
    char c = text[colon];
    bool fits = is_alpha(c) || (colon > 0 && (is_digit(c) || c == '+' || c == '-' || c == '.'));
    if (!fits) return invalid();
  }
  if (colon == 0 || colon == text.size()) return invalid();
  std::string scheme = strconv::ascii_lower(text.substr(0, colon));
  if (scheme == "tcp") scheme = "http";

  Endpoint endpoint;
  if (scheme == "unix") {
    endpoint.kind = Endpoint::Kind::kUnix;
  } else if (scheme == "http") {
    endpoint.kind = Endpoint::Kind::kHttp;
  } else if (scheme == "https") {
    endpoint.kind = Endpoint::Kind::kHttps;
  } else {
    return invalid();
  }

  std::string_view rest = text.substr(colon + 1);
  bool has_fragment = false, has_query = false;
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    if (!unescape(rest.substr(hash + 1))) return invalid();
    has_fragment = true;
    rest = rest.substr(0, hash);
  }
  if (size_t question = rest.find('?'); question != std::string_view::npos) {
    has_query = true;
    rest = rest.substr(0, question);
  }

  std::optional<Authority> authority;
  std::string_view raw_path;
  if (rest.starts_with("//")) {
    size_t slash = rest.find('/', 2);
    authority =
        parse_authority(rest.substr(2, slash == std::string_view::npos ? slash : slash - 2));
    if (!authority) return invalid();
    if (slash != std::string_view::npos) raw_path = rest.substr(slash);
  } else if (rest.starts_with('/')) {
    raw_path = rest;
  }
  // Anything else after the scheme is an opaque part: no host and no path.
  auto path = unescape(raw_path);
  if (!path) return invalid();

  if (endpoint.kind == Endpoint::Kind::kUnix) {
    endpoint.socket_path = std::move(*path);
    return endpoint;
  }

  if (!authority || authority->host.empty() || has_query || has_fragment) return invalid();
  // An address with several colons needs brackets, or host and port cannot be told apart.
  if (!authority->bracketed && authority->host.find(':') != std::string_view::npos) {
    return invalid();
  }
  if (authority->port && !http::port_number(*authority->port)) return invalid();

  std::string_view host = authority->host;
  endpoint.host = std::string(authority->bracketed ? host.substr(1, host.size() - 2) : host);
  endpoint.port = std::string(authority->port.value_or(""));
  std::string url = scheme + "://";
  if (authority->userinfo) url += userinfo_text(*authority->userinfo) + "@";
  url += host;
  if (authority->port) url += ":" + endpoint.port;
  url += escape_path(raw_path);
  while (url.ends_with('/')) url.pop_back();
  endpoint.base_url = std::move(url);
  return endpoint;
}

}  // namespace zefra::engine
