// SPDX-License-Identifier: Apache-2.0
// Endpoint texts come from the environment: parsing must never crash, and what it accepts must
// be something the transports can use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zefra/contrib/zefra/engine/endpoint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto endpoint = zefra::engine::parse_endpoint(text);
  if (!endpoint) {
    if (endpoint.error().message != "invalid endpoint") std::abort();
    return 0;
  }
  if (endpoint->kind == zefra::engine::Endpoint::Kind::kUnix) return 0;
  const std::string& url = endpoint->base_url;
  if (endpoint->host.empty() || url.ends_with('/')) std::abort();
  if (!url.starts_with("http://") && !url.starts_with("https://")) std::abort();
  // The base URL is text that a request path is appended to: nothing in it may end or restart the
  // path part. (Non-ASCII bytes may stand in an international host name; the path has them
  // escaped.)
  for (char c : url) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || c == '?' || c == '#') std::abort();
  }
  size_t path_start = url.find('/', url.find("://") + 3);
  if (path_start != std::string::npos) {
    for (char c : url.substr(path_start)) {
      if (static_cast<unsigned char>(c) >= 0x80) std::abort();
    }
  }
  return 0;
}
