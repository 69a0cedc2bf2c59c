// SPDX-License-Identifier: Apache-2.0
// For tests that run a step under an address-space limit: the limit is counted from what the
// process holds once the step's data is made, so that it falls in the same place on every run.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>

namespace zefra::memory {

// The bytes of address space the process holds now (VmSize); 0 where that cannot be read.
inline std::size_t address_space_in_use() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmSize:")) return std::stoul(line.substr(7)) * 1024;
  }
  return 0;
}

}  // namespace zefra::memory
