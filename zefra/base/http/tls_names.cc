// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/http/tls_names.h"

#include <arpa/inet.h>
#include <dlfcn.h>

#include <cstddef>

#include "zefra/base/http/symbol.h"

// OpenSSL's own types, only ever handled through pointers.
struct ssl_ctx_st;
struct X509_VERIFY_PARAM_st;

namespace zefra::http {
namespace {

using detail::lookup;

// X509_CHECK_FLAG_NEVER_CHECK_SUBJECT: never fall back to the subject's common name.
constexpr unsigned int kNeverCheckSubject = 0x20;

// Looked up in the OpenSSL that libcurl brought in: nothing of OpenSSL is linked into us, and its
// headers are not needed to build.
struct OpenSsl {
  X509_VERIFY_PARAM_st* (*ctx_get0_param)(ssl_ctx_st*) = nullptr;
  void (*set_hostflags)(X509_VERIFY_PARAM_st*, unsigned int) = nullptr;
  int (*set1_host)(X509_VERIFY_PARAM_st*, const char*, size_t) = nullptr;
  int (*set1_ip_asc)(X509_VERIFY_PARAM_st*, const char*) = nullptr;
};

void* loaded(const char* const* names) {
  for (const char* const* name = names; *name != nullptr; ++name) {
    if (void* library = dlopen(*name, RTLD_NOW | RTLD_NOLOAD)) return library;
  }
  return nullptr;
}

const OpenSsl* find_openssl() {
  static const char* const kSsl[] = {"libssl.so.3", "libssl.so.1.1", nullptr};
  static const char* const kCrypto[] = {"libcrypto.so.3", "libcrypto.so.1.1", nullptr};
  // The handles keep the libraries' reference counts up for the life of the process, as libcurl
  // keeps them loaded anyway.
  void* ssl = loaded(kSsl);
  void* crypto = loaded(kCrypto);
  if (ssl == nullptr || crypto == nullptr) return nullptr;
  OpenSsl o;
  if (!lookup(ssl, "SSL_CTX_get0_param", o.ctx_get0_param) ||
      !lookup(crypto, "X509_VERIFY_PARAM_set_hostflags", o.set_hostflags) ||
      !lookup(crypto, "X509_VERIFY_PARAM_set1_host", o.set1_host) ||
      !lookup(crypto, "X509_VERIFY_PARAM_set1_ip_asc", o.set1_ip_asc)) {
    return nullptr;
  }
  return new OpenSsl(o);
}

const OpenSsl* openssl() {
  static const OpenSsl* found = find_openssl();
  return found;
}

bool is_ip_address(const std::string& host) {
  unsigned char address[16];
  return inet_pton(AF_INET, host.c_str(), address) == 1 ||
         inet_pton(AF_INET6, host.c_str(), address) == 1;
}

}  // namespace

bool require_subject_alt_name(void* ssl_ctx, const std::string& host) {
  const OpenSsl* o = openssl();
  if (o == nullptr || ssl_ctx == nullptr) return false;
  X509_VERIFY_PARAM_st* param = o->ctx_get0_param(static_cast<ssl_ctx_st*>(ssl_ctx));
  if (param == nullptr) return false;
  o->set_hostflags(param, kNeverCheckSubject);
  if (is_ip_address(host)) return o->set1_ip_asc(param, host.c_str()) == 1;
  return o->set1_host(param, host.c_str(), host.size()) == 1;
}

}  // namespace zefra::http
