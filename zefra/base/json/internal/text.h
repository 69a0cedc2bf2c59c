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
// The same without the quotes: room for escaped_size_bound(text.size()) bytes.
constexpr std::size_t escaped_size_bound(std::size_t n) { return 6 * n; }
char* write_escaped(char* dst, std::string_view text);

// A long text is escaped piece by piece, so that the room taken for the worst case stays small
// whatever the text's length. The length of `text`'s first piece of at most `limit` bytes (all of
// it when it is no longer): it ends where a character starts, so each piece is escaped exactly as
// the whole text would be.
std::size_t escaped_piece(std::string_view text, std::size_t limit);

// Reads the valid string literal starting at `p` (its opening quote) and leaves `p` after the
// closing quote. Returns the content as a view into the input when it needs no change (no escape,
// ASCII only); otherwise decodes it into `scratch` and returns a view of that. Escapes \uXXXX
// join surrogate pairs; lone surrogates and bytes that are not valid UTF-8 become U+FFFD.
std::string_view read_string(const char*& p, std::string& scratch);

// Skips the valid string literal starting at `p`.
void skip_string(const char*& p);

}  // namespace zefra::json::detail
