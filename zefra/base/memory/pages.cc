// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/memory/internal/pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>
#include <utility>

namespace zefra::memory {

namespace {
std::size_t page_size() {
  static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}
}  // namespace

Pages::Pages(std::size_t size) {
  const std::size_t page = page_size();
  // Rounds up to whole pages: with 4096-byte pages, 5000 becomes 8192.
  size_ = (size + page - 1) / page * page;
  // Near the top of std::size_t the sum wraps around and comes out smaller than `size`.
  if (size_ < size) throw std::bad_alloc();
  void* mapped = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // A size of 0 also ends here, since mmap refuses an empty mapping.
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<char*>(mapped);
}

Pages::Pages(Pages&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      released_(std::exchange(other.released_, 0)) {}

Pages& Pages::operator=(Pages&& other) noexcept {
  if (this != &other) {
    // Unmaps the pages held so far, before their address is overwritten.
    reset();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    released_ = std::exchange(other.released_, 0);
  }
  return *this;
}

void Pages::release_front(std::size_t end) {
  if (end > size_) end = size_;
  const std::size_t whole = end / page_size() * page_size();
  // Nothing new to unmap; an emptied object also returns here, as its `size_` of 0 clamps `end` to
  // 0.
  if (whole <= released_) return;
  (void)::munmap(data_ + released_, whole - released_);
  released_ = whole;
}

void Pages::reset() {
  // Skips the released front, whose addresses another mapping may have taken since.
  if (data_ != nullptr && released_ < size_) (void)::munmap(data_ + released_, size_ - released_);
  data_ = nullptr;
  size_ = 0;
  released_ = 0;
}

}  // namespace zefra::memory
