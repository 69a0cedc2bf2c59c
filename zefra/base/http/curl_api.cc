// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/http/curl_api.h"

#include <dlfcn.h>

#include <string>

#include "zefra/base/http/symbol.h"

namespace zefra::http {
namespace {

using detail::lookup;

// Opens libcurl with dlopen, fills a table of function pointers by name, and runs libcurl's global
// initialisation before the table is handed out. The outcome is computed once and repeated to
// later callers.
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
  decltype(&::curl_global_init) global_init = nullptr;
  const char* missing = nullptr;  // the first function the library lacks
  auto need = [&](const char* name, auto& slot) {
    if (missing == nullptr && !lookup(library, name, slot)) missing = name;
  };
  need("curl_global_init", global_init);
#define ZEFRA_LOOK_UP(name) need("curl_" #name, api.name);
  ZEFRA_CURL_FUNCTIONS(ZEFRA_LOOK_UP)
#undef ZEFRA_LOOK_UP
  if (missing != nullptr) {
    return make_error(std::string(kLibrary) + " has no function " + missing);
  }
  // Comes after the check for missing functions, because the error path itself calls through
  // api.easy_strerror.
  if (CURLcode code = global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    return make_error(std::string("cannot initialise libcurl: ") + api.easy_strerror(code));
  }
  // Held for the life of the process, like the library itself.
  return static_cast<const CurlApi*>(new CurlApi(api));
}

}  // namespace

Result<const CurlApi*> load_curl_api() {
  // A function-local static is initialised once even if several threads arrive together. A failure
  // is kept as well, so later calls get the same error without a second attempt.
  static const Result<const CurlApi*> loaded = load();
  return loaded;
}

bool curl_loaded() {
  // RTLD_NOLOAD gives a handle only if the library is already present, so asking never loads it.
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return false;
  dlclose(library);  // drops only the reference RTLD_NOLOAD just took
  return true;
}

}  // namespace zefra::http
