// SPDX-License-Identifier: Apache-2.0
// What the engine client needs from one HTTP exchange: the final status and the whole body.
#pragma once

#include <string>

namespace zefra::http {

struct Response {
  int status = 0;
  std::string body;
};

}  // namespace zefra::http
