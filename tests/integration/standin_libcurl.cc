// SPDX-License-Identifier: Apache-2.0
// A libcurl.so.4 that loads but cannot serve, for what a real libcurl cannot be made to do.
// Built as is, it defines none of libcurl's functions; with ZEFRA_STANDIN_INIT_FAILS it defines
// every function the client looks up, and its initialisation fails.
#ifdef ZEFRA_STANDIN_INIT_FAILS
#include <curl/curl.h>

extern "C" {
CURLcode curl_global_init(long) { return CURLE_FAILED_INIT; }
CURL* curl_easy_init() { return nullptr; }
CURLcode curl_easy_setopt(CURL*, CURLoption, ...) { return CURLE_FAILED_INIT; }
CURLcode curl_easy_perform(CURL*) { return CURLE_FAILED_INIT; }
CURLcode curl_easy_getinfo(CURL*, CURLINFO, ...) { return CURLE_FAILED_INIT; }
const char* curl_easy_strerror(CURLcode) { return "the stand-in refuses to start"; }
void curl_easy_cleanup(CURL*) {}
}
#else
extern "C" int zefra_hollow_libcurl() { return 0; }
#endif
