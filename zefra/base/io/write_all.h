// SPDX-License-Identifier: Apache-2.0
// Writing a whole buffer to a file descriptor that may be a pipe, a terminal or a file, blocking
// or not.
#pragma once

#include <string_view>

#include "zefra/base/error/error.h"

namespace zefra::io {

// Writes every byte of `bytes` to `fd`: a short write is continued, a write interrupted by a
// signal (EINTR) is repeated, and while a non-blocking descriptor is full (EAGAIN) the call waits
// with poll until it takes bytes again. On failure the bytes written so far stay written; the
// error carries the failing call's errno in `code` and its text (errno_text) as the message, such
// as "broken pipe" (EPIPE: the reader went away; SIGPIPE must be ignored for that to return) or
// "no space left on device".
VoidResult write_all(int fd, std::string_view bytes);

}  // namespace zefra::io
