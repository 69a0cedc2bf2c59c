// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/http/proxy.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <optional>

#include "zefra/base/strconv/internal/ascii.h"

namespace zefra::http {
namespace {

// Decides whether a request goes through the configured proxy or directly. The proxy URL and the
// exception list are read from the environment, and a proxy URL with a control character is
// refused at that point. For each request, loopback hosts go direct first; then the
// comma-separated exceptions are tried in turn, and the first match also means direct, shown as an
// empty string. An exception may be a wildcard, an address block, a single address or a host name
// with its subdomains, the last two optionally tied to a port.
struct Variable {
  const char* name;
  std::string value;
};

// The upper-case name wins unless it is unset or empty, and then the lower-case one is read. The
// name returned belongs to the variable consulted last, so an error can cite it. Without a lookup
// function the value is empty.
Variable env_either_case(const EnvironmentLookup& getenv, const char* upper, const char* lower) {
  if (!getenv) return {upper, std::string()};
  std::optional<std::string> value = getenv(upper);
  if (value && !value->empty()) return {upper, std::move(*value)};
  return {lower, getenv(lower).value_or(std::string())};
}

bool is_control(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7f;
}

VoidResult check_proxy_url(const Variable& proxy) {
  const std::string_view url = proxy.value;
  const auto bad = std::find_if(url.begin(), url.end(), is_control);
  if (bad == url.end()) return {};
  // The user part is what stands before the last "@" of the authority.
  const auto scheme_end = url.find("://");
  const auto authority = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
  const auto authority_end = url.find_first_of("/?#", authority);
  const auto at = url.substr(0, authority_end).rfind('@');
  const auto offset = static_cast<std::size_t>(bad - url.begin());
  const bool in_user = at != std::string_view::npos && offset >= authority && offset < at;
  return make_error("invalid proxy URL in " + std::string(proxy.name) + ": control character in " +
                    (in_user ? "user name" : "URL"));
}

// Any ASCII white space around a NO_PROXY entry, as other engine clients drop it (vertical tab and
// form feed too). Not trim_header_value: a header value sheds only HTTP's blanks and line end.
std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

// An IPv4 or IPv6 address as 16 bytes (IPv4 mapped into ::ffff:0:0/96), or nothing.
struct Address {
  std::array<unsigned char, 16> bytes{};
  bool v4 = false;
};

std::optional<Address> parse_ip(std::string_view text) {
  std::string s(text);
  Address a;
  in_addr v4;
  if (inet_pton(AF_INET, s.c_str(), &v4) == 1) {
    a.v4 = true;
    a.bytes[10] = a.bytes[11] = 0xff;
    std::memcpy(a.bytes.data() + 12, &v4, 4);
    return a;
  }
  if (inet_pton(AF_INET6, s.c_str(), a.bytes.data()) == 1) {
    static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    a.v4 = std::memcmp(a.bytes.data(), kMapped, 12) == 0;
    return a;
  }
  return std::nullopt;
}

bool is_loopback(const Address& a) {
  if (a.v4) return a.bytes[12] == 127;
  static constexpr std::array<unsigned char, 16> kV6Loopback = {0, 0, 0, 0, 0, 0, 0, 0,
                                                                0, 0, 0, 0, 0, 0, 0, 1};
  return a.bytes == kV6Loopback;
}

bool in_block(const Address& address, std::string_view cidr) {
  size_t slash = cidr.find('/');
  auto network = parse_ip(cidr.substr(0, slash));
  std::string_view bits_text = cidr.substr(slash + 1);
  // The limit of three digits also keeps the sum below from overflowing.
  if (!network || bits_text.empty() || bits_text.size() > 3) return false;
  int bits = 0;
  for (char c : bits_text) {
    if (c < '0' || c > '9') return false;
    bits = bits * 10 + (c - '0');
  }
  // IPv4 prefixes are counted from the start of the mapped form: /8 becomes 104, which covers the
  // 12 fixed bytes and the first address byte. /33 becomes 129 and is refused.
  if (network->v4) bits += 96;
  if (bits > 128 || network->v4 != address.v4) return false;
  for (int i = 0; i < bits; ++i) {
    // Bits run from the highest down: i = 9 tests mask 0x40 of byte 1.
    int mask = 0x80 >> (i % 8);
    if ((address.bytes[i / 8] & mask) != (network->bytes[i / 8] & mask)) return false;
  }
  return true;
}

// Splits "host:port", "[v6]:port", "[v6]" or "host" (a bare IPv6 address has no port).
void split_entry(std::string_view entry, std::string_view& host, std::string_view& port) {
  host = entry;
  port = {};
  if (entry.starts_with('[')) {
    size_t close = entry.find(']');
    if (close == std::string_view::npos) return;
    host = entry.substr(1, close - 1);
    if (entry.size() > close + 1 && entry[close + 1] == ':') port = entry.substr(close + 2);
    return;
  }
  size_t colon = entry.rfind(':');
  // Splits only at a lone colon: "box:80" gives "box" and "80", while "fe80::1" stays whole.
  if (colon != std::string_view::npos && entry.find(':') == colon) {
    host = entry.substr(0, colon);
    port = entry.substr(colon + 1);
  }
}

bool entry_matches(std::string_view entry, const std::string& host,
                   const std::optional<Address>& address, std::string_view port) {
  if (entry == "*") return true;
  // Blocks apply only when the host is an address; for a host name such an entry is compared as
  // plain text.
  if (address && entry.find('/') != std::string_view::npos) return in_block(*address, entry);
  std::string_view entry_host, entry_port;
  split_entry(entry, entry_host, entry_port);
  // An entry without a port covers every port.
  if (!entry_port.empty() && entry_port != port) return false;
  // "*.example.com" turns into ".example.com", which matches "a.example.com" but not "example.com"
  // itself.
  if (entry_host.starts_with("*.")) entry_host.remove_prefix(1);
  if (entry_host.empty()) return false;
  if (address) {
    auto entry_address = parse_ip(entry_host);
    // Comparing bytes lets different spellings of one IPv6 address match.
    return entry_address && entry_address->bytes == address->bytes;
  }
  if (entry_host.starts_with('.')) return host.ends_with(entry_host);
  // The dot test keeps the match on a label boundary: "example.com" covers "a.example.com" but not
  // "myexample.com".
  return host == entry_host || (host.size() > entry_host.size() && host.ends_with(entry_host) &&
                                host[host.size() - entry_host.size() - 1] == '.');
}

}  // namespace

Result<ProxySettings> ProxySettings::from_environment(const EnvironmentLookup& getenv) {
  Variable proxy = env_either_case(getenv, "HTTP_PROXY", "http_proxy");
  // Must come before the value is moved into the result below.
  ZEFRA_TRY(check_proxy_url(proxy));
  return ProxySettings{std::move(proxy.value),
                       env_either_case(getenv, "NO_PROXY", "no_proxy").value};
}

std::string ProxySettings::proxy_for(std::string_view host_text, std::string_view port) const {
  if (proxy.empty()) return "";
  // Entries are lower-cased as well, since the comparisons are exact.
  std::string host = strconv::ascii_lower(host_text);
  if (host.ends_with('.')) host.pop_back();  // "example.com." names the same host
  auto address = parse_ip(host);
  if (host == "localhost" || (address && is_loopback(*address))) return "";

  std::string_view rest = no_proxy;
  if (trim(rest) == "*") return "";
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string entry = strconv::ascii_lower(trim(rest.substr(0, comma)));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // Blank entries, as in "a,,b", are skipped.
    if (!entry.empty() && entry_matches(entry, host, address, port)) return "";
  }
  return proxy;
}

}  // namespace zefra::http
