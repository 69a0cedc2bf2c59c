// SPDX-License-Identifier: Apache-2.0
// How the TCP client words a failed request: `Get "<url>": <cause>`, the URL without its password.
#pragma once

#include <string_view>

#include "zefra/base/error/error.h"

namespace zefra::http {

// The error for a GET of `url` that failed for `cause`; `code` is the system error behind it.
Error request_error(std::string_view url, std::string_view cause, int code = 0);

}  // namespace zefra::http
