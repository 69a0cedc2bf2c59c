// SPDX-License-Identifier: Apache-2.0
// The request path of one image inspection.
#pragma once

#include <string>
#include <string_view>

#include "zefra/base/error/error.h"

namespace zefra::engine {

// Refuses a reference with an empty, "." or ".." segment between its "/" separators ("", "web/",
// "/web", "a//b", "./x", "web/.."). The engine cleans such a path before routing it, so the
// request would name another image, or leave /images/ altogether. No reference the engine accepts
// has such a segment. Error: `reference has an empty, "." or ".." path segment`.
VoidResult check_reference(std::string_view reference);

// "/images/" + reference + "/json" for a reference that passed check_reference. The reference
// keeps its "/" separators; only bytes that would change the request's meaning or could not stand
// raw in a request line are percent-encoded: "?", "#", "%", space, control bytes and non-ASCII
// bytes.
std::string image_record_path(std::string_view reference);

}  // namespace zefra::engine
