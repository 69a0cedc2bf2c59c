// SPDX-License-Identifier: Apache-2.0
// Reads the response to one HTTP/1.1 GET from the bytes of a stream, framed as HTTP/1.1 frames
// it (http-parser does the framing): interim 1xx responses before the final one are read and
// dropped, 204 and 304 carry no body whatever their headers say, and the body ends where its
// Content-Length, its last chunk or the end of the stream puts it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "zefra/base/error/error.h"
#include "zefra/base/http/response.h"

namespace zefra::http {

class ResponseReader {
 public:
  enum class Progress { kNeedMore, kComplete };

  ResponseReader();
  ~ResponseReader();

  // Takes the next bytes of the stream. kComplete once the final response is whole; bytes after
  // it are not looked at. Errors: "malformed HTTP response: <cause>", and "out of memory" when
  // the body cannot be held (the body read so far is released).
  Result<Progress> feed(std::string_view bytes);
  // The stream ended. Completes a body that runs until the end of the stream; a response cut
  // short (or none at all) fails with "unexpected EOF".
  Result<Progress> finish();

  // The final response, once feed or finish said kComplete.
  Response take();

  // Why the last feed or finish failed, for a transport that words its errors its own way.
  enum class Fault {
    kNone,
    kMalformed,        // not HTTP/1.x framing
    kHeaderTooLarge,   // a header block beyond the parser's limit
    kOutOfMemory,      // the body could not be held
    kNothingReceived,  // the stream ended before any byte of the final response
    kEndedInHead,      // ... inside its status line or headers
    kEndedInBody,      // ... inside its body; see body_remaining()
  };
  Fault fault() const;
  // For kEndedInBody: the bytes its Content-Length still announced, or nothing for a chunked body.
  std::optional<uint64_t> body_remaining() const;

  // Whether the stream may carry another exchange: the final response is complete, was framed by
  // its own length (not by the end of the stream), asked for no close or protocol switch, and no
  // byte followed it.
  bool reusable() const;

 private:
  struct State;  // the parser and what it has read; kept out of sight of the includers
  std::unique_ptr<State> state_;
};

}  // namespace zefra::http
