// SPDX-License-Identifier: Apache-2.0
// Reading RFC 3339 text. Error texts name the layout element that failed, in the platform's
// style: parsing time "x" as "2006-01-02T15:04:05Z07:00": cannot parse "x" as "2006".
#include <cstdint>

#include "zefra/base/time/internal/civil.h"
#include "zefra/base/time/internal/quote.h"
#include "zefra/base/time/time.h"

namespace zefra::time {
namespace {

constexpr std::string_view kLayout = "2006-01-02T15:04:05Z07:00";

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// A cursor over the text: each successful step shortens rest_ from the front, and the first
// failure ends the read. It holds views only, so the text must outlive it, and one reader serves
// one read().
class Rfc3339Reader {
 public:
  explicit Rfc3339Reader(std::string_view text) : text_(text), rest_(text) {}

  Result<Time> read() {
    std::int64_t year = 0;
    int month = 0, day = 0, hour = 0, minute = 0, second = 0, nanos = 0;
    if (!digits(4, year)) return cannot_parse("2006");
    if (!literal('-')) return cannot_parse("-");
    if (!two_digits(month)) return cannot_parse("01");
    // Checked at once because days_in_month() later indexes a table with the month.
    if (month < 1 || month > 12) return out_of_range("month");
    if (!literal('-')) return cannot_parse("-");
    if (!two_digits(day)) return cannot_parse("02");
    if (!literal('T')) return cannot_parse("T");
    if (!two_digits(hour)) return cannot_parse("15");
    if (hour > 23) return out_of_range("hour");
    if (!literal(':')) return cannot_parse(":");
    if (!two_digits(minute)) return cannot_parse("04");
    if (minute > 59) return out_of_range("minute");
    if (!literal(':')) return cannot_parse(":");
    if (!two_digits(second)) return cannot_parse("05");
    if (second > 59) return out_of_range("second");
    // A point without a digit after it is left unread, so it fails below as a bad offset.
    if (rest_.size() >= 2 && rest_[0] == '.' && is_digit(rest_[1])) nanos = fraction();

    // The offset is matched without digits() or literal(), so the place to quote in an error is
    // noted by hand.
    held_ = rest_;
    bool utc = false;
    int offset = 0;
    if (!rest_.empty() && rest_[0] == 'Z') {
      rest_.remove_prefix(1);
      utc = true;
    } else {
      // The size test comes first and guards the indexing after it.
      const bool well_formed = rest_.size() >= 6 && (rest_[0] == '+' || rest_[0] == '-') &&
                               is_digit(rest_[1]) && is_digit(rest_[2]) && rest_[3] == ':' &&
                               is_digit(rest_[4]) && is_digit(rest_[5]);
      if (!well_formed) return cannot_parse("Z07:00");
      const int offset_hours = (rest_[1] - '0') * 10 + (rest_[2] - '0');
      const int offset_minutes = (rest_[4] - '0') * 10 + (rest_[5] - '0');
      const bool negative = rest_[0] == '-';
      rest_.remove_prefix(6);
      if (offset_hours > 23) return out_of_range("time zone offset hour");
      if (offset_minutes > 59) return out_of_range("time zone offset minute");
      // "-05:30" gives (5 * 60 + 30) * 60 = 19800, then -19800.
      offset = (offset_hours * 60 + offset_minutes) * 60;
      if (negative) offset = -offset;
    }
    if (!rest_.empty()) return failure(": extra text: " + quote(rest_));
    // date() would carry an excess day into the next month, so February 29 of 2023 has to be
    // refused here. A malformed offset or trailing text is reported before a bad day.
    if (day < 1 || day > civil::days_in_month(year, month)) return out_of_range("day");

    // The fields are first taken as UTC and the offset then subtracted: 12:00:00+02:00 is the
    // instant 10:00:00 UTC. in() changes only the zone, not the instant.
    const Time wall = date(year, month, day, hour, minute, second, nanos, Location::utc());
    if (utc) return wall;
    return wall.add(-offset * kSecond).in(Location::fixed("", offset));
  }

 private:
  // Reads exactly `count` decimal digits.
  bool digits(int count, std::int64_t& value) {
    // Noted before the match, so that cannot_parse() quotes the element from its start. rest_
    // moves only when every digit matched.
    held_ = rest_;
    if (rest_.size() < static_cast<std::size_t>(count)) return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
      if (!is_digit(rest_[i])) return false;
      value = value * 10 + (rest_[i] - '0');
    }
    rest_.remove_prefix(static_cast<std::size_t>(count));
    return true;
  }

  bool two_digits(int& value) {
    std::int64_t wide = 0;
    if (!digits(2, wide)) return false;
    value = static_cast<int>(wide);
    return true;
  }

  bool literal(char ch) {
    held_ = rest_;
    if (rest_.empty() || rest_[0] != ch) return false;
    rest_.remove_prefix(1);
    return true;
  }

  // "." and one or more digits; the first nine count, later ones are dropped.
  int fraction() {
    rest_.remove_prefix(1);
    int nanos = 0, used = 0;
    // Dropping later digits instead of rounding keeps the result below one second; they are still
    // consumed so that the offset comes next.
    while (!rest_.empty() && is_digit(rest_[0])) {
      if (used < 9) {
        nanos = nanos * 10 + (rest_[0] - '0');
        ++used;
      }
      rest_.remove_prefix(1);
    }
    // Scales a short fraction to nanoseconds: ".5" reads 5 and ends as 500000000.
    for (; used < 9; ++used) nanos *= 10;
    return nanos;
  }

  Error failure(const std::string& message) const {
    return make_error("parsing time " + quote(text_) + message);
  }

  // The element at `held_` (the text where it should have started) did not match.
  Error cannot_parse(std::string_view element) const {
    return failure(" as " + quote(kLayout) + ": cannot parse " + quote(held_) + " as " +
                   quote(element));
  }

  Error out_of_range(std::string_view what) const {
    return failure(": " + std::string(what) + " out of range");
  }

  // The whole input, kept for error messages.
  std::string_view text_;
  std::string_view rest_;
  std::string_view held_;
};

}  // namespace

Result<Time> parse_rfc3339(std::string_view text) { return Rfc3339Reader(text).read(); }

}  // namespace zefra::time
