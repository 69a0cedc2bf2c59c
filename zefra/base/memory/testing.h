// SPDX-License-Identifier: Apache-2.0
// For tests that run a step under an address-space limit: the limit is counted from what the
// process holds once the step's data is made, so that it falls in the same place on every run.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>

namespace zefra::memory {

// Whether this is a build with AddressSanitizer, whose red zones make frames larger and which
// keeps freed memory aside, so that measurements of the memory a step takes mean nothing there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// Whether an address-space limit means here what it means in a release: AddressSanitizer
// reserves far more address space than any such limit, so tests that set one skip under it.
inline constexpr bool kAddressSpaceLimitsApply = !kAddressSanitizer;

// The bytes of the line `field` ("VmRSS", "VmHWM", ...) of /proc/self/status, which counts them
// in kilobytes; 0 where there is no such line.
inline std::size_t status_bytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
      return std::stoul(line.substr(field.size() + 1)) * 1024;
    }
  }
  return 0;
}

// The bytes of address space the process holds now (VmSize); 0 where that cannot be read.
inline std::size_t address_space_in_use() { return status_bytes("VmSize"); }

}  // namespace zefra::memory
