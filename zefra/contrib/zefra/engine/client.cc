// SPDX-License-Identifier: Apache-2.0
#include "zefra/contrib/zefra/engine/client.h"

#include <cerrno>

#include "zefra/base/http/unix_client.h"
#include "zefra/contrib/zefra/engine/request_path.h"
#include "zefra/version.h"

namespace zefra::engine {

// ZEFRA_VERSION must be a string literal, as it is joined to the prefix at compile time. The view
// therefore refers to static storage and does not dangle.
std::string_view user_agent() { return "zefra/" ZEFRA_VERSION; }

Client::Client(std::string endpoint_text, Endpoint endpoint, http::EnvironmentLookup environment)
    : endpoint_text_(std::move(endpoint_text)),
      endpoint_(std::move(endpoint)),
      environment_(std::move(environment)) {}

// Parses the endpoint without connecting, so a malformed one is reported here and an unreachable
// one by the first request.
Result<Client> Client::create(std::string_view endpoint_text, http::EnvironmentLookup environment) {
  ZEFRA_ASSIGN_OR_RETURN(auto endpoint, parse_endpoint(endpoint_text));
  return Client(std::string(endpoint_text), std::move(endpoint), std::move(environment));
}

Result<http::Response> Client::exchange(const std::string& path) {
  if (endpoint_.kind == Endpoint::Kind::kUnix) {
    return http::unix_get(endpoint_.socket_path, path, user_agent());
  }
  if (!tcp_) {
    ZEFRA_ASSIGN_OR_RETURN(auto proxies, http::ProxySettings::from_environment(environment_));
    tcp_.emplace(std::string(user_agent()), std::move(proxies));
  }
  auto response = tcp_->get(endpoint_.base_url + path);
  // A refused TCP connection is worded for the user; Unix-socket errors keep their own text.
  if (!response && response.error().code == ECONNREFUSED) {
    return make_error("cannot connect to Docker endpoint");
  }
  return response;
}

Result<std::string> Client::fetch_image_record(std::string_view reference) {
  ZEFRA_TRY(check_reference(reference));
  ZEFRA_ASSIGN_OR_RETURN(auto response, exchange(image_record_path(reference)));

  int status = response.status;
  // Tested before the range below, which would otherwise report a missing image as a general API
  // error with the response body.
  if (status == 404) return make_error("no such image");
  // Statuses 200 to 399 count as success and return the body unparsed.
  if (status < 200 || status >= 400) {
    return make_error("API error (" + std::to_string(status) + "): " + response.body);
  }
  return std::move(response.body);
}

}  // namespace zefra::engine
