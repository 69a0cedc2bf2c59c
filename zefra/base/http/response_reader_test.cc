#include "zefra/base/http/response_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zefra::http {
namespace {

struct Outcome {
  bool ok = false;
  int status = 0;
  std::string body;   // the final body, or the error text
  bool at_end = false;  // the response was only complete once the stream ended
};

// Feeds `stream` in pieces of `piece` bytes (everything at once for 0), then ends the stream.
Outcome read_all(std::string_view stream, size_t piece) {
  ResponseReader reader;
  Outcome outcome;
  while (!stream.empty()) {
    size_t n = piece == 0 ? stream.size() : std::min(piece, stream.size());
    auto progress = reader.feed(stream.substr(0, n));
    stream.remove_prefix(n);
    if (!progress) return {false, 0, progress.error().message, false};
    if (*progress == ResponseReader::Progress::kComplete) {
      Response response = reader.take();
      return {true, response.status, response.body, false};
    }
  }
  auto progress = reader.finish();
  if (!progress) return {false, 0, progress.error().message, true};
  Response response = reader.take();
  return {true, response.status, response.body, true};
}

TEST(ResponseReader, FramesTheExchangeAsHttp11) {
  struct Case {
    std::string name;
    std::string stream;
    Outcome want;
  };
  const std::string ok_record = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}";
  const Case cases[] = {
      {"content length", ok_record + "trailing bytes are not ours", {true, 200, "{}", false}},
      {"chunked",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{\"\r\n3\r\na\":\r\n2\r\n1}\r\n"
       "0\r\n\r\n",
       {true, 200, "{\"a\":1}", false}},
      {"until close", "HTTP/1.1 200 OK\r\n\r\n{\"Id\":1}", {true, 200, "{\"Id\":1}", true}},
      {"100 continue", "HTTP/1.1 100 Continue\r\n\r\n" + ok_record, {true, 200, "{}", false}},
      {"103 early hints with a length that is not a body",
       "HTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\nContent-Length: 4\r\n\r\n" +
           ok_record,
       {true, 200, "{}", false}},
      {"several interim responses",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n"
       "HTTP/1.1 199 Whatever\r\nConnection: close\r\n\r\n" + ok_record,
       {true, 200, "{}", false}},
      {"interim then the end", "HTTP/1.1 100 Continue\r\n\r\n", {false, 0, "unexpected EOF", true}},
      {"101 is final", "HTTP/1.1 101 Switching Protocols\r\n\r\n" + ok_record,
       {true, 101, "", false}},
      {"204 announcing a body", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\nhello",
       {true, 204, "", false}},
      {"304 announcing chunks", "HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n",
       {true, 304, "", false}},
      {"404 with a body", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!",
       {true, 404, "no!", false}},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{}", {false, 0, "unexpected EOF", true}},
      {"cut in the headers", "HTTP/1.1 200 OK\r\nContent-Le", {false, 0, "unexpected EOF", true}},
      {"nothing at all", "", {false, 0, "unexpected EOF", true}},
      {"status of one digit", "HTTP/1.1 1 0 Continue\r\n\r\n" + ok_record,
       {false, 0, "malformed HTTP response: invalid HTTP status code", false}},
      {"not http", "SPDY/9 200 OK\r\n\r\n",
       {false, 0, "malformed HTTP response: invalid constant string", false}},
  };
  for (const Case& c : cases) {
    for (size_t piece : {0, 1, 7}) {
      Outcome got = read_all(c.stream, piece);
      SCOPED_TRACE(c.name + ", pieces of " + std::to_string(piece));
      EXPECT_EQ(got.ok, c.want.ok);
      EXPECT_EQ(got.status, c.want.status);
      EXPECT_EQ(got.body, c.want.body);
      EXPECT_EQ(got.at_end, c.want.at_end);
    }
  }
}

}  // namespace
}  // namespace zefra::http
