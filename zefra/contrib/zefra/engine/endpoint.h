// SPDX-License-Identifier: Apache-2.0
// The daemon endpoint named by DOCKER_HOST: unix:///path/to.sock, tcp://host:port,
// http://host[:port][/prefix] or https://host[:port][/prefix].
#pragma once

#include <string>
#include <string_view>

#include "zefra/base/error/error.h"

namespace zefra::engine {

struct Endpoint {
  enum class Kind { kUnix, kHttp, kHttps };

  Kind kind = Kind::kUnix;
  // kUnix: the socket to connect to, the URL's decoded path. With two slashes only, the first
  // segment is the URL's host and is dropped: unix://var/run/docker.sock names /run/docker.sock.
  std::string socket_path;
  // kHttp and kHttps: the host (IPv6 without brackets), the port as written ("" when absent, the
  // scheme's default applies), and the URL that request paths are appended to: the endpoint
  // written out with tcp turned into http and every trailing "/" removed.
  std::string host;
  std::string port;
  std::string base_url;
};

// Parses the endpoint text; every rejected text gives the error "invalid endpoint". Besides an
// unparsable URL, an unknown scheme or a port outside 1..65535, an http or https endpoint is also
// rejected when it has no host or carries a query or fragment: either would make every request
// go somewhere other than /images/... on the daemon.
Result<Endpoint> parse_endpoint(std::string_view text);

}  // namespace zefra::engine
