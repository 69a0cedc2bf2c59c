// One HTTP/1.1 GET over a fresh Unix-socket connection, closed again once the body is in.
// Errors read like Go's net errors ("dial unix /x.sock: connect: no such file or directory")
// because users compare them with what other engine clients print.
#pragma once

#include <string_view>

#include "zefra/base/error/error.h"
#include "zefra/base/http/response.h"

namespace zefra::http {

// Sends "GET <target> HTTP/1.1" with an empty Host header to the socket at `socket_path` and
// reads the response until its message is complete (Content-Length, chunked, or end of stream).
// No redirect is followed; every status is returned as a Response.
Result<Response> unix_get(std::string_view socket_path, std::string_view target,
                          std::string_view user_agent);

}  // namespace zefra::http
