// SPDX-License-Identifier: Apache-2.0
// What the engine client needs from one HTTP exchange: the final status and the whole body, and
// for the TCP client's redirect loop the final response's Location header.
#pragma once

#include <string>

namespace zefra::http {

struct Response {
  int status = 0;
  std::string body;
  // The last Location header of the final response without the blanks around it, "" when none.
  std::string location;
};

}  // namespace zefra::http
