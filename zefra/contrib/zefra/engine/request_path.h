// SPDX-License-Identifier: Apache-2.0
// The request path of one image inspection.
#pragma once

#include <string>
#include <string_view>

namespace zefra::engine {

// "/images/" + reference + "/json". The reference keeps its "/" separators and any "." or ".."
// segment as written; only bytes that would change the request's meaning or could not stand raw
// in a request line are percent-encoded: "?", "#", "%", space, control bytes and non-ASCII bytes.
std::string image_record_path(std::string_view reference);

}  // namespace zefra::engine
