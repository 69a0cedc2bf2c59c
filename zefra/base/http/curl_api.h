// SPDX-License-Identifier: Apache-2.0
// libcurl, loaded at run time: linking it would cost every run about 13 ms of start-up (it drags
// in some thirty shared libraries), while only https (and proxies other than http ones) need it.
#pragma once

#include <curl/curl.h>

#include "zefra/base/error/error.h"

namespace zefra::http {

// The few libcurl functions the TCP client calls, each named once: the member `easy_init` is
// libcurl's curl_easy_init, looked up in libcurl.so.4 and typed as libcurl declares it.
#define ZEFRA_CURL_FUNCTIONS(X) \
  X(easy_init)                  \
  X(easy_setopt)                \
  X(easy_perform)               \
  X(easy_getinfo)               \
  X(easy_strerror)              \
  X(easy_cleanup)

struct CurlApi {
#define ZEFRA_CURL_MEMBER(name) decltype(&::curl_##name) name;
  ZEFRA_CURL_FUNCTIONS(ZEFRA_CURL_MEMBER)
#undef ZEFRA_CURL_MEMBER
};

// Loads libcurl.so.4 once per process and initialises it; the library stays loaded until exit.
// Fails with a text that says what is missing and why it is needed.
Result<const CurlApi*> load_curl_api();

// Whether libcurl has been loaded into this process (by us or by anyone else).
bool curl_loaded();

}  // namespace zefra::http
