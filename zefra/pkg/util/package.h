// SPDX-License-Identifier: Apache-2.0
// The package name that qualifies the display texts of the util package's types.
#pragma once

#include <string_view>

namespace zefra::util {

inline constexpr std::string_view kPackage = "util";

}  // namespace zefra::util
