// SPDX-License-Identifier: Apache-2.0
// Standard base64 (RFC 4648 alphabet with "+" and "/", padded with "="), as JSON writes byte
// strings and YAML writes !!binary scalars.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "zefra/base/error/error.h"

namespace zefra::strconv {

// Appends the encoding of `bytes` on one line.
void append_base64(std::string& out, std::string_view bytes);

// Appends the encoding of `bytes`; an encoding of `width` characters or more is cut into lines
// of `width`, each ending in a line feed, so that long data reads as a block.
void append_base64_lines(std::string& out, std::string_view bytes, std::size_t width);

// Decodes padded base64. The bytes in `ignored` are skipped wherever they stand (a folded text
// carries line breaks). Error: "illegal base64 data at input byte N", N counting every byte of
// `text`.
Result<std::string> decode_base64(std::string_view text, std::string_view ignored = "\r\n");

}  // namespace zefra::strconv
