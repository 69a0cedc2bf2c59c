// SPDX-License-Identifier: Apache-2.0
// The order in which the writer puts text map keys: letters compare by code point, a non-letter
// sorts before a letter, and runs of digits compare by their numeric value, so "a2" comes before
// "a10" and "_x" before "ax". A key that is the beginning of another comes first.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace zefra::yaml {

bool natural_less(std::string_view a, std::string_view b);

// The positions of `keys` in natural order; each key is decoded once, not at every comparison.
std::vector<std::size_t> natural_order(const std::vector<std::string_view>& keys);

}  // namespace zefra::yaml
