// SPDX-License-Identifier: Apache-2.0
// One GET over plain HTTP/1.1 on TCP, sent to the server itself or through an http proxy, with the
// head curl sends (so daemons and proxies see what they saw before). The one connection is kept
// open for the next request while the responses allow it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "zefra/base/error/error.h"
#include "zefra/base/http/response.h"
#include "zefra/base/http/url_parts.h"

namespace zefra::http {

// An http proxy: where it listens and the "user:password" it is given, "" for none.
struct HttpProxy {
  std::string host;
  std::string port;
  std::string credentials;
};

class PlainClient {
 public:
  PlainClient();
  PlainClient(PlainClient&&) noexcept;
  PlainClient& operator=(PlainClient&&) noexcept;
  ~PlainClient();

  // GET `target` (read from the http URL `url`), through `proxy` when it is not null, in the
  // absolute form a proxy wants. The URL's userinfo becomes Basic authorization, and so do the
  // proxy's credentials for the proxy. A kept connection that the server closed meanwhile is
  // replaced once, before anything of the response was read. The response is framed as
  // ResponseReader frames it; no redirect is followed. Errors, all `Get "<url>": <cause>`:
  //  - the causes of dial_tcp (tcp_dial.h), "connection refused" keeping its code;
  //  - "Send failure: <system text>", "Recv failure: <system text>";
  //  - "Empty reply from server" when the stream ended before a final response began,
  //    "transfer closed with N bytes remaining to read" (or "... with outstanding read data
  //    remaining" for a chunked body) when it ended inside the body;
  //  - "response header too large", "out of memory", and the reader's own texts otherwise.
  Result<Response> get(const std::string& url, const UrlTarget& target, const HttpProxy* proxy,
                       std::string_view user_agent);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zefra::http
