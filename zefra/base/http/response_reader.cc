#include "zefra/base/http/response_reader.h"

#include <http_parser.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <string>

namespace zefra::http {
namespace {

// Cap on the up-front reservation taken from Content-Length, so a daemon announcing an absurd
// length cannot make us allocate it before any byte arrived; the body still grows past it.
constexpr uint64_t kMaxReserve = 64ull << 20;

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

  State() { start_message(); }

  void start_message() {
    http_parser_init(&parser, HTTP_RESPONSE);
    parser.data = this;
    response = Response();
    interim = false;
    interim_done = false;
    bad_status = false;
  }

  Error parse_error() const {
    auto code = bad_status ? HPE_INVALID_STATUS : static_cast<http_errno>(parser.http_errno);
    if (code == HPE_INVALID_EOF_STATE) return make_error("unexpected EOF");
    return make_error(std::string("malformed HTTP response: ") + http_errno_description(code));
  }

  static State& of(http_parser* parser) { return *static_cast<State*>(parser->data); }

  static int on_headers_complete(http_parser* parser) {
    State& self = of(parser);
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
    if (bodiless(status)) return 1;
    if (parser->content_length != ULLONG_MAX && parser->content_length > 0) {
      try {
        self.response.body.reserve(
            static_cast<size_t>(std::min<uint64_t>(parser->content_length, kMaxReserve)));
      } catch (const std::bad_alloc&) {
        // Only a head start: the body may still fit as it arrives.
      }
    }
    return 0;
  }

  static int on_body(http_parser* parser, const char* at, size_t length) {
    State& self = of(parser);
    try {
      self.response.body.append(at, length);
    } catch (const std::bad_alloc&) {
      // No unwinding through the C parser: stop it with an error instead.
      self.out_of_memory = true;
      return 1;
    }
    return 0;
  }

  static int on_message_complete(http_parser* parser) {
    State& self = of(parser);
    (self.interim ? self.interim_done : self.complete) = true;
    // Stop at the end of each message: an interim one restarts the parser for the next, and
    // after the final one anything the daemon sends is not ours to read.
    http_parser_pause(parser, 1);
    return 0;
  }

  static const http_parser_settings& settings() {
    static const http_parser_settings settings = [] {
      http_parser_settings s;
      http_parser_settings_init(&s);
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
  if (s.complete) return Progress::kComplete;
  while (!bytes.empty()) {
    const size_t parsed = http_parser_execute(&s.parser, &State::settings(), bytes.data(),
                                              bytes.size());
    if (s.out_of_memory) {
      s.response = Response();
      return make_error("out of memory");
    }
    if (s.complete) return Progress::kComplete;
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
  if (s.out_of_memory) return make_error("out of memory");
  // A zero-length execute tells the parser the stream ended: it completes a body that runs until
  // the end and flags a message that was cut short.
  static const char kNothing[1] = {};
  http_parser_execute(&s.parser, &State::settings(), kNothing, 0);
  if (s.complete) return Progress::kComplete;
  if (s.parser.http_errno != HPE_OK) return s.parse_error();
  return make_error("unexpected EOF");
}

}  // namespace zefra::http
