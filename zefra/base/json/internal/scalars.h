// SPDX-License-Identifier: Apache-2.0
// Numbers in JSON text: their written forms and their reading.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zefra::json::detail {

void append_int(std::string& out, std::int64_t v);
void append_uint(std::string& out, std::uint64_t v);

// The shortest text that reads back as the same float of `bits` (32 or 64): plain decimals,
// switching to exponent form (1e-7, 1e+21) below 1e-6 and from 1e21 on. `v` must be finite.
void append_float(std::string& out, double v, int bits);

// The float's text as "json: unsupported value: ..." shows a non-finite one: NaN, +Inf, -Inf.
std::string non_finite_text(double v);

// A JSON number literal as an integer of `bits` width; nullopt when it has a fraction or an
// exponent or does not fit.
std::optional<std::int64_t> parse_int(std::string_view literal, int bits);
std::optional<std::uint64_t> parse_uint(std::string_view literal, int bits);
// A JSON number literal as a float of `bits` width; nullopt when it is too large for it.
std::optional<double> parse_float(std::string_view literal, int bits);

}  // namespace zefra::json::detail
