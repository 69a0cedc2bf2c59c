// SPDX-License-Identifier: Apache-2.0
// Stops the program for faults that only the program's own code can cause (registering a kind
// that is not a reference to a record, copying an object that cannot be copied). Everything
// else is reported as an error value.
#pragma once

#include <string_view>

namespace zefra::conversion {

// Writes "panic: <message>" and a line feed to standard error and exits with status 2.
[[noreturn]] void Panic(std::string_view message);

}  // namespace zefra::conversion
