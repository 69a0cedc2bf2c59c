// SPDX-License-Identifier: Apache-2.0
// An instant with nanosecond resolution and the location it is viewed in, modelled on the
// platform time value of the Go runtime: calendar fields, arithmetic with Go's normalisation and
// saturation rules, RFC 3339 text and the value's own text, JSON and byte encodings.
//
// Comparisons (==, <, before, after, equal) look at the instant only, never at the location.
// The zero value is January 1 of year 1, 00:00:00 UTC.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "zefra/base/error/error.h"
#include "zefra/base/time/duration.h"
#include "zefra/base/time/location.h"

// GNU dialects (-std=gnu++20, CMake's default for users of the library) predefine `unix` as 1,
// which would turn the member Time::unix() into a number.
#pragma push_macro("unix")
#undef unix

namespace zefra::time {

enum class Weekday : int { kSunday, kMonday, kTuesday, kWednesday, kThursday, kFriday, kSaturday };

// "January".."December" for 1-12, "Sunday".."Saturday"; an empty text for anything else.
std::string_view month_name(int month);
std::string_view weekday_name(Weekday day);

struct Date {
  std::int64_t year;
  int month;  // 1-12
  int day;    // 1-31
  bool operator==(const Date&) const = default;
};

struct Clock {
  int hour;    // 0-23
  int minute;  // 0-59
  int second;  // 0-59
  bool operator==(const Clock&) const = default;
};

struct IsoWeek {
  std::int64_t year;
  int week;  // 1-53
  bool operator==(const IsoWeek&) const = default;
};

class Time {
 public:
  Time() = default;  // the zero instant, in UTC

  // --- The instant ---
  bool is_zero() const { return seconds_ == 0 && nanos_ == 0; }
  bool before(const Time& other) const { return *this < other; }
  bool after(const Time& other) const { return *this > other; }
  bool equal(const Time& other) const { return *this == other; }
  friend std::strong_ordering operator<=>(const Time& a, const Time& b) {
    if (auto order = a.seconds_ <=> b.seconds_; order != 0) return order;
    return a.nanos_ <=> b.nanos_;
  }
  friend bool operator==(const Time& a, const Time& b) {
    return a.seconds_ == b.seconds_ && a.nanos_ == b.nanos_;
  }

  // --- Arithmetic ---
  // Adds d; the result saturates at the ends of the representable range.
  Time add(Duration d) const;
  // Adds calendar years, months and days in this location, then normalises like date():
  // October 31 plus one month is December 1.
  Time add_date(int years, int months, int days) const;
  // this - other; saturates at the smallest and largest Duration.
  Duration sub(const Time& other) const;
  // Rounds down (truncate) or to the nearest, halves up (round), to a multiple of d counted
  // from the zero instant. d <= 0 returns the value unchanged.
  Time truncate(Duration d) const;
  Time round(Duration d) const;

  // --- Calendar fields, in this value's location ---
  std::int64_t year() const { return date().year; }
  int month() const { return date().month; }  // 1-12
  int day() const { return date().day; }
  Weekday weekday() const;
  int year_day() const;  // 1-366
  IsoWeek iso_week() const;
  int hour() const { return clock().hour; }
  int minute() const { return clock().minute; }
  int second() const { return clock().second; }
  int nanosecond() const { return nanos_; }
  Date date() const;
  Clock clock() const;
  Zone zone() const;  // abbreviation and offset at this instant

  // --- Locations ---
  const Location& location() const { return location_; }
  Time utc() const { return in(Location::utc()); }
  Time local() const { return in(Location::local()); }
  Time in(Location location) const;

  // --- Unix time ---
  std::int64_t unix() const;       // seconds since 1970-01-01 UTC
  std::int64_t unix_nano() const;  // nanoseconds since 1970-01-01 UTC; wraps outside ~1678-2262

  // --- Text ---
  // "2006-01-02T15:04:05Z" / "...+02:00": the fraction of a second is dropped, not rounded.
  // Years outside 0..9999 are written with more digits or a leading "-" ("10000-...",
  // "-0001-..."); such text does not read back.
  std::string format_rfc3339() const;
  // As format_rfc3339, plus "." and up to nine fraction digits without trailing zeros.
  std::string format_rfc3339_nano() const;
  // Debug form "2006-01-02 15:04:05.999999999 -0700 MST" (fraction only when non-zero; the
  // zone abbreviation, or the offset again as -0700 when the zone has no name).
  std::string to_string() const;

 private:
  friend Time from_unix(std::int64_t, std::int64_t);
  friend Time date(std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t,
                   std::int64_t, std::int64_t, const Location&);

  Time(std::int64_t seconds, int nanos, Location location)
      : seconds_(seconds), nanos_(nanos), location_(std::move(location)) {}

  // Seconds since the zero instant shifted by the location's offset: the wall-clock reading.
  std::int64_t wall_seconds() const;

  std::int64_t seconds_ = 0;  // since January 1 of year 1, 00:00:00 UTC
  int nanos_ = 0;             // [0, 999999999]
  Location location_;
};

// The current time, in the local zone.
Time now();
// The instant `seconds` + `nanos` after 1970-01-01 UTC, in the local zone; nanos outside
// [0, 1e9) carry into the seconds.
Time from_unix(std::int64_t seconds, std::int64_t nanos);
// The instant with the given wall-clock reading in `location`. Fields outside their usual ranges
// are normalised (month 13 is January of the next year, October 32 is November 1). A reading
// that a daylight-saving change skips or repeats gives one of the two nearby instants, as the
// zone look-up falls (02:30 in a gap from 02:00 to 03:00 east of UTC becomes 03:30).
Time date(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
          std::int64_t minute, std::int64_t second, std::int64_t nanosecond,
          const Location& location);

// Reads "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+hh:mm|-hh:mm)". The value keeps the written offset
// as a fixed zone without a name; "Z" gives UTC. Fraction digits beyond nine are ignored.
Result<Time> parse_rfc3339(std::string_view text);

// --- The value's own encodings ---
// JSON: the RFC 3339 text with fraction, in double quotes. Fails for years outside 0..9999 and
// for offsets of a day or more, which could not be read back.
Result<std::string> marshal_json_plain(const Time& t);
// Reads a JSON string holding RFC 3339 text into `out`. The JSON null leaves `out` unchanged,
// and so does a failed read.
VoidResult unmarshal_json_plain(std::string_view json, Time& out);
// The value's serialisation hooks, which the JSON writer and reader find by argument-dependent
// lookup: the JSON form above, except that the value has no null form, so null is refused like
// any other non-string ("Time.UnmarshalJSON: input is not a JSON string") and the value is left
// as it was. With no description of its own, the value is described as a record "time.Time"
// without fields.
Result<std::string> zefra_marshal_json(const Time& t);
VoidResult zefra_unmarshal_json(Time& t, std::string_view json);
// The text hook, which the YAML reader (and with it decoding) uses to take the value back from
// the text the JSON hook writes, so that encoded objects read back: unmarshal_text below.
VoidResult zefra_unmarshal_text(Time& t, std::string_view text);
// Text: the RFC 3339 text with fraction, unquoted; same limits as JSON.
Result<std::string> marshal_text(const Time& t);
Result<Time> unmarshal_text(std::string_view text);
// Bytes: a compact versioned form keeping the instant and the offset (UTC stays UTC; an offset
// equal to the local zone's at that instant reads back as local).
Result<std::string> marshal_binary(const Time& t);
Result<Time> unmarshal_binary(std::string_view bytes);

}  // namespace zefra::time

#pragma pop_macro("unix")
