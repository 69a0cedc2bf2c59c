// SPDX-License-Identifier: Apache-2.0
// HTTP GET over TLS through libcurl, which is loaded only when this client is created: the TCP
// client hands it the https requests, and those through a proxy that is not an http one.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "zefra/base/error/error.h"
#include "zefra/base/http/response.h"
#include "zefra/base/http/url_parts.h"

namespace zefra::http {

class CurlClient {
 public:
  // Loads libcurl and prepares one handle, reused for every request so connections are kept
  // alive between them. No contact with any server yet.
  static Result<CurlClient> create(std::string user_agent);

  CurlClient(CurlClient&&) noexcept;
  CurlClient& operator=(CurlClient&&) noexcept;
  ~CurlClient();

  // GET `target` (read from the http or https URL `url`) through `proxy` ("" to go direct), with no
  // time-outs and without following a redirect: the response carries its Location for the
  // caller's redirect loop. https verifies the server against the system's trusted roots and its
  // host name, which must stand among the certificate's subject alternative names (see
  // tls_names.h). Errors:
  //  - `Get "<url>": connection refused` with code ECONNREFUSED when the server, or the proxy
  //    in its way, refused the connection;
  //  - `Get "<url>": out of memory` when the body cannot be held (what it held is released);
  //  - `Get "<url>": response header too large` when libcurl gave up on a header line longer
  //    than it accepts without naming the cause itself;
  //  - otherwise `Get "<url>": <cause>`, the URL without its password.
  // Every status is returned as a Response, redirects included (none is followed here), and a
  // final 101 too (with an empty body).
  Result<Response> get(const std::string& url, const UrlTarget& target, const std::string& proxy);

 private:
  struct State;
  explicit CurlClient(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace zefra::http
