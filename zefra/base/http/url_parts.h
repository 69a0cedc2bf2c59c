// SPDX-License-Identifier: Apache-2.0
// Small reads of absolute http(s) URLs that the TCP client needs before handing a URL to libcurl:
// where it goes (for the proxy choice) and how to show it in an error without its password.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zefra::http {

struct UrlTarget {
  std::string scheme;  // lower case
  std::string host;    // without IPv6 brackets
  std::string port;    // as written, or the scheme's default ("80", "443")
};

// Reads scheme, host and port of "scheme://[userinfo@]host[:port][/...]"; nothing when the text
// has no authority.
std::optional<UrlTarget> url_target(std::string_view url);

// The URL with the password of its userinfo replaced by "***", as error texts show it: a secret
// written into DOCKER_HOST must not end up in logs.
std::string redact_password(std::string_view url);

}  // namespace zefra::http
