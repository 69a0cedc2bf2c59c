// SPDX-License-Identifier: Apache-2.0
// One request and its response over a connected stream socket, the part that the Unix-socket and
// the TCP client share; each words the failures for its own users.
#pragma once

#include <string_view>

#include "zefra/base/http/response_reader.h"

namespace zefra::http {

struct StreamOutcome {
  enum class Kind {
    kComplete,       // the reader holds the final response
    kWriteFailed,    // sending the request failed with `error_number`
    kReadFailed,     // receiving failed with `error_number`
    kFramingFailed,  // the reader refused the bytes or their end: `framing_error`
  };
  Kind kind = Kind::kComplete;
  int error_number = 0;
  Error framing_error;
  bool received = false;  // any byte of the response arrived
};

// Writes all of `request` to `fd` (no SIGPIPE when the peer has gone), then reads into `reader`
// until the final response is complete or the stream ends.
StreamOutcome exchange_over(int fd, std::string_view request, ResponseReader& reader);

}  // namespace zefra::http
