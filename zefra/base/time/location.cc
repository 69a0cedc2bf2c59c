// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/time/location.h"

#include <ctime>

namespace zefra::time {
namespace {

// The C library cannot represent every 64-bit instant (the broken-down year is an int); far
// outside the calendar, the local zone's rules at the nearest representable instant apply.
constexpr std::int64_t kLocalLookupLimit = std::int64_t{1} << 55;

bool local_zone(std::int64_t unix_seconds, std::tm& out) {
  if (unix_seconds > kLocalLookupLimit) unix_seconds = kLocalLookupLimit;
  if (unix_seconds < -kLocalLookupLimit) unix_seconds = -kLocalLookupLimit;
  const auto when = static_cast<std::time_t>(unix_seconds);
  return localtime_r(&when, &out) != nullptr;
}

}  // namespace

std::string_view Location::name() const {
  switch (kind_) {
    case Kind::kUtc:
      return "UTC";
    case Kind::kLocal:
      return "Local";
    case Kind::kFixed:
      break;
  }
  return name_;
}

int Location::offset_at(std::int64_t unix_seconds) const {
  switch (kind_) {
    case Kind::kUtc:
      return 0;
    case Kind::kFixed:
      return offset_;
    case Kind::kLocal:
      break;
  }
  std::tm broken_down{};
  if (!local_zone(unix_seconds, broken_down)) return 0;
  return static_cast<int>(broken_down.tm_gmtoff);
}

Zone Location::zone_at(std::int64_t unix_seconds) const {
  switch (kind_) {
    case Kind::kUtc:
      return Zone{"UTC", 0};
    case Kind::kFixed:
      return Zone{name_, offset_};
    case Kind::kLocal:
      break;
  }
  std::tm broken_down{};
  if (!local_zone(unix_seconds, broken_down)) return Zone{"UTC", 0};
  return Zone{broken_down.tm_zone != nullptr ? broken_down.tm_zone : "",
              static_cast<int>(broken_down.tm_gmtoff)};
}

}  // namespace zefra::time
