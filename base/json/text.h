// Reading JSON string literals that the syntax check has already accepted.
#pragma once

#include <string>
#include <string_view>

namespace zefra::json::detail {

// Reads the valid string literal starting at `p` (its opening quote) and leaves `p` after the
// closing quote. Returns the content as a view into the input when it needs no change (no escape,
// ASCII only); otherwise decodes it into `scratch` and returns a view of that. Escapes \uXXXX
// join surrogate pairs; lone surrogates and bytes that are not valid UTF-8 become U+FFFD.
std::string_view read_string(const char*& p, std::string& scratch);

// Skips the valid string literal starting at `p`.
void skip_string(const char*& p);

}  // namespace zefra::json::detail
