// Host-name checking for https as current TLS clients do it: the name must stand among the
// certificate's subject alternative names (DNS names, or IP addresses for an address). libcurl
// alone still accepts a certificate that carries the name only in its subject's common name; this
// adds OpenSSL's own check with the common name excluded, inside the certificate verification, so
// such a certificate fails before anything is sent.
#pragma once

#include <string>

namespace zefra::http {

// Makes verification through `ssl_ctx` (an OpenSSL SSL_CTX) check `host` against the subject
// alternative names only. False when that could not be arranged: libcurl's TLS library is not
// OpenSSL (or not loaded yet), or OpenSSL refused the name.
bool require_subject_alt_name(void* ssl_ctx, const std::string& host);

}  // namespace zefra::http
