// SPDX-License-Identifier: Apache-2.0
// Small reads of absolute http(s) URLs that the TCP client needs: where a request goes (for the
// connection and the proxy choice), what its head carries, where a redirect points, and how to
// show a URL in an error without its password.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zefra::http {

struct UrlTarget {
  std::string scheme;       // lower case
  std::string userinfo;     // as written (still %-escaped), "" when absent
  std::string host;         // without IPv6 brackets; an IPv6 zone as written ("%25eth0")
  std::string port;         // as written but without leading zeros, or the scheme's default
  bool port_given = false;  // the URL names its port
  // What the Host header carries: the host as written (IPv6 in brackets, without its zone) and
  // ":port" unless the port is the scheme's default.
  std::string host_header;
  // The path and query the request line names: "/" for an empty path, never the fragment.
  std::string request_target;
};

// Reads "scheme://[userinfo@]host[:port][/...]"; nothing when the text has no authority or an
// unclosed IPv6 bracket.
std::optional<UrlTarget> url_target(std::string_view url);

// The URL that a Location header's `reference` names, read against the URL it came from: an
// absolute URL stays as it is, "//authority...", "/path", "?query" and relative paths take the
// rest from `base` (dot segments are kept, as every request path is sent as written). The
// fragment is dropped, and bytes that may not stand raw in a URL (spaces, control bytes, bytes
// from 0x80) are %-escaped, so nothing read from a header can reach a request line raw.
std::string resolve_reference(std::string_view base, std::string_view reference);

// A header value without the spaces and tabs around it (and the line end a header line may keep).
// Other white space (a vertical tab, a form feed) belongs to the value, as HTTP allows no other
// blanks around it.
std::string_view trim_header_value(std::string_view value);

// Decodes the %XX escapes of a URL part; a "%" that starts no valid escape stays as it is.
std::string percent_decode(std::string_view text);

// Appends the escape "%XX" of the byte `c`, in upper-case hex.
void append_percent_escape(std::string& out, unsigned char c);

// The port that the decimal `digits` name, leading zeros allowed ("002375" is 2375); nothing for
// an empty text, anything but digits, 0, or a number past 65535.
std::optional<std::uint16_t> port_number(std::string_view digits);

// The "user:password" that Basic authorization carries for a URL's userinfo as written: each
// part decoded, and an empty password where the userinfo names none ("user" gives "user:").
std::string basic_credentials(std::string_view userinfo);

// The URL with the password of its userinfo replaced by "***", as error texts show it: a secret
// written into DOCKER_HOST must not end up in logs.
std::string redact_password(std::string_view url);

}  // namespace zefra::http
