// SPDX-License-Identifier: Apache-2.0
// Error-number texts in the lower-case form Go's syscall package prints ("connection refused"),
// which the engine client's socket errors follow.
#pragma once

#include <string>

namespace zefra::io {

std::string errno_text(int error_number);

}  // namespace zefra::io
