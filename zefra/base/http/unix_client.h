// One HTTP/1.1 GET over a fresh Unix-socket connection, closed again once the body is in.
// Errors read like Go's net errors ("dial unix /x.sock: connect: no such file or directory")
// because users compare them with what other engine clients print.
#pragma once

#include <string_view>

#include "zefra/base/error/error.h"
#include "zefra/base/http/response.h"

namespace zefra::http {

// Sends "GET <target> HTTP/1.1" with an empty Host header to the socket at `socket_path` and
// reads the response as ResponseReader frames it: interim 1xx responses are skipped, and the final
// one is returned once its message is complete. No redirect is followed; every final status is
// returned as a Response. A body too large to hold fails with "out of memory".
Result<Response> unix_get(std::string_view socket_path, std::string_view target,
                          std::string_view user_agent);

}  // namespace zefra::http
