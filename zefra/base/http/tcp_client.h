// SPDX-License-Identifier: Apache-2.0
// The HTTP client for TCP endpoints: plain http is spoken here (plain_client.h); https, and
// requests through a proxy that is not an http one, go to libcurl (curl_client.h), which is
// loaded on the first such request only. Redirects are followed here, whichever carried the hop.
#pragma once

#include <memory>
#include <string>

#include "zefra/base/error/error.h"
#include "zefra/base/http/proxy.h"
#include "zefra/base/http/response.h"

namespace zefra::http {

class TcpClient {
 public:
  // No contact with any server, and nothing loaded.
  TcpClient(std::string user_agent, ProxySettings proxies);
  TcpClient(TcpClient&&) noexcept;
  TcpClient& operator=(TcpClient&&) noexcept;
  ~TcpClient();

  // GET `url` (an absolute http or https URL), with no time-outs. Each hop makes its own proxy
  // choice (ProxySettings::proxy_for); a response with status 301, 302, 303, 307 or 308 and a
  // Location is followed, to http and https targets only, nine times at most. Errors:
  //  - `Get "<url>": stopped after 10 redirects`, naming where the tenth would have gone;
  //  - `Get "<url>": unsupported protocol scheme "<scheme>"` for a hop elsewhere;
  //  - libcurl's load error, as it is, when an https hop finds no usable libcurl;
  //  - the hop's own errors (plain_client.h, curl_client.h): `Get "<url>": connection refused`
  //    with code ECONNREFUSED when the server, or the proxy in its way, refused the connection.
  // Every status that is not followed is returned as a Response.
  Result<Response> get(const std::string& url);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zefra::http
