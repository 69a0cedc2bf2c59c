// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/memory/internal/give_back.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace zefra::memory::detail {

const char* give_back(const char* from, const char* to) {
  static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(from) + page - 1) / page * page;
  const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(to) / page * page;
  if (last <= first) return from;
  // Only whole pages of the caller's own: the bytes around them may belong to others.
  if (::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0) return from;
  return from + (last - reinterpret_cast<std::uintptr_t>(from));
}

}  // namespace zefra::memory::detail
