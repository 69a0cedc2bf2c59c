// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/http/curl_api.h"

#include <dlfcn.h>

#include <string>

#include "zefra/base/http/symbol.h"

namespace zefra::http {
namespace {

using detail::lookup;

constexpr const char* kLibrary = "libcurl.so.4";

Result<const CurlApi*> load() {
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    return make_error(
        std::string("cannot load ") + kLibrary +
        " (libcurl is needed for https endpoints and for proxies other than http ones): " +
        (why != nullptr ? why : "unknown error"));
  }
  CurlApi api{};
  CURLcode (*global_init)(long) = nullptr;
  const char* missing = nullptr;
  if (!lookup(library, "curl_global_init", global_init))
    missing = "curl_global_init";
  else if (!lookup(library, "curl_easy_init", api.easy_init))
    missing = "curl_easy_init";
  else if (!lookup(library, "curl_easy_setopt", api.easy_setopt))
    missing = "curl_easy_setopt";
  else if (!lookup(library, "curl_easy_perform", api.easy_perform))
    missing = "curl_easy_perform";
  else if (!lookup(library, "curl_easy_getinfo", api.easy_getinfo))
    missing = "curl_easy_getinfo";
  else if (!lookup(library, "curl_easy_strerror", api.easy_strerror))
    missing = "curl_easy_strerror";
  else if (!lookup(library, "curl_easy_cleanup", api.easy_cleanup))
    missing = "curl_easy_cleanup";
  if (missing != nullptr) {
    return make_error(std::string(kLibrary) + " has no function " + missing);
  }
  if (CURLcode code = global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    return make_error(std::string("cannot initialise libcurl: ") + api.easy_strerror(code));
  }
  // Held for the life of the process, like the library itself.
  return static_cast<const CurlApi*>(new CurlApi(api));
}

}  // namespace

Result<const CurlApi*> load_curl_api() {
  static const Result<const CurlApi*> loaded = load();
  return loaded;
}

bool curl_loaded() {
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return false;
  dlclose(library);  // drops only the reference RTLD_NOLOAD just took
  return true;
}

}  // namespace zefra::http
