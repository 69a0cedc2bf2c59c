// SPDX-License-Identifier: Apache-2.0
// Feeds arbitrary bytes to the response reader as a daemon's side of one exchange. Checks that
// the outcome (the response, its Location, whether the stream may be reused, where a failure
// stopped) does not depend on how the stream is cut into reads, that a final response is never
// an interim one and that bodiless statuses carry no body, that the response read, written out
// again with Content-Length or in chunks, reads back the same, and that its Location, read
// against a URL, puts no raw space, control byte or byte from 0x80 into the next request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "zefra/base/http/response_reader.h"
#include "zefra/base/http/url_parts.h"

namespace {

using zefra::http::Response;
using zefra::http::ResponseReader;

void check(bool condition) {
  if (!condition) std::abort();
}

struct Outcome {
  bool ok = false;
  int status = 0;
  std::string text;  // the body, or the error
  std::string location;
  bool reusable = false;
  ResponseReader::Fault fault = ResponseReader::Fault::kNone;
};

// Every byte of the stream is fed, what follows a complete response too, as a socket would have
// delivered it.
Outcome read_stream(std::string_view stream, size_t piece) {
  ResponseReader reader;
  Outcome outcome;
  bool complete = false;
  while (!stream.empty()) {
    const size_t n = std::min(piece, stream.size());
    auto progress = reader.feed(stream.substr(0, n));
    stream.remove_prefix(n);
    if (!progress) {
      outcome.text = progress.error().message;
      outcome.fault = reader.fault();
      return outcome;
    }
    complete = *progress == ResponseReader::Progress::kComplete;
  }
  if (!complete) {
    auto progress = reader.finish();
    if (!progress) {
      outcome.text = progress.error().message;
      outcome.fault = reader.fault();
      return outcome;
    }
  }
  outcome.reusable = reader.reusable();
  Response response = reader.take();
  outcome.ok = true;
  outcome.status = response.status;
  outcome.text = std::move(response.body);
  outcome.location = std::move(response.location);
  return outcome;
}

bool same_result(const Outcome& a, const Outcome& b) {
  return a.ok == b.ok && a.status == b.status && a.text == b.text && a.location == b.location &&
         a.reusable == b.reusable && a.fault == b.fault;
}

std::string with_length(int status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) +
         " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string chunked(int status, const std::string& body, size_t chunk) {
  static const char kHex[] = "0123456789abcdef";
  std::string out =
      "HTTP/1.1 " + std::to_string(status) + " X\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (size_t at = 0; at < body.size(); at += chunk) {
    const size_t n = std::min(chunk, body.size() - at);
    std::string size;
    for (size_t v = n; v != 0; v >>= 4) size.insert(size.begin(), kHex[v & 15]);
    out += size + "\r\n" + body.substr(at, n) + "\r\n";
  }
  return out + "0\r\n\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const size_t piece = data[0] % 16 + 1;
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

  const Outcome whole = read_stream(stream, stream.size() + 1);
  const Outcome pieces = read_stream(stream, piece);
  check(same_result(whole, pieces));
  const Outcome bytes = read_stream(stream, 1);
  check(same_result(whole, bytes));
  if (!whole.ok) return 0;

  for (char c :
       zefra::http::resolve_reference("http://engine:2375/images/x/json", whole.location)) {
    const auto u = static_cast<unsigned char>(c);
    check(u > 0x20 && u < 0x7f);
  }

  const int status = whole.status;
  check(status >= 100 && status <= 999);
  check(status / 100 != 1 || status == 101);
  const bool bodiless = status / 100 == 1 || status == 204 || status == 304;
  check(!bodiless || whole.text.empty());
  if (bodiless) return 0;
  const Outcome framed = read_stream(with_length(status, whole.text), 4096);
  check(framed.ok && framed.status == status && framed.text == whole.text);
  const Outcome in_chunks = read_stream(chunked(status, whole.text, piece), 4096);
  check(in_chunks.ok && in_chunks.status == status && in_chunks.text == whole.text);
  return 0;
}
