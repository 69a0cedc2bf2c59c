// SPDX-License-Identifier: Apache-2.0
#include "zefra/contrib/zefra/engine/request_path.h"

#include "zefra/base/http/url_parts.h"

namespace zefra::engine {
namespace {

bool needs_escape(unsigned char c) {
  return c == '?' || c == '#' || c == '%' || c == ' ' || c < 0x20 || c >= 0x7f;
}

}  // namespace

VoidResult check_reference(std::string_view reference) {
  for (;;) {
    const auto end = reference.find('/');
    const std::string_view segment = reference.substr(0, end);
    if (segment.empty() || segment == "." || segment == "..") {
      return make_error(R"(reference has an empty, "." or ".." path segment)");
    }
    if (end == std::string_view::npos) return {};
    reference.remove_prefix(end + 1);
  }
}

std::string image_record_path(std::string_view reference) {
  std::string path = "/images/";
  path.reserve(path.size() + reference.size() + 5);
  for (char c : reference) {
    auto u = static_cast<unsigned char>(c);
    if (needs_escape(u)) {
      http::append_percent_escape(path, u);
    } else {
      path += c;
    }
  }
  path += "/json";
  return path;
}

}  // namespace zefra::engine
