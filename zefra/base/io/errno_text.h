// SPDX-License-Identifier: Apache-2.0
// Error-number texts, the same in every locale and thread.
#pragma once

#include <string>

namespace zefra::io {

// As the C library words it ("Connection refused"), the form curl's messages carry.
std::string errno_description(int error_number);

// In the lower-case form Go's syscall package prints ("connection refused"), which the engine
// client's socket errors follow.
std::string errno_text(int error_number);

}  // namespace zefra::io
