// SPDX-License-Identifier: Apache-2.0
// Proxy choice for TCP requests, made by our code from the environment so that it follows the
// rules users know from other engine clients, not libcurl's own variable handling.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "zefra/base/error/error.h"

namespace zefra::http {

// The value of an environment variable by name, or nothing when it is unset. The caller decides
// which environment that is: the process's, or one a test or a library user makes up.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

struct ProxySettings {
  std::string proxy;     // HTTP_PROXY (or http_proxy); empty: no proxy
  std::string no_proxy;  // NO_PROXY (or no_proxy): comma-separated exceptions

  // Reads the variables through `getenv` (an empty lookup reads none), upper case first.
  // HTTP_PROXY serves https endpoints too: it is the one proxy variable the engine client honours.
  // A proxy URL holding a control byte is refused, since libcurl would drop such a proxy without a
  // word and connect directly: `invalid proxy URL in <variable>: control character in user name`
  // (in the part before "@"), or `... control character in URL` (anywhere else).
  static Result<ProxySettings> from_environment(const EnvironmentLookup& getenv);

  // The proxy URL for a request to host:port (host without IPv6 brackets, port the effective
  // decimal port): `proxy` itself, or "" to go direct. Loopback hosts and localhost are always
  // direct. NO_PROXY entries: "*" (everything), a host or domain ("example.com" also covers its
  // subdomains, ".example.com" and "*.example.com" only the subdomains), an IP address, a CIDR
  // block, each optionally with ":port" to match only that port.
  std::string proxy_for(std::string_view host, std::string_view port) const;
};

}  // namespace zefra::http
