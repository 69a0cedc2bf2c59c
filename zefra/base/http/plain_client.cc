// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/http/plain_client.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "zefra/base/http/request_error.h"
#include "zefra/base/io/errno_text.h"
#include "zefra/base/http/response_reader.h"
#include "zefra/base/http/stream_exchange.h"
#include "zefra/base/http/tcp_dial.h"
#include "zefra/base/strconv/internal/base64.h"

namespace zefra::http {
namespace {

// Performs a GET over a TCP socket held in State and turns the outcome into a Response or a cause
// text. The peer is the proxy if there is one, else the target; a held socket is reused when it
// leads to that peer and is still quiet, otherwise a new one is dialled. The exchange feeds a
// fresh ResponseReader, and the socket is kept only after a complete exchange that the reader
// calls reusable. A reused socket that proves stale is replaced and the same request sent again.
void append_basic(std::string& request, std::string_view header, std::string_view credentials) {
  request.append(header).append(": Basic ");
  strconv::append_base64(request, credentials);
  request.append("\r\n");
}

// The head curl sends for a GET, field for field and in its order.
std::string request_text(const UrlTarget& target, const HttpProxy* proxy,
                         std::string_view user_agent) {
  std::string request = "GET ";
  if (proxy != nullptr) request.append("http://").append(target.host_header);
  request.append(target.request_target).append(" HTTP/1.1\r\nHost: ");
  request.append(target.host_header).append("\r\n");
  if (proxy != nullptr && !proxy->credentials.empty()) {
    append_basic(request, "Proxy-Authorization", proxy->credentials);
  }
  if (!target.userinfo.empty()) {
    append_basic(request, "Authorization", basic_credentials(target.userinfo));
  }
  request.append("User-Agent: ").append(user_agent).append("\r\nAccept: */*\r\n");
  if (proxy != nullptr) request.append("Proxy-Connection: Keep-Alive\r\n");
  request.append("\r\n");
  return request;
}

// A kept connection the server has closed, or on which it sent something unasked, shows as
// readable before we wrote anything.
bool still_open(int fd) {
  pollfd p{fd, POLLIN, 0};
  int n;
  do {
    // The zero time-out makes this a check, not a wait. Only a result of 0, nothing pending,
    // counts as open; data, a hang-up or a failed poll does not.
    n = ::poll(&p, 1, 0);
  } while (n < 0 && errno == EINTR);
  return n == 0;
}

// What a failed exchange means to the user, as a cause.
std::string failure_cause(const StreamOutcome& outcome, const ResponseReader& reader) {
  switch (outcome.kind) {
    case StreamOutcome::Kind::kWriteFailed:
      return "Send failure: " + io::errno_description(outcome.error_number);
    case StreamOutcome::Kind::kReadFailed:
      return "Recv failure: " + io::errno_description(outcome.error_number);
    case StreamOutcome::Kind::kComplete:
    case StreamOutcome::Kind::kFramingFailed:
      break;
  }
  switch (reader.fault()) {
    case ResponseReader::Fault::kNothingReceived:
      return "Empty reply from server";
    case ResponseReader::Fault::kEndedInBody:
      if (auto remaining = reader.body_remaining()) {
        return "transfer closed with " + std::to_string(*remaining) + " bytes remaining to read";
      }
      return "transfer closed with outstanding read data remaining";
    case ResponseReader::Fault::kHeaderTooLarge:
      return "response header too large";
    default:
      return outcome.framing_error.message;
  }
}

// Whether a failure on a kept connection is that connection having gone stale, so that a fresh
// one may try again: nothing of the response arrived, and the stream ended or was torn down.
bool went_stale(const StreamOutcome& outcome, const ResponseReader& reader) {
  // Once part of the response has arrived the server has seen the request, so sending it again
  // could repeat its effect.
  if (outcome.received) return false;
  switch (outcome.kind) {
    case StreamOutcome::Kind::kWriteFailed:
      return true;
    case StreamOutcome::Kind::kReadFailed:
      // Only errors that mean the peer tore the connection down qualify; another read error goes
      // to the user.
      return outcome.error_number == ECONNRESET || outcome.error_number == EPIPE;
    case StreamOutcome::Kind::kFramingFailed:
      return reader.fault() == ResponseReader::Fault::kNothingReceived;
    case StreamOutcome::Kind::kComplete:
      break;
  }
  return false;
}

}  // namespace

struct PlainClient::State {
  // Owned here, with -1 for no connection. drop() resets it after closing, so calling it again, as
  // the destructor may, does nothing.
  int fd = -1;
  std::string host, port;  // where `fd` leads

  ~State() { drop(); }
  void drop() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

PlainClient::PlainClient() : state_(std::make_unique<State>()) {}
PlainClient::PlainClient(PlainClient&&) noexcept = default;
PlainClient& PlainClient::operator=(PlainClient&&) noexcept = default;
PlainClient::~PlainClient() = default;

Result<Response> PlainClient::get(const std::string& url, const UrlTarget& target,
                                  const HttpProxy* proxy, std::string_view user_agent) {
  State& s = *state_;
  const std::string& host = proxy != nullptr ? proxy->host : target.host;
  const std::string& port = proxy != nullptr ? proxy->port : target.port;
  // still_open comes last because it needs a valid descriptor. With a proxy, host and port are the
  // proxy's, so one kept connection can serve different targets.
  bool reused = s.fd >= 0 && s.host == host && s.port == port && still_open(s.fd);
  if (!reused) s.drop();

  const std::string request = request_text(target, proxy, user_agent);
  // Runs at most twice: a second round needs a stale reused connection, and by then reused is
  // false, so a further failure is reported.
  while (true) {
    if (s.fd < 0) {
      auto fd = dial_tcp(host, port, proxy != nullptr ? "proxy" : "host");
      if (!fd) return request_error(url, fd.error().message, fd.error().code);
      // State changes only after a successful dial, so a failed one leaves no descriptor behind.
      s.fd = *fd;
      s.host = host;
      s.port = port;
    }
    ResponseReader reader;
    StreamOutcome outcome = exchange_over(s.fd, request, reader);
    if (outcome.kind == StreamOutcome::Kind::kComplete) {
      // The response is already in the reader, so closing the socket loses none of it.
      if (!reader.reusable()) s.drop();
      return reader.take();
    }
    // After a failure the position in the stream is unknown, so the socket is never kept. Dropping
    // it also makes a retry dial afresh.
    s.drop();
    if (reused && went_stale(outcome, reader)) {
      reused = false;
      continue;
    }
    return request_error(url, failure_cause(outcome, reader));
  }
}

}  // namespace zefra::http
