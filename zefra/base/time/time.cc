// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/time/time.h"

#include <ctime>
#include <limits>

#include "zefra/base/time/internal/civil.h"

namespace zefra::time {
namespace {

using civil::floor_div;
using civil::floor_mod;
using civil::kSecondsPerDay;
using civil::kUnixToInternal;
using civil::wrap_add;
using civil::wrap_mul;
using civil::wrap_sub;

constexpr std::int64_t kNanosPerSecond = 1000000000;

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int64_t>::max()
               : -std::numeric_limits<std::int64_t>::max();
}

// Moves whole multiples of `base` from `low` into `high` so that 0 <= low < base.
void normalise(std::int64_t& high, std::int64_t& low, std::int64_t base) {
  high = wrap_add(high, floor_div(low, base));
  low = floor_mod(low, base);
}

// The instant as a signed nanosecond count from the zero instant; 128 bits hold every value.
__int128 total_nanos(std::int64_t seconds, int nanos) {
  return static_cast<__int128>(seconds) * kNanosPerSecond + nanos;
}

// The non-negative remainder of the instant divided by d (d > 0), counted from the zero instant.
Duration remainder(std::int64_t seconds, int nanos, Duration d) {
  __int128 r = total_nanos(seconds, nanos) % d;
  if (r < 0) r += d;
  return static_cast<Duration>(r);
}

}  // namespace

std::string_view month_name(int month) {
  static constexpr std::string_view kNames[] = {"January",   "February", "March",    "April",
                                                "May",       "June",     "July",     "August",
                                                "September", "October",  "November", "December"};
  if (month < 1 || month > 12) return {};
  return kNames[month - 1];
}

std::string_view weekday_name(Weekday day) {
  static constexpr std::string_view kNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};
  const int index = static_cast<int>(day);
  if (index < 0 || index > 6) return {};
  return kNames[index];
}

std::int64_t Time::wall_seconds() const { return wrap_add(seconds_, location_.offset_at(unix())); }

Time Time::add(Duration d) const {
  std::int64_t seconds = d / kSecond;
  std::int64_t nanos = nanos_ + d % kSecond;
  if (nanos >= kNanosPerSecond) {
    ++seconds;
    nanos -= kNanosPerSecond;
  } else if (nanos < 0) {
    --seconds;
    nanos += kNanosPerSecond;
  }
  return Time(saturating_add(seconds_, seconds), static_cast<int>(nanos), location_);
}

Time Time::add_date(int years, int months, int days) const {
  const Date d = date();
  const Clock c = clock();
  return time::date(wrap_add(d.year, years), std::int64_t{d.month} + months,
                    std::int64_t{d.day} + days, c.hour, c.minute, c.second, nanos_, location_);
}

Duration Time::sub(const Time& other) const {
  const __int128 diff = total_nanos(seconds_, nanos_) - total_nanos(other.seconds_, other.nanos_);
  if (diff > std::numeric_limits<Duration>::max()) return std::numeric_limits<Duration>::max();
  if (diff < std::numeric_limits<Duration>::min()) return std::numeric_limits<Duration>::min();
  return static_cast<Duration>(diff);
}

Time Time::truncate(Duration d) const {
  if (d <= 0) return *this;
  return add(-remainder(seconds_, nanos_, d));
}

Time Time::round(Duration d) const {
  if (d <= 0) return *this;
  const Duration r = remainder(seconds_, nanos_, d);
  // r + r < d, computed without overflow: both are positive and below 2^63.
  if (static_cast<std::uint64_t>(r) + static_cast<std::uint64_t>(r) <
      static_cast<std::uint64_t>(d)) {
    return add(-r);
  }
  return add(d - r);
}

Date Time::date() const {
  const civil::CivilDate c = civil::civil_from_days(floor_div(wall_seconds(), kSecondsPerDay));
  return Date{c.year, c.month, c.day};
}

Clock Time::clock() const {
  const auto of_day = static_cast<int>(floor_mod(wall_seconds(), kSecondsPerDay));
  return Clock{of_day / 3600, of_day / 60 % 60, of_day % 60};
}

Weekday Time::weekday() const {
  // January 1 of year 1 was a Monday.
  const std::int64_t days = floor_div(wall_seconds(), kSecondsPerDay);
  return static_cast<Weekday>(floor_mod(wrap_add(days, 1), 7));
}

int Time::year_day() const {
  return civil::civil_from_days(floor_div(wall_seconds(), kSecondsPerDay)).yday + 1;
}

IsoWeek Time::iso_week() const {
  // ISO weeks run Monday to Sunday and belong to the year holding their Thursday, so week 1 is
  // the week with January 4 in it.
  const std::int64_t days = floor_div(wall_seconds(), kSecondsPerDay);
  const std::int64_t monday_based = floor_mod(days, 7);  // day 0 was a Monday
  const std::int64_t thursday = wrap_add(wrap_sub(days, monday_based), 3);
  const civil::CivilDate c = civil::civil_from_days(thursday);
  return IsoWeek{c.year, c.yday / 7 + 1};
}

Zone Time::zone() const { return location_.zone_at(unix()); }

Time Time::in(Location location) const { return Time(seconds_, nanos_, std::move(location)); }

std::int64_t Time::unix() const { return wrap_sub(seconds_, kUnixToInternal); }

std::int64_t Time::unix_nano() const { return wrap_add(wrap_mul(unix(), kNanosPerSecond), nanos_); }

Time now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return from_unix(ts.tv_sec, ts.tv_nsec);
}

Time from_unix(std::int64_t seconds, std::int64_t nanos) {
  normalise(seconds, nanos, kNanosPerSecond);
  return Time(wrap_add(seconds, kUnixToInternal), static_cast<int>(nanos), Location::local());
}

Time date(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
          std::int64_t minute, std::int64_t second, std::int64_t nanosecond,
          const Location& location) {
  std::int64_t month0 = wrap_sub(month, 1);
  normalise(year, month0, 12);
  normalise(second, nanosecond, kNanosPerSecond);
  normalise(minute, second, 60);
  normalise(hour, minute, 60);
  normalise(day, hour, 24);

  // The day may still lie outside its month; counting from day 1 lets it carry naturally.
  const std::int64_t days =
      wrap_add(civil::days_from_civil(year, static_cast<int>(month0) + 1, 1), wrap_sub(day, 1));
  const std::int64_t wall =
      wrap_add(wrap_mul(days, kSecondsPerDay), hour * 3600 + minute * 60 + second);
  // The wall-clock reading is the instant plus the zone's offset at that instant. Looking the
  // offset up at the reading itself is right except near a zone transition, so a second look-up
  // at the first estimate settles it.
  const std::int64_t wall_unix = wrap_sub(wall, kUnixToInternal);
  const int guess = location.offset_at(wall_unix);
  const int offset = guess == 0 ? 0 : location.offset_at(wrap_sub(wall_unix, guess));
  return Time(wrap_sub(wall, offset), static_cast<int>(nanosecond), location);
}

}  // namespace zefra::time
