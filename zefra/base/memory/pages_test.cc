// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/memory/internal/pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace zefra::memory {
namespace {

const std::size_t kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));

// Whether the page at `at` is still mapped.
bool mapped(const char* at) {
  unsigned char resident = 0;
  void* page = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(at) / kPage * kPage);
  if (::mincore(page, 1, &resident) == 0) return true;
  EXPECT_EQ(errno, ENOMEM);
  return false;
}

// Fills every byte of the pages with a mark of its page.
void mark(Pages& pages) {
  for (std::size_t i = 0; i < pages.size(); ++i) pages.data()[i] = static_cast<char>(i / kPage + 1);
}
bool marked(const Pages& pages, std::size_t from) {
  for (std::size_t i = from; i < pages.size(); ++i) {
    if (pages.data()[i] != static_cast<char>(i / kPage + 1)) return false;
  }
  return true;
}

// Giving back the front unmaps its whole pages only, in steps that may end inside a page, and
// leaves every byte after them as it was.
TEST(Pages, ReleasedFrontIsGivenBackAndTheRestKept) {
  Pages pages(5 * kPage - 10);
  ASSERT_EQ(pages.size(), 5 * kPage);
  mark(pages);
  struct Step {
    std::size_t end;       // release_front(end)
    std::size_t unmapped;  // pages given back in all, after it
  };
  const Step steps[] = {
      {0, 0},         {kPage - 1, 0},     {kPage, 1},
      {kPage + 1, 1}, {3 * kPage - 1, 2}, {kPage, 2},  // a front already given back stays so
      {3 * kPage, 3}, {100 * kPage, 5},                // past the end: everything
  };
  for (const Step& s : steps) {
    pages.release_front(s.end);
    for (std::size_t p = 0; p < 5; ++p) {
      EXPECT_EQ(mapped(pages.data() + p * kPage), p >= s.unmapped) << s.end << ", page " << p;
    }
    EXPECT_TRUE(marked(pages, std::min(s.unmapped * kPage, pages.size()))) << s.end;
  }
}

// Moved pages belong to their new owner alone: the old one gives back nothing of them.
TEST(Pages, MovedPagesHaveOneOwner) {
  Pages first(3 * kPage);
  mark(first);
  first.release_front(kPage);
  char* const data = first.data();
  Pages second(std::move(first));
  EXPECT_EQ(first.data(), nullptr);
  first.reset();
  first.release_front(3 * kPage);
  EXPECT_EQ(second.data(), data);
  EXPECT_TRUE(marked(second, kPage));
  std::vector<Pages> moved;
  moved.push_back(std::move(second));
  moved.emplace_back(kPage);
  EXPECT_TRUE(marked(moved[0], kPage));
  Pages third(kPage);
  third = std::move(moved[0]);
  EXPECT_TRUE(marked(third, kPage));
  third.reset();
  // Nothing was mapped since: the addresses are free.
  EXPECT_FALSE(mapped(data + kPage));
  EXPECT_FALSE(mapped(data + 2 * kPage));
}

// A size the system cannot map is std::bad_alloc, for the callers' out-of-memory handling.
TEST(Pages, NoRoomIsBadAlloc) {
  EXPECT_THROW(Pages(std::size_t{1} << 62), std::bad_alloc);
  EXPECT_THROW(Pages(~std::size_t{0}), std::bad_alloc);
}

}  // namespace
}  // namespace zefra::memory
