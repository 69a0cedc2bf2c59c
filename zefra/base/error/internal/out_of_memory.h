// SPDX-License-Identifier: Apache-2.0
// Running out of memory as an error value: a library call reports it like any other failure and
// the caller decides whether to stop, instead of an exception ending the process.
#pragma once

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "zefra/base/error/error.h"

namespace zefra {

inline constexpr std::string_view kOutOfMemory = "out of memory";

// Runs `step`, which returns a Result or a VoidResult. When an allocation in it fails, or a
// container is asked for more than it can ever hold, the result is the error "out of memory";
// whatever the step had made is released as the exception leaves it.
template <class Step>
auto out_of_memory_as_error(Step&& step) noexcept -> decltype(step()) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return make_error(std::string(kOutOfMemory));
}

}  // namespace zefra
