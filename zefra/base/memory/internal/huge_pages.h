// SPDX-License-Identifier: Apache-2.0
// A hint for large blocks that are about to be filled from start to end: the kernel may back them
// with huge pages, so that a block of a hundred megabytes costs some fifty first touches instead
// of twenty-five thousand. On a virtual machine each first touch of a 4 KiB page costs several
// microseconds, which made them a third of the time spent decoding and encoding long lists.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zefra::memory {

// The size of a huge page, and the least block worth the hint: a smaller one would gain little
// and could keep up to two huge pages' worth of memory that is never written.
inline constexpr std::size_t kHugePage = std::size_t{2} << 20;
inline constexpr std::size_t kAdvisedFrom = std::size_t{8} << 20;

// The whole huge pages inside [begin, begin + size), as [first, last) addresses; empty
// (first == last) for a block smaller than kAdvisedFrom.
struct PageSpan {
  std::uintptr_t first = 0;
  std::uintptr_t last = 0;
};
PageSpan huge_page_span(std::uintptr_t begin, std::size_t size);

namespace detail {
void advise_huge_pages_within(const void* block, std::size_t size);
}  // namespace detail

// Advises the kernel to back the huge pages inside the block with huge pages
// (madvise MADV_HUGEPAGE), when the block is large enough; the block's contents, and everything
// else, stay as they are. Only a hint: nothing happens where the system does not take it
// (transparent huge pages off, another kernel), and a failure is ignored. A smaller block costs
// one comparison. The advice stays with the memory: where the allocator keeps it, once the block
// is freed, for other blocks, those may be given huge pages too.
inline void advise_huge_pages(const void* block, std::size_t size) {
  if (size >= kAdvisedFrom) detail::advise_huge_pages_within(block, size);
}

}  // namespace zefra::memory
