// SPDX-License-Identifier: Apache-2.0
// The engine client: inspects images through the Docker Engine remote API of the daemon named by
// DOCKER_HOST, over a Unix socket or over TCP (http or https).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "zefra/base/error/error.h"
#include "zefra/base/http/proxy.h"
#include "zefra/base/http/response.h"
#include "zefra/base/http/tcp_client.h"
#include "zefra/contrib/zefra/engine/endpoint.h"

namespace zefra::engine {

// The User-Agent of every request: "zefra/<version>".
std::string_view user_agent();

class Client {
 public:
  // Checks and stores the endpoint; the daemon is not contacted, so a daemon that is down shows
  // only at the first inspection. Error: "invalid endpoint". TCP requests take their proxy from
  // HTTP_PROXY and NO_PROXY as `environment` tells them (an empty lookup: no proxy); a proxy
  // setting the proxy rules refuse fails the first TCP inspection with their error.
  static Result<Client> create(std::string_view endpoint_text,
                               http::EnvironmentLookup environment = {});

  const std::string& endpoint_text() const { return endpoint_text_; }
  const Endpoint& endpoint() const { return endpoint_; }

  // GET /images/<reference>/json and returns the raw image record for a status from 200 to 399.
  // A reference that check_reference refuses fails with its error before any request is sent.
  // Status 404 fails with "no such image", any other status below 200 or from 400 upwards with
  // "API error (<status>): <whole body>". A TCP connection the daemon refuses fails with "cannot
  // connect to Docker endpoint"; other transport failures carry the transport's error text.
  // The body is handed on undecoded: decoding it into the image record (and its exposed-port
  // set) is the caller's step, kept apart so the JSON reader stays out of the transport.
  Result<std::string> fetch_image_record(std::string_view reference);

 private:
  Client(std::string endpoint_text, Endpoint endpoint, http::EnvironmentLookup environment);
  // One GET of `path` over the endpoint's transport.
  Result<http::Response> exchange(const std::string& path);

  std::string endpoint_text_;
  Endpoint endpoint_;
  http::EnvironmentLookup environment_;
  // Created on the first TCP request, when the proxy variables are read.
  std::optional<http::TcpClient> tcp_;
};

}  // namespace zefra::engine
