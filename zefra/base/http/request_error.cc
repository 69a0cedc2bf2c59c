// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/http/request_error.h"

#include <string>

#include "zefra/base/http/url_parts.h"

namespace zefra::http {

Error request_error(std::string_view url, std::string_view cause, int code) {
  Error error = make_error("Get \"" + redact_password(url) + "\": " + std::string(cause));
  error.code = code;
  return error;
}

}  // namespace zefra::http
