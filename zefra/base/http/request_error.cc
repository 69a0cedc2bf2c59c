// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/http/request_error.h"

#include <cstring>
#include <string>

#include "zefra/base/http/url_parts.h"

namespace zefra::http {

Error request_error(std::string_view url, std::string_view cause, int code) {
  Error error = make_error("Get \"" + redact_password(url) + "\": " + std::string(cause));
  error.code = code;
  return error;
}

std::string system_error_text(int error_number) {
  char buffer[256];
  // The GNU form returns the text, which need not be in `buffer`.
  return strerror_r(error_number, buffer, sizeof(buffer));
}

}  // namespace zefra::http
