// SPDX-License-Identifier: Apache-2.0
// libcurl, loaded at run time: linking it would cost every run about 13 ms of start-up (it drags
// in some thirty shared libraries), while only https (and proxies other than http ones) need it.
#pragma once

#include <curl/curl.h>

#include "zefra/base/error/error.h"

namespace zefra::http {

// The few libcurl functions the TCP client calls, looked up in libcurl.so.4.
struct CurlApi {
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  const char* (*easy_strerror)(CURLcode);
  void (*easy_cleanup)(CURL*);
};

// Loads libcurl.so.4 once per process and initialises it; the library stays loaded until exit.
// Fails with a text that says what is missing and why it is needed.
Result<const CurlApi*> load_curl_api();

// Whether libcurl has been loaded into this process (by us or by anyone else).
bool curl_loaded();

}  // namespace zefra::http
