// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/memory/internal/huge_pages.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zefra::memory {

PageSpan huge_page_span(std::uintptr_t begin, std::size_t size) {
  if (size < kAdvisedFrom) return {};
  const std::uintptr_t mask = ~(std::uintptr_t{kHugePage} - 1);
  const std::uintptr_t first = (begin + kHugePage - 1) & mask;
  const std::uintptr_t last = (begin + size) & mask;
  if (last <= first) return {};
  return {first, last};
}

void detail::advise_huge_pages_within(const void* block, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const PageSpan span = huge_page_span(reinterpret_cast<std::uintptr_t>(block), size);
  if (span.first == span.last) return;
  // A hint: where it is not taken, the pages are simply the usual ones.
  (void)::madvise(reinterpret_cast<void*>(span.first), span.last - span.first, MADV_HUGEPAGE);
#else
  (void)block;
  (void)size;
#endif
}

}  // namespace zefra::memory
