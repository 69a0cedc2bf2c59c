// SPDX-License-Identifier: Apache-2.0
// The heap bytes a benchmark holds, as glibc's allocator counts them.
#pragma once

#include <malloc.h>

#include <cstddef>

namespace zefra::bench {

// Bytes in use in the heap, small blocks and mapped ones.
inline std::size_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

}  // namespace zefra::bench
