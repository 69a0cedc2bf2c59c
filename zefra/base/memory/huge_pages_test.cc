// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/memory/internal/huge_pages.h"

#include <gtest/gtest.h>

#include <vector>

namespace zefra::memory {
namespace {

constexpr std::uintptr_t kMiB = std::uintptr_t{1} << 20;

// Only whole huge pages inside the block are advised, and only for a large block.
TEST(HugePages, SpanIsTheWholeHugePagesInside) {
  struct Case {
    std::uintptr_t begin;
    std::size_t size;
    std::uintptr_t first, last;  // equal: nothing advised
  };
  const Case cases[] = {
      {0, 0, 0, 0},
      {64 * kMiB, kAdvisedFrom - 1, 0, 0},                   // too small, however aligned
      {64 * kMiB, kAdvisedFrom, 64 * kMiB, 72 * kMiB},       // aligned both ends
      {64 * kMiB + 16, kAdvisedFrom, 66 * kMiB, 72 * kMiB},  // the partial first page is left
      {64 * kMiB + 16, 9 * kMiB, 66 * kMiB, 72 * kMiB},      // and the partial last one
      {63 * kMiB, 10 * kMiB, 64 * kMiB, 72 * kMiB},
      {2 * kMiB - 1, kAdvisedFrom, 2 * kMiB, 8 * kMiB},
  };
  for (const Case& c : cases) {
    const PageSpan span = huge_page_span(c.begin, c.size);
    EXPECT_EQ(span.last - span.first, c.last - c.first) << c.begin << " + " << c.size;
    if (c.first != c.last) {
      EXPECT_EQ(span.first, c.first) << c.begin << " + " << c.size;
      EXPECT_EQ(span.last, c.last) << c.begin << " + " << c.size;
    }
  }
}

// Marks each 4 KiB page of a block, advises it, and tells whether every mark is still there.
bool advice_keeps_marks(std::size_t size) {
  std::vector<unsigned char> block(size);
  for (std::size_t i = 0; i < size; i += 4096) block[i] = static_cast<unsigned char>(i / 4096 + 1);
  advise_huge_pages(block.data(), size);
  for (std::size_t i = 0; i < size; i += 4096) {
    if (block[i] != static_cast<unsigned char>(i / 4096 + 1)) return false;
  }
  return true;
}

// Advising a block that holds data, or one too small to advise, leaves its contents as they are.
TEST(HugePages, AdviceKeepsTheContents) {
  EXPECT_TRUE(advice_keeps_marks(100));
  EXPECT_TRUE(advice_keeps_marks(kAdvisedFrom - 1));
  EXPECT_TRUE(advice_keeps_marks(3 * kAdvisedFrom + 5));
}

}  // namespace
}  // namespace zefra::memory
