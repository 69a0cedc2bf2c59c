// SPDX-License-Identifier: Apache-2.0
// A time zone: UTC, the process's local zone (the C library's rules from TZ), or a fixed offset
// with a name. A small value; UTC and fixed zones with short names never touch the heap.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zefra::time {

// The zone in effect at one instant: its abbreviation ("CET", "UTC", possibly empty for a fixed
// zone read from text) and its offset east of UTC in seconds.
struct Zone {
  std::string name;
  int offset = 0;
  bool operator==(const Zone&) const = default;
};

class Location {
 public:
  // The default location is UTC.
  Location() = default;

  static Location utc() { return Location(); }
  static Location local() { return Location(Kind::kLocal, 0, {}); }
  static Location fixed(std::string name, int offset_seconds) {
    return Location(Kind::kFixed, offset_seconds, std::move(name));
  }

  // "UTC", "Local", or the fixed zone's name.
  std::string_view name() const;

  bool is_utc() const { return kind_ == Kind::kUtc; }
  bool is_local() const { return kind_ == Kind::kLocal; }

  // Offset east of UTC, in seconds, at the instant `unix_seconds` (seconds since 1970 UTC).
  int offset_at(std::int64_t unix_seconds) const;
  // Abbreviation and offset at the instant `unix_seconds`.
  Zone zone_at(std::int64_t unix_seconds) const;

  bool operator==(const Location&) const = default;

 private:
  enum class Kind : std::uint8_t { kUtc, kLocal, kFixed };

  Location(Kind kind, int offset, std::string name)
      : kind_(kind), offset_(offset), name_(std::move(name)) {}

  Kind kind_ = Kind::kUtc;
  int offset_ = 0;
  std::string name_;
};

}  // namespace zefra::time
