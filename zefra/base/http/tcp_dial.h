// SPDX-License-Identifier: Apache-2.0
// Opening a TCP connection to a host by name or address, the way the TCP client's users know
// from curl: every address the name resolves to is tried in turn, and "localhost" (with the names
// under it) is the loopback interface without asking any resolver.
#pragma once

#include <string_view>

#include "zefra/base/error/error.h"

namespace zefra::http {

// The connected socket (close-on-exec, blocking) to `host` (an IPv6 address without brackets,
// its zone %-escaped or not) and `port` (decimal). `role` names what the host is in the texts:
// "host" for the server, "proxy" for a proxy. Errors, as causes without the request's context:
//  - "Port number was not a decimal number between 0 and 65535";
//  - "Could not resolve <role>: <host>";
//  - "connection refused", with code ECONNREFUSED, when an address refused the connection;
//  - "Failed to connect to <host> port <port>: <system text>" otherwise.
Result<int> dial_tcp(std::string_view host, std::string_view port, std::string_view role);

}  // namespace zefra::http
