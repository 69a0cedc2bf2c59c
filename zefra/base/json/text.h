// SPDX-License-Identifier: Apache-2.0
// Writing JSON string literals, and reading those that the syntax check has already accepted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zefra::json::detail {

// Room that write_quoted needs at most: every byte may become a six-byte escape.
constexpr std::size_t quoted_size_bound(std::size_t n) { return 6 * n + 2; }

// Writes `text` as a JSON string literal (see json::quote) into `dst`, which must have room for
// quoted_size_bound(text.size()) bytes; returns the end of what was written.
char* write_quoted(char* dst, std::string_view text);

// Reads the valid string literal starting at `p` (its opening quote) and leaves `p` after the
// closing quote. Returns the content as a view into the input when it needs no change (no escape,
// ASCII only); otherwise decodes it into `scratch` and returns a view of that. Escapes \uXXXX
// join surrogate pairs; lone surrogates and bytes that are not valid UTF-8 become U+FFFD.
std::string_view read_string(const char*& p, std::string& scratch);

// Skips the valid string literal starting at `p`.
void skip_string(const char*& p);

}  // namespace zefra::json::detail
