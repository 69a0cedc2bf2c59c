// SPDX-License-Identifier: Apache-2.0
// Proleptic Gregorian calendar arithmetic on day counts, shared by the time type's calendar
// fields, its constructor from a date and its formatting. Day 0 is January 1 of year 1.
// Every 64-bit input is defined: the era and the year or day within it come from a floored division
// and its non-negative remainder, which cannot overflow, and only the final day or year count
// wraps (two's complement) when it lies beyond 64 bits.
#pragma once

#include <cstdint>

namespace zefra::time::civil {

inline constexpr std::int64_t kSecondsPerDay = 86400;
// Seconds from January 1 of year 1 to January 1, 1970, both 00:00:00 UTC.
inline constexpr std::int64_t kUnixToInternal = 62135596800;

constexpr std::int64_t wrap_add(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
constexpr std::int64_t wrap_sub(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
constexpr std::int64_t wrap_mul(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// Division rounding toward negative infinity, and the matching non-negative remainder (b > 0).
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b < 0) ? q - 1 : q;
}
constexpr std::int64_t floor_mod(std::int64_t a, std::int64_t b) {
  const std::int64_t r = a % b;
  return r < 0 ? r + b : r;
}

constexpr bool is_leap(std::int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Days in `month` (1-12) of `year`.
constexpr int days_in_month(std::int64_t year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (month == 2 && is_leap(year)) ? 29 : kDays[month - 1];
}

struct CivilDate {
  std::int64_t year;
  int month;  // 1-12
  int day;    // 1-31
  int yday;   // 0-365, day of the year counted from 0
};

// Days since January 1 of year 1 for a valid month (1-12) and day; the year may be anything.
// Counting from March 1 puts the leap day at the end of each 400-year era.
constexpr std::int64_t days_from_civil(std::int64_t year, int month, int day) {
  const std::int64_t y = month <= 2 ? wrap_sub(year, 1) : year;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = floor_mod(y, 400);                      // [0, 399]
  const std::int64_t mp = month > 2 ? month - 3 : month + 9;       // March = 0
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;           // [0, 365]
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;  // [0, 146096]
  return wrap_sub(wrap_add(wrap_mul(era, 146097), doe), 306);      // day 0 = 0000-03-01 + 306
}

constexpr CivilDate civil_from_days(std::int64_t days) {
  const std::int64_t z = wrap_add(days, 306);
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t doe = floor_mod(z, 146097);                                   // [0, 146096]
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
  const std::int64_t mp = (5 * doy + 2) / 153;                                     // [0, 11]
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const std::int64_t year = wrap_add(wrap_add(wrap_mul(era, 400), yoe), month <= 2 ? 1 : 0);
  // The March-based count puts January 1 at 306; from March on, January and February come first.
  const std::int64_t jan_feb = is_leap(year) ? 60 : 59;
  const int yday = static_cast<int>(month <= 2 ? doy - 306 : doy + jan_feb);
  return CivilDate{year, month, day, yday};
}

}  // namespace zefra::time::civil
