// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/http/response_reader.h"

#include <http_parser.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <string>

#include "zefra/base/strconv/internal/ascii.h"

namespace zefra::http {
namespace {

// A message that never has a body, whatever its headers announce.
bool bodiless(int status) { return status / 100 == 1 || status == 204 || status == 304; }

}  // namespace

struct ResponseReader::State {
  http_parser parser;
  Response response;
  bool interim = false;       // the message being read is a 1xx other than 101
  bool interim_done = false;  // an interim message ended; the next one starts afresh
  bool complete = false;      // the final message ended
  bool out_of_memory = false;
  bool bad_status = false;    // a status code that is not three digits
  bool received = false;      // a byte of the message being read has been fed
  bool head_done = false;     // its headers have ended
  bool keep_alive = false;    // the final message leaves the stream open for another exchange
  bool ended_by_eof = false;  // the final message ended with the stream
  bool trailing = false;      // bytes followed the final message
  Fault fault = Fault::kNone;
  // Header names are kept only as far as telling "Location" from the rest needs.
  static constexpr size_t kNameKept = sizeof("location");
  std::string header_name;
  bool in_value = false;  // the parser's last header callback was for a value
  bool value_is_location = false;

  State() { start_message(); }

  void start_message() {
    http_parser_init(&parser, HTTP_RESPONSE);
    parser.data = this;
    response = Response();
    interim = false;
    interim_done = false;
    bad_status = false;
    received = false;
    head_done = false;
    header_name.clear();
    in_value = false;
    value_is_location = false;
  }

  Error fail(Fault why, Error error) {
    fault = why;
    return error;
  }

  Error parse_error() {
    auto code = bad_status ? HPE_INVALID_STATUS : static_cast<http_errno>(parser.http_errno);
    if (code == HPE_INVALID_EOF_STATE) return cut_short();
    return fail(
        code == HPE_HEADER_OVERFLOW ? Fault::kHeaderTooLarge : Fault::kMalformed,
        make_error(std::string("malformed HTTP response: ") + http_errno_description(code)));
  }

  Error cut_short() {
    const Fault where = !received    ? Fault::kNothingReceived
                        : !head_done ? Fault::kEndedInHead
                                     : Fault::kEndedInBody;
    return fail(where, make_error("unexpected EOF"));
  }

  Error out_of_memory_error() {
    response = Response();
    return fail(Fault::kOutOfMemory, make_error("out of memory"));
  }

  static State& of(http_parser* parser) { return *static_cast<State*>(parser->data); }

  static int on_header_field(http_parser* parser, const char* at, size_t length) {
    State& self = of(parser);
    if (self.in_value) self.header_name.clear();
    self.in_value = false;
    self.header_name.append(at, std::min(length, kNameKept - self.header_name.size()));
    return 0;
  }

  static int on_header_value(http_parser* parser, const char* at, size_t length) {
    State& self = of(parser);
    if (!self.in_value) {
      self.in_value = true;
      self.value_is_location = strconv::ascii_equal_fold(self.header_name, "location");
      if (self.value_is_location) self.response.location.clear();  // the last one counts
    }
    return self.value_is_location ? self.append(self.response.location, at, length) : 0;
  }

  static int on_headers_complete(http_parser* parser) {
    State& self = of(parser);
    self.head_done = true;
    const int status = static_cast<int>(parser->status_code);
    // The parser takes one to three digits; HTTP/1.1 has exactly three, so "HTTP/1.1 1 OK" is not
    // a status 1 below every class.
    if (status < 100 || status > 999) {
      self.bad_status = true;
      return -1;
    }
    // 101 would switch protocols; we never ask for that, so it stands as the (failed) answer.
    self.interim = status / 100 == 1 && status != 101;
    self.response.status = status;
    // Returning 1 tells the parser that the message has no body.
    // No room is taken from Content-Length: the body grows with the bytes that arrive, so a length
    // the daemon announces costs nothing until it is sent.
    return bodiless(status) ? 1 : 0;
  }

  static int on_body(http_parser* parser, const char* at, size_t length) {
    State& self = of(parser);
    return self.append(self.response.body, at, length);
  }

  // A callback's append. No unwinding through the C parser: running out of memory stops it with
  // an error instead.
  int append(std::string& to, const char* at, size_t length) {
    try {
      to.append(at, length);
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
      return 1;
    }
    return 0;
  }

  static int on_message_complete(http_parser* parser) {
    State& self = of(parser);
    (self.interim ? self.interim_done : self.complete) = true;
    self.keep_alive = http_should_keep_alive(parser) != 0 && parser->status_code != 101;
    // Stop at the end of each message: an interim one restarts the parser for the next, and
    // after the final one anything the daemon sends is not ours to read.
    http_parser_pause(parser, 1);
    return 0;
  }

  static const http_parser_settings& settings() {
    static const http_parser_settings settings = [] {
      http_parser_settings s;
      http_parser_settings_init(&s);
      s.on_header_field = on_header_field;
      s.on_header_value = on_header_value;
      s.on_headers_complete = on_headers_complete;
      s.on_body = on_body;
      s.on_message_complete = on_message_complete;
      return s;
    }();
    return settings;
  }
};

ResponseReader::ResponseReader() : state_(std::make_unique<State>()) {}
ResponseReader::~ResponseReader() = default;

Response ResponseReader::take() { return std::move(state_->response); }

Result<ResponseReader::Progress> ResponseReader::feed(std::string_view bytes) {
  State& s = *state_;
  if (s.complete) {
    s.trailing = s.trailing || !bytes.empty();
    return Progress::kComplete;
  }
  while (!bytes.empty()) {
    s.received = true;
    const size_t parsed =
        http_parser_execute(&s.parser, &State::settings(), bytes.data(), bytes.size());
    if (s.out_of_memory) return s.out_of_memory_error();
    if (s.complete) {
      s.trailing = parsed < bytes.size();
      return Progress::kComplete;
    }
    if (s.interim_done) {
      s.start_message();
      bytes.remove_prefix(parsed);
      continue;
    }
    if (s.parser.http_errno != HPE_OK || parsed != bytes.size()) return s.parse_error();
    break;
  }
  return Progress::kNeedMore;
}

Result<ResponseReader::Progress> ResponseReader::finish() {
  State& s = *state_;
  if (s.complete) return Progress::kComplete;
  if (s.out_of_memory) return s.out_of_memory_error();
  // A zero-length execute tells the parser the stream ended: it completes a body that runs until
  // the end and flags a message that was cut short.
  static const char kNothing[1] = {};
  http_parser_execute(&s.parser, &State::settings(), kNothing, 0);
  if (s.complete) {
    s.ended_by_eof = true;
    return Progress::kComplete;
  }
  if (s.parser.http_errno != HPE_OK) return s.parse_error();
  return s.cut_short();
}

ResponseReader::Fault ResponseReader::fault() const { return state_->fault; }

std::optional<uint64_t> ResponseReader::body_remaining() const {
  const http_parser& p = state_->parser;
  if ((p.flags & F_CHUNKED) != 0 || p.content_length == ULLONG_MAX) return std::nullopt;
  return p.content_length;
}

bool ResponseReader::reusable() const {
  const State& s = *state_;
  return s.complete && s.keep_alive && !s.ended_by_eof && !s.trailing;
}

}  // namespace zefra::http
