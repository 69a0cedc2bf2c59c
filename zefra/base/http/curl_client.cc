// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/http/curl_client.h"

#include <cerrno>
#include <new>

#include "zefra/base/http/curl_api.h"
#include "zefra/base/http/request_error.h"
#include "zefra/base/http/tls_names.h"
#include "zefra/base/http/url_parts.h"
#include "zefra/base/strconv/internal/ascii.h"

namespace zefra::http {
namespace {

// Where libcurl hands the body, and whether it stopped for want of memory.
struct BodySink {
  std::string body;
  bool out_of_memory = false;
};

size_t append_body(char* data, size_t size, size_t count, void* sink) {
  auto* s = static_cast<BodySink*>(sink);
  try {
    s->body.append(data, size * count);
  } catch (const std::bad_alloc&) {
    // A short count makes libcurl stop with a write error instead of us unwinding through C.
    s->out_of_memory = true;
    return 0;
  }
  return size * count;
}

// What the header lines of the exchange under way have shown: the last status line's code,
// whether a header block is still open (its blank line not yet seen), and the last Location of
// the latest block.
struct HeaderTrace {
  long last_status = 0;
  bool open = false;
  std::string location;
};

size_t trace_header(char* data, size_t size, size_t count, void* trace) {
  auto* t = static_cast<HeaderTrace*>(trace);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    t->open = true;
    const auto space = line.find(' ');
    long status = 0;
    for (auto i = space + 1; space != std::string_view::npos && i < line.size() && i < space + 4;
         ++i) {
      if (line[i] < '0' || line[i] > '9') break;
      status = status * 10 + (line[i] - '0');
    }
    t->last_status = status;
    t->location.clear();
  } else if (line == "\r\n" || line == "\n") {
    t->open = false;
  } else if (const auto colon = line.find(':');
             colon != std::string_view::npos &&
             strconv::ascii_equal_fold(line.substr(0, colon), "location")) {
    try {
      t->location = trim_header_value(line.substr(colon + 1));
    } catch (const std::bad_alloc&) {
      return 0;  // libcurl stops with a write error
    }
  }
  return size * count;
}

// libcurl hands over each new TLS context before its handshake; `host` is the request's host.
// Where the OpenSSL check cannot be added (another TLS library), libcurl's own name check stands.
CURLcode prepare_tls(CURL*, void* ssl_ctx, void* host) {
  (void)require_subject_alt_name(ssl_ctx, *static_cast<const std::string*>(host));
  return CURLE_OK;
}

}  // namespace

struct CurlClient::State {
  const CurlApi* api = nullptr;
  CURL* handle = nullptr;
  std::string user_agent;
  BodySink sink;
  HeaderTrace headers;
  std::string tls_host;  // the host of the request under way, for its certificate check
  char error_text[CURL_ERROR_SIZE] = {};

  ~State() {
    if (handle != nullptr) api->easy_cleanup(handle);
  }
};

CurlClient::CurlClient(std::unique_ptr<State> state) : state_(std::move(state)) {}
CurlClient::CurlClient(CurlClient&&) noexcept = default;
CurlClient& CurlClient::operator=(CurlClient&&) noexcept = default;
CurlClient::~CurlClient() = default;

Result<CurlClient> CurlClient::create(std::string user_agent) {
  ZEFRA_ASSIGN_OR_RETURN(auto api, load_curl_api());
  auto state = std::make_unique<State>();
  state->api = api;
  state->user_agent = std::move(user_agent);
  state->handle = state->api->easy_init();
  if (state->handle == nullptr) return make_error("cannot create a libcurl handle");

  const CurlApi& c = *state->api;
  CURL* h = state->handle;
  c.easy_setopt(h, CURLOPT_HTTPGET, 1L);
  c.easy_setopt(h, CURLOPT_USERAGENT, state->user_agent.c_str());
  c.easy_setopt(h, CURLOPT_ERRORBUFFER, state->error_text);
  c.easy_setopt(h, CURLOPT_WRITEFUNCTION, &append_body);
  c.easy_setopt(h, CURLOPT_WRITEDATA, &state->sink);
  c.easy_setopt(h, CURLOPT_HEADERFUNCTION, &trace_header);
  c.easy_setopt(h, CURLOPT_HEADERDATA, &state->headers);
  c.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // Redirects are followed by the caller so that each hop gets its own proxy choice.
  c.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  // An image reference may hold "." and ".." segments; they must reach the daemon as written.
  c.easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
  c.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // The proxy is decided per request below; an empty exception list stops libcurl from reading
  // NO_PROXY itself.
  c.easy_setopt(h, CURLOPT_NOPROXY, "");
  c.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  c.easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  c.easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &prepare_tls);
  c.easy_setopt(h, CURLOPT_SSL_CTX_DATA, &state->tls_host);
  return CurlClient(std::move(state));
}

Result<Response> CurlClient::get(const std::string& url, const UrlTarget& target,
                                 const std::string& proxy) {
  State& s = *state_;
  const CurlApi& c = *s.api;
  c.easy_setopt(s.handle, CURLOPT_URL, url.c_str());
  // An empty proxy text tells libcurl to go direct and to ignore its own proxy variables.
  c.easy_setopt(s.handle, CURLOPT_PROXY, proxy.c_str());
  s.tls_host = target.host;
  s.sink = BodySink();
  s.headers = HeaderTrace();
  s.error_text[0] = '\0';

  CURLcode code = c.easy_perform(s.handle);
  if (s.sink.out_of_memory) {
    s.sink = BodySink();  // gives back what the body held
    return request_error(url, "out of memory");
  }
  if (code == CURLE_OUT_OF_MEMORY && s.error_text[0] == '\0') {
    // libcurl before 8.6 also answers a header line longer than it accepts (100 KiB) this way,
    // without a word: a header block still open when it gave up names that cause.
    return request_error(url, s.headers.open ? "response header too large" : "out of memory");
  }
  // A final 101 ends HTTP on the connection; libcurl waits for another status line and then
  // finds the connection closed. The status is the answer, with no body.
  if (code == CURLE_GOT_NOTHING && s.headers.last_status == 101 && !s.headers.open) {
    return Response{101, std::string(), std::string()};
  }
  if (code != CURLE_OK) {
    long os_errno = 0;
    c.easy_getinfo(s.handle, CURLINFO_OS_ERRNO, &os_errno);
    if (code == CURLE_COULDNT_CONNECT && os_errno == ECONNREFUSED) {
      return request_error(url, "connection refused", ECONNREFUSED);
    }
    return request_error(url, s.error_text[0] != '\0' ? s.error_text : c.easy_strerror(code));
  }
  long status = 0;
  c.easy_getinfo(s.handle, CURLINFO_RESPONSE_CODE, &status);
  Response response{static_cast<int>(status), std::move(s.sink.body),
                    std::move(s.headers.location)};
  s.sink = BodySink();
  return response;
}

}  // namespace zefra::http
