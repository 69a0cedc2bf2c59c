// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/memory/internal/give_back.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace zefra::memory {
namespace {

using detail::give_back;

const std::size_t kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));

// A buffer of `pages` whole pages that starts `offset` bytes into its first one, each byte
// marked, as a large allocation that does not start on a page would be.
class Buffer {
 public:
  Buffer(std::size_t pages, std::size_t offset)
      : storage_(std::make_unique<char[]>((pages + 2) * kPage)) {
    const auto base = reinterpret_cast<std::uintptr_t>(storage_.get());
    start_ = reinterpret_cast<char*>((base + kPage - 1) / kPage * kPage) + offset;
    size_ = pages * kPage - offset;
    for (std::size_t i = 0; i < size_; ++i) start_[i] = mark(i);
  }
  char* start() const { return start_; }
  static char mark(std::size_t i) { return static_cast<char>(i % 251 + 1); }
  // Whether the byte at `i` holds its mark, and whether it is zero.
  bool marked(std::size_t i) const { return start_[i] == mark(i); }
  // Whether the page holding byte `i` is resident.
  bool resident(std::size_t i) const {
    unsigned char in = 0;
    const auto at = reinterpret_cast<std::uintptr_t>(start_ + i) / kPage * kPage;
    EXPECT_EQ(::mincore(reinterpret_cast<void*>(at), 1, &in), 0);
    return (in & 1) != 0;
  }

 private:
  std::unique_ptr<char[]> storage_;
  char* start_;
  std::size_t size_;
};

// Only the whole pages inside the range are given back: they read as zero and are no longer
// resident, while the partial pages at either end, and everything outside, keep their bytes. A
// second call goes on where the first ended.
TEST(GiveBack, WholePagesInsideTheRangeOnly) {
  constexpr std::size_t kOffset = 16;
  Buffer buffer(12, kOffset);
  char* const start = buffer.start();
  // [start, start + 3 pages + 5): the first partial page stays, two whole pages go.
  const char* end = give_back(start, start + 3 * kPage + 5);
  const std::size_t first_whole = kPage - kOffset;  // byte index where page 1 begins
  EXPECT_EQ(end, start + first_whole + 2 * kPage);
  for (std::size_t i : {std::size_t{0}, first_whole - 1}) {
    EXPECT_TRUE(buffer.marked(i)) << i;
  }
  // Residence first: reading a page back brings it in again.
  for (std::size_t i = first_whole; i < first_whole + 2 * kPage; i += kPage / 2) {
    EXPECT_FALSE(buffer.resident(i)) << i;
  }
  for (std::size_t i = first_whole; i < first_whole + 2 * kPage; i += kPage / 2) {
    EXPECT_EQ(start[i], 0) << i;
  }
  EXPECT_TRUE(buffer.marked(first_whole + 2 * kPage));
  // Going on from there to the middle of a later page gives back the pages in between.
  const char* next = give_back(end, start + first_whole + 6 * kPage + 7);
  EXPECT_EQ(next, start + first_whole + 6 * kPage);
  EXPECT_EQ(start[first_whole + 5 * kPage], 0);
  EXPECT_TRUE(buffer.marked(first_whole + 6 * kPage));
  EXPECT_TRUE(buffer.marked(first_whole + 6 * kPage + 7));
  // Given-back memory is still the caller's to write.
  start[first_whole] = 'x';
  EXPECT_EQ(start[first_whole], 'x');
}

// A range that holds no whole page gives back nothing.
TEST(GiveBack, LessThanAPageGivesNothingBack) {
  Buffer buffer(3, 100);
  char* const start = buffer.start();
  struct Case {
    std::size_t from, to;
  };
  const Case cases[] = {{0, 0}, {0, kPage - 101}, {10, kPage}, {kPage - 100, 2 * kPage - 101}};
  for (const Case& c : cases) {
    EXPECT_EQ(give_back(start + c.from, start + c.to), start + c.from) << c.from << ".." << c.to;
  }
  for (std::size_t i = 0; i < 3 * kPage - 100; ++i) ASSERT_TRUE(buffer.marked(i)) << i;
}

}  // namespace
}  // namespace zefra::memory
