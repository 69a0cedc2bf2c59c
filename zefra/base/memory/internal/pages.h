// SPDX-License-Identifier: Apache-2.0
// Memory mapped for one owner, page by page, whose front can be given back to the system while
// the rest is still in use: a large buffer copied out piece by piece then never holds the copy
// and itself whole at once.
#pragma once

#include <cstddef>

namespace zefra::memory {

class Pages {
 public:
  Pages() = default;
  // At least `size` bytes, not touched yet; throws std::bad_alloc when the system has no room.
  explicit Pages(std::size_t size);
  ~Pages() { reset(); }
  Pages(Pages&& other) noexcept;
  Pages& operator=(Pages&& other) noexcept;
  Pages(const Pages&) = delete;
  Pages& operator=(const Pages&) = delete;

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

  // Gives back the whole pages of [data(), data() + end): their bytes are no longer to be used.
  void release_front(std::size_t end);
  // Gives back every page.
  void reset();

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t released_ = 0;  // the front given back, whole pages
};

}  // namespace zefra::memory
