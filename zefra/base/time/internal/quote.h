// SPDX-License-Identifier: Apache-2.0
// Quoting of user-supplied text inside error messages: the text is wrapped in double quotes with
// `"` and `\` escaped, and every byte outside printable ASCII written as \xNN, so an error line
// can never carry control characters or broken UTF-8 to a terminal.
#pragma once

#include <string>
#include <string_view>

namespace zefra::time {

std::string quote(std::string_view text);

}  // namespace zefra::time
