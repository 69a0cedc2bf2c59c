// SPDX-License-Identifier: Apache-2.0
// Time: a point in time inside API records, written as RFC 3339 text without a fraction of a
// second, the zero value as null. It embeds the platform time value, so every operation of that
// value (comparison, arithmetic, calendar fields, zones, formatting, its own encodings) is
// available on it directly.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "zefra/base/error/error.h"
#include "zefra/base/reflect/describe.h"
#include "zefra/base/time/time.h"

namespace zefra::util {

// Embedding by inheritance is what makes the platform value's operations Time's own; the
// description presents the base as the one embedded field "Time".
struct Time : time::Time {
  Time() = default;
  Time(time::Time t) : time::Time(std::move(t)) {}  // NOLINT: implicit, as an embedded value

  const time::Time& platform() const { return *this; }
  time::Time& platform() { return *this; }

  // A copy cut to whole seconds, with the same offset: written as RFC 3339 text and read back.
  // Text that does not read back (years outside 0..9999) gives the zero Time.
  Time Rfc3339Copy() const;

  // The writers and readers find these four (reflect/describe.h); the platform value's own
  // serialisation hooks, written for that type alone, do not apply to Time.
  // The zero Time gives null; any other its RFC 3339 text as a JSON string. Never fails.
  Result<std::string> MarshalJSON() const;
  // null sets the zero Time; a JSON string holding RFC 3339 text is stored with its offset;
  // anything else is an error and leaves the value as it was.
  VoidResult UnmarshalJSON(std::string_view json);
  // No value (null) for the zero Time, else the RFC 3339 text; the tag is always empty.
  reflect::YamlForm GetYAML() const;
  // null sets the zero Time; RFC 3339 text is stored; anything else is refused (false) and
  // leaves the value as it was. The tag is not looked at.
  bool SetYAML(std::string_view tag, const reflect::Dynamic& value);

  friend void PrintTo(const Time& t, std::ostream* os) { *os << t.to_string(); }
};

const reflect::Type& zefra_describe(reflect::TypeTag<Time>);

}  // namespace zefra::util
