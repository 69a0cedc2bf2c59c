// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/http/url_parts.h"

#include <cctype>

#include "zefra/base/strconv/internal/ascii.h"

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

}  // namespace

std::optional<UrlTarget> url_target(std::string_view url) {
  auto s = split(url);
  if (!s) return std::nullopt;
  std::string_view authority =
      url.substr(s->authority_begin, s->authority_end - s->authority_begin);
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  UrlTarget target;
  target.scheme = strconv::ascii_lower(s->scheme);
  std::string_view host = authority, port;
  if (authority.starts_with('[')) {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(1, close - 1);
    if (close + 1 < authority.size() && authority[close + 1] == ':')
      port = authority.substr(close + 2);
  } else if (size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  target.host = std::string(host);
  if (!port.empty()) {
    target.port = std::string(port);
  } else {
    target.port = target.scheme == "https" ? "443" : "80";
  }
  return target;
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
