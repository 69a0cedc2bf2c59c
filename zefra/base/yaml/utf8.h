// UTF-8 helpers shared by the writer's text rules and key order.
#pragma once

#include <cstddef>
#include <string_view>

namespace zefra::yaml {

// Decodes the code point at `pos`, advancing `pos`. A byte that does not start a valid sequence
// (overlong forms, surrogates and values above U+10FFFF included) yields U+FFFD and advances by
// one byte.
char32_t decode_rune(std::string_view text, std::size_t& pos);

// Whether the whole text is valid UTF-8 by the rules above.
bool valid_utf8(std::string_view text);

}  // namespace zefra::yaml
