// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/http/response_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zefra::http {
namespace {

struct Outcome {
  bool ok = false;
  int status = 0;
  std::string body;     // the final body, or the error text
  bool at_end = false;  // the response was only complete once the stream ended
};

// How feeding a whole stream ended: the error text if a step failed, and whether the last step
// was the end of the stream rather than a feed that completed or failed the response.
struct Fed {
  std::optional<std::string> error;
  bool at_end = false;
};

// Feeds all of `stream` in pieces of `piece` bytes (everything at once for 0) into `reader` (what
// follows a complete response too), then ends it unless the response completed or failed.
Fed feed_all(ResponseReader& reader, std::string_view stream, size_t piece) {
  bool complete = false;
  while (!stream.empty()) {
    size_t n = piece == 0 ? stream.size() : std::min(piece, stream.size());
    auto progress = reader.feed(stream.substr(0, n));
    stream.remove_prefix(n);
    if (!progress) return {progress.error().message, false};
    complete = *progress == ResponseReader::Progress::kComplete;
  }
  if (complete) return {std::nullopt, false};
  auto progress = reader.finish();
  if (!progress) return {progress.error().message, true};
  return {std::nullopt, true};
}

// Feeds `stream` as feed_all does and tells what came of it.
Outcome read_all(std::string_view stream, size_t piece) {
  ResponseReader reader;
  const Fed fed = feed_all(reader, stream, piece);
  if (fed.error) return {false, 0, *fed.error, fed.at_end};
  Response response = reader.take();
  return {true, response.status, response.body, fed.at_end};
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
       "HTTP/1.1 199 Whatever\r\nConnection: close\r\n\r\n" +
           ok_record,
       {true, 200, "{}", false}},
      {"interim then the end", "HTTP/1.1 100 Continue\r\n\r\n", {false, 0, "unexpected EOF", true}},
      {"101 is final",
       "HTTP/1.1 101 Switching Protocols\r\n\r\n" + ok_record,
       {true, 101, "", false}},
      {"204 announcing a body",
       "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\nhello",
       {true, 204, "", false}},
      {"304 announcing chunks",
       "HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n",
       {true, 304, "", false}},
      {"404 with a body",
       "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!",
       {true, 404, "no!", false}},
      {"cut short",
       "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{}",
       {false, 0, "unexpected EOF", true}},
      {"cut in the headers", "HTTP/1.1 200 OK\r\nContent-Le", {false, 0, "unexpected EOF", true}},
      {"nothing at all", "", {false, 0, "unexpected EOF", true}},
      {"status of one digit",
       "HTTP/1.1 1 0 Continue\r\n\r\n" + ok_record,
       {false, 0, "malformed HTTP response: invalid HTTP status code", false}},
      {"not http",
       "SPDY/9 200 OK\r\n\r\n",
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

// The redirect loop reads Location from the final response only, whatever the letter case and
// however the bytes arrive.
TEST(ResponseReader, KeepsTheFinalResponsesLocation) {
  struct Case {
    std::string name, stream, location;
  };
  const std::string end = "Content-Length: 0\r\n\r\n";
  const Case cases[] = {
      {"plain", "HTTP/1.1 302 Found\r\nLocation: /images/a/json\r\n" + end, "/images/a/json"},
      {"lower case", "HTTP/1.1 301 Moved\r\nlocation: http://x/y\r\n" + end, "http://x/y"},
      {"the last of two", "HTTP/1.1 302 Found\r\nLocation: /a\r\nLOCATION: /b\r\n" + end, "/b"},
      {"a longer name is another header",
       "HTTP/1.1 302 Found\r\nLocations: /a\r\nX-Location: /b\r\n" + end, ""},
      {"none", "HTTP/1.1 302 Found\r\n" + end, ""},
      {"an interim response's is dropped",
       "HTTP/1.1 103 Early Hints\r\nLocation: /early\r\n\r\nHTTP/1.1 200 OK\r\n" + end, ""},
      {"after an interim one",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 307 Temporary\r\nLocation: /late\r\n" + end, "/late"},
  };
  for (const Case& c : cases) {
    for (size_t piece : {0, 1, 5}) {
      SCOPED_TRACE(c.name + ", pieces of " + std::to_string(piece));
      ResponseReader reader;
      feed_all(reader, c.stream, piece);
      EXPECT_EQ(reader.take().location, c.location);
    }
  }
}

// A connection is kept for the next request only when the response left it in a known state.
TEST(ResponseReader, SaysWhetherTheStreamCarriesAnotherExchange) {
  struct Case {
    std::string name, stream;
    bool reusable;
  };
  const Case cases[] = {
      {"framed by length", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", true},
      {"framed by chunks",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", true},
      {"bodiless 204", "HTTP/1.1 204 No Content\r\n\r\n", true},
      {"after an interim one",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true},
      {"Connection: close", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\n{}",
       false},
      {"HTTP/1.0", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\n{}", false},
      {"HTTP/1.0 keep-alive",
       "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 2\r\n\r\n{}", true},
      {"until the end of the stream", "HTTP/1.1 200 OK\r\n\r\n{}", false},
      {"bytes after the response", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}HTTP", false},
      {"a final 101", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n", false},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n{}", false},
  };
  for (const Case& c : cases) {
    for (size_t piece : {0, 1}) {
      SCOPED_TRACE(c.name + ", pieces of " + std::to_string(piece));
      ResponseReader reader;
      feed_all(reader, c.stream, piece);
      EXPECT_EQ(reader.reusable(), c.reusable);
    }
  }
}

// Where a failed stream stopped, for the TCP client's own wording of it.
TEST(ResponseReader, NamesWhereAFailedStreamStopped) {
  using Fault = ResponseReader::Fault;
  struct Case {
    std::string name, stream;
    Fault fault;
    std::optional<uint64_t> remaining;  // for kEndedInBody
  };
  const Case cases[] = {
      {"complete", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", Fault::kNone, {}},
      {"nothing", "", Fault::kNothingReceived, {}},
      {"only an interim response", "HTTP/1.1 100 Continue\r\n\r\n", Fault::kNothingReceived, {}},
      {"in the status line", "HTTP/1.1 20", Fault::kEndedInHead, {}},
      {"in the headers", "HTTP/1.1 200 OK\r\nContent-Le", Fault::kEndedInHead, {}},
      {"in a body of known length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"Id\":\"",
       Fault::kEndedInBody, 93},
      {"in a chunked body", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab",
       Fault::kEndedInBody, std::nullopt},
      {"not http", "SPDY/9 200 OK\r\n\r\n", Fault::kMalformed, {}},
      {"a header beyond the limit",
       "HTTP/1.1 200 OK\r\nX-Big: " + std::string(300 << 10, 'a') + "\r\n\r\n",
       Fault::kHeaderTooLarge,
       {}},
  };
  for (const Case& c : cases) {
    for (size_t piece : {0, 3}) {
      SCOPED_TRACE(c.name + ", pieces of " + std::to_string(piece));
      ResponseReader reader;
      feed_all(reader, c.stream, piece);
      EXPECT_EQ(reader.fault(), c.fault);
      if (c.fault == Fault::kEndedInBody) {
        EXPECT_EQ(reader.body_remaining(), c.remaining);
      }
    }
  }
}

// The daemon's Content-Length is a claim, not bytes: room grows with what arrives, so a body
// announced as a gigabyte that ends after a few bytes holds room for a few bytes.
TEST(ResponseReader, AnnouncedLengthTakesNoRoomBeforeTheBytesArrive) {
  ResponseReader reader;
  auto progress = reader.feed("HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n{\"Id\":1}");
  ASSERT_TRUE(progress.ok()) << progress.error().message;
  ASSERT_EQ(*progress, ResponseReader::Progress::kNeedMore);
  const Response so_far = reader.take();  // what the reader holds while it waits for the rest
  EXPECT_EQ(so_far.body, "{\"Id\":1}");
  EXPECT_LT(so_far.body.capacity(), size_t{4096});
}

}  // namespace
}  // namespace zefra::http
