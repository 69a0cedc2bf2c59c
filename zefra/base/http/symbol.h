// SPDX-License-Identifier: Apache-2.0
// Function lookup in a library loaded at run time (libcurl, and the OpenSSL it brings in).
#pragma once

#include <dlfcn.h>

namespace zefra::http::detail {

// Stores the address of `name` in `library` into `slot`, typed as the slot; false when the
// library has no such symbol.
template <class F>
bool lookup(void* library, const char* name, F& slot) {
  slot = reinterpret_cast<F>(dlsym(library, name));
  return slot != nullptr;
}

}  // namespace zefra::http::detail
