// SPDX-License-Identifier: Apache-2.0
// Feeds arbitrary bytes to every reader of the time unit and checks that whatever is accepted
// survives a write and a read unchanged; arbitrary field values go through date() and every
// calendar accessor.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "zefra/base/time/time.h"

namespace {

using namespace zefra::time;

void check(bool condition) {
  if (!condition) std::abort();
}

void durations(std::string_view text) {
  const auto d = parse_duration(text);
  if (!d) return;
  const auto again = parse_duration(format_duration(*d));
  check(again.ok() && *again == *d);
}

void rfc3339(std::string_view text) {
  const auto t = parse_rfc3339(text);
  if (!t) return;
  const auto again = parse_rfc3339(t->format_rfc3339_nano());
  check(again.ok() && *again == *t && again->zone().offset == t->zone().offset);
  const auto json = marshal_json_plain(*t);
  check(json.ok());
}

void binary(std::string_view bytes) {
  const auto t = unmarshal_binary(bytes);
  if (!t) return;
  const auto encoded = marshal_binary(*t);
  if (!encoded) return;  // offsets that only the reader can produce
  const auto again = unmarshal_binary(*encoded);
  check(again.ok() && *again == *t);
}

void fields(const std::uint8_t* data, std::size_t size) {
  std::int64_t f[8] = {};
  std::memcpy(f, data, size < sizeof f ? size : sizeof f);
  const Time t = date(f[0], f[1], f[2], f[3], f[4], f[5], f[6],
                      Location::fixed("F", static_cast<int>(f[7] % 200000)));
  (void)t.weekday();
  (void)t.iso_week();
  (void)t.year_day();
  (void)t.to_string();
  (void)t.add_date(static_cast<int>(f[1]), static_cast<int>(f[2]), static_cast<int>(f[3]));
  (void)t.round(f[4]);
  (void)t.truncate(f[5]);
  (void)t.sub(Time());
  (void)t.unix_nano();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  durations(text);
  rfc3339(text);
  binary(text);
  fields(data, size);
  return 0;
}
