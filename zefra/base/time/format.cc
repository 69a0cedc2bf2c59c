// SPDX-License-Identifier: Apache-2.0
// Text forms of a time value: RFC 3339 with and without fraction, and the debug form.
#include <cstdint>

#include "zefra/base/time/internal/civil.h"
#include "zefra/base/time/time.h"

namespace zefra::time {
namespace {

// A decimal integer zero-padded to at least `width` digits; negatives get a leading "-" before
// the padding ("-0001").
void append_int(std::string& out, std::int64_t value, int width) {
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    out.push_back('-');
    // Negating in unsigned arithmetic also works for the most negative 64-bit value, whose
    // magnitude, 2^63, has no signed form.
    magnitude = 0 - magnitude;
  }
  char digits[20];
  int n = 0;
  // Digits come out lowest first and are reversed below; the body runs once even for zero, which
  // gives "0".
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  for (int pad = n; pad < width; ++pad) out.push_back('0');
  while (n > 0) out.push_back(digits[--n]);
}

// "." and the nanoseconds without trailing zeros; nothing when zero.
void append_fraction(std::string& out, int nanos) {
  // Zero must leave here: the trimming loop below stops at a nonzero digit and has no other bound.
  if (nanos == 0) return;
  char digits[9];
  // Filling from the right keeps leading zeros: 5000000 becomes "005000000" and, once trimmed,
  // ".005".
  for (int i = 8; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + nanos % 10);
    nanos /= 10;
  }
  int length = 9;
  while (digits[length - 1] == '0') --length;
  out.push_back('.');
  out.append(digits, static_cast<std::size_t>(length));
}

// Offset as sign, hours, optional ":", minutes; seconds of the offset are not shown.
void append_offset(std::string& out, int offset, bool colon) {
  // The sign is split off before hours and minutes, so neither part is negative: -5400 gives 90
  // minutes and "-01:30".
  int minutes = offset / 60;
  if (minutes < 0) {
    out.push_back('-');
    minutes = -minutes;
  } else {
    out.push_back('+');
  }
  append_int(out, minutes / 60, 2);
  if (colon) out.push_back(':');
  append_int(out, minutes % 60, 2);
}

struct Fields {
  civil::CivilDate date;
  int hour, minute, second;
};

Fields fields_at(std::int64_t wall_seconds) {
  // Floored division keeps the time of day non-negative before year 1: a wall of -1 is 23:59:59 on
  // December 31 of year 0.
  const auto of_day = static_cast<int>(civil::floor_mod(wall_seconds, civil::kSecondsPerDay));
  return Fields{civil::civil_from_days(civil::floor_div(wall_seconds, civil::kSecondsPerDay)),
                of_day / 3600, of_day / 60 % 60, of_day % 60};
}

// "2006-01-02" + separator + "15:04:05".
void append_date_clock(std::string& out, const Fields& f, char separator) {
  append_int(out, f.date.year, 4);
  out.push_back('-');
  append_int(out, f.date.month, 2);
  out.push_back('-');
  append_int(out, f.date.day, 2);
  out.push_back(separator);
  append_int(out, f.hour, 2);
  out.push_back(':');
  append_int(out, f.minute, 2);
  out.push_back(':');
  append_int(out, f.second, 2);
}

std::string rfc3339(const Time& t, bool with_fraction) {
  const std::int64_t unix_seconds = t.unix();
  // The offset is looked up at the instant itself, before the shift to local time.
  const int offset = t.location().offset_at(unix_seconds);
  const std::int64_t wall =
      civil::wrap_add(civil::wrap_add(unix_seconds, civil::kUnixToInternal), offset);
  std::string out;
  out.reserve(36);
  append_date_clock(out, fields_at(wall), 'T');
  if (with_fraction) append_fraction(out, t.nanosecond());
  // Offset zero decides, not the kind of zone, so a fixed zone at +00:00 also prints "Z" and reads
  // back as UTC.
  if (offset == 0) {
    out.push_back('Z');
  } else {
    append_offset(out, offset, /*colon=*/true);
  }
  return out;
}

}  // namespace

std::string Time::format_rfc3339() const { return rfc3339(*this, false); }

std::string Time::format_rfc3339_nano() const { return rfc3339(*this, true); }

std::string Time::to_string() const {
  const Zone z = zone();
  std::string out;
  out.reserve(48);
  // seconds_ already counts from year 1, so only the offset is added here.
  append_date_clock(out, fields_at(civil::wrap_add(seconds_, z.offset)), ' ');
  append_fraction(out, nanos_);
  out.push_back(' ');
  append_offset(out, z.offset, /*colon=*/false);
  out.push_back(' ');
  // A zone read from text has an empty name; its offset then stands in, as in "+0100 +0100".
  if (z.name.empty()) {
    append_offset(out, z.offset, /*colon=*/false);
  } else {
    out += z.name;
  }
  return out;
}

}  // namespace zefra::time
