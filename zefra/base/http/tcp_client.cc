// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/http/tcp_client.h"

#include <optional>

#include "zefra/base/http/curl_client.h"
#include "zefra/base/http/plain_client.h"
#include "zefra/base/http/request_error.h"
#include "zefra/base/http/url_parts.h"

namespace zefra::http {
namespace {

constexpr int kMaxRedirects = 9;

// The responses whose Location a browser-like client follows for a GET.
bool is_followed_redirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The proxy URL as an http proxy, or nothing when it names another kind (https, socks), which
// only libcurl speaks. Like curl, a proxy without a scheme is an http one, and one without a
// port listens on 1080.
std::optional<HttpProxy> http_proxy(const std::string& proxy) {
  auto target = url_target(proxy.find("://") == std::string::npos ? "http://" + proxy : proxy);
  if (!target || target->scheme != "http") return std::nullopt;
  return HttpProxy{target->host, target->port_given ? target->port : "1080",
                   target->userinfo.empty() ? "" : basic_credentials(target->userinfo)};
}

}  // namespace

struct TcpClient::State {
  std::string user_agent;
  ProxySettings proxies;
  // The one proxy every proxied hop goes through, read once; nothing when there is none or it is
  // not an http one.
  std::optional<HttpProxy> plain_proxy;
  PlainClient plain;
  std::optional<CurlClient> curl;  // created by the first hop that needs it

  Result<Response> hop(const std::string& url, const UrlTarget& target) {
    const std::string proxy = proxies.proxy_for(target.host, target.port);
    if (target.scheme == "http") {
      if (proxy.empty()) return plain.get(url, target, nullptr, user_agent);
      if (plain_proxy) return plain.get(url, target, &*plain_proxy, user_agent);
    }
    if (!curl) {
      ZEFRA_ASSIGN_OR_RETURN(auto created, CurlClient::create(user_agent));
      curl.emplace(std::move(created));
    }
    return curl->get(url, target, proxy);
  }
};

TcpClient::TcpClient(std::string user_agent, ProxySettings proxies)
    : state_(std::make_unique<State>()) {
  state_->user_agent = std::move(user_agent);
  state_->proxies = std::move(proxies);
  if (!state_->proxies.proxy.empty()) state_->plain_proxy = http_proxy(state_->proxies.proxy);
}
TcpClient::TcpClient(TcpClient&&) noexcept = default;
TcpClient& TcpClient::operator=(TcpClient&&) noexcept = default;
TcpClient::~TcpClient() = default;

Result<Response> TcpClient::get(const std::string& url) {
  std::string current = url;
  for (int redirects = 0;; ++redirects) {
    auto target = url_target(current);
    if (!target) return request_error(current, "not an absolute http or https URL");
    if (target->scheme != "http" && target->scheme != "https") {
      return request_error(current, "unsupported protocol scheme \"" + target->scheme + "\"");
    }
    ZEFRA_ASSIGN_OR_RETURN(auto response, state_->hop(current, *target));
    if (!is_followed_redirect(response.status) || response.location.empty()) return response;
    std::string next = resolve_reference(current, response.location);
    if (redirects == kMaxRedirects) return request_error(next, "stopped after 10 redirects");
    current = std::move(next);
  }
}

}  // namespace zefra::http
