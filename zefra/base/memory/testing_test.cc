// SPDX-License-Identifier: Apache-2.0
// The test helpers that read and limit the process's memory, on mappings of a known size.
#include "zefra/base/memory/testing.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace zefra::memory {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// A mapping of `size` bytes, made resident when `touched`, unmapped at the end of its scope.
class Mapping {
 public:
  Mapping(std::size_t size, bool touched) : size_(size) {
    data_ = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data_ == MAP_FAILED) return;
    if (touched) std::memset(data_, 1, size);
  }
  ~Mapping() {
    if (made()) ::munmap(data_, size_);
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  bool made() const { return data_ != MAP_FAILED; }

 private:
  std::size_t size_;
  void* data_;
};

// Each line is read in bytes, by its whole name: a mapping grows the address space by its size
// exactly, and while it is touched the resident size holds it; a name that is only the start of
// other names, or no line's name, reads as 0.
TEST(MemoryTesting, StatusLinesAreReadInBytesByTheirWholeName) {
  const std::size_t size_before = address_space_in_use();
  ASSERT_GT(size_before, 0u);
  {
    const Mapping mapping(64 * kMiB, true);
    ASSERT_TRUE(mapping.made());
    EXPECT_EQ(address_space_in_use() - size_before, 64 * kMiB);
    EXPECT_EQ(status_bytes("VmSize"), address_space_in_use());
    const std::size_t resident = status_bytes("VmRSS");
    EXPECT_GE(resident, 64 * kMiB);
    EXPECT_LE(resident, address_space_in_use());
    EXPECT_GE(status_bytes("VmHWM"), resident);
  }
  EXPECT_EQ(address_space_in_use(), size_before);
  EXPECT_EQ(status_bytes("Vm"), 0u);
  EXPECT_EQ(status_bytes("VmNoSuchLine"), 0u);
}

// The room is counted from what the process holds, here more than the room itself: 32 MiB of the
// 64 beyond it can be mapped, and then 48 more cannot.
TEST(MemoryTesting, ALimitBeyondUseLeavesThatRoom) {
  if (!kAddressSpaceLimitsApply) {
    GTEST_SKIP() << "AddressSanitizer needs unlimited address space";
  }
  expect_in_child(
      [] {
        const Mapping held(256 * kMiB, false);
        if (!held.made() || !limit_address_space_beyond_use(64 * kMiB)) return std::string("none");
        const Mapping within(32 * kMiB, false);
        const Mapping beyond(48 * kMiB, false);
        return std::string(within.made() ? "made" : "refused") + ", " +
               (beyond.made() ? "made" : "refused");
      },
      "made, refused");
}

}  // namespace
}  // namespace zefra::memory
