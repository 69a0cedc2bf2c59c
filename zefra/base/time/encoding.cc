// SPDX-License-Identifier: Apache-2.0
// The time value's own encodings: JSON and text (RFC 3339 with fraction) and a compact binary
// form. The text forms refuse values that could not be read back.
#include <cstdint>

#include "zefra/base/time/internal/civil.h"
#include "zefra/base/time/time.h"

namespace zefra::time {
namespace {

constexpr unsigned char kBinaryVersionMinutes = 1;  // offset in whole minutes
constexpr unsigned char kBinaryVersionSeconds = 2;  // plus a byte of offset seconds
constexpr int kUtcMarker = -1;                      // offset-minutes value meaning UTC

// RFC 3339 with fraction, or the reason it would not read back, for `context` ("Time.MarshalJSON").
Result<std::string> strict_rfc3339(const Time& t, std::string_view context) {
  const std::int64_t year = t.year();
  if (year < 0 || year > 9999) {
    return make_error(std::string(context) + ": year outside of range [0,9999]");
  }
  const int offset = t.zone().offset;
  if (offset <= -24 * 3600 || offset >= 24 * 3600) {
    return make_error(std::string(context) + ": timezone hour outside of range [0,23]");
  }
  return t.format_rfc3339_nano();
}

void put_big_endian(std::string& out, std::uint64_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
    out.push_back(static_cast<char>((value >> shift) & 0xff));
  }
}

std::uint64_t get_big_endian(std::string_view in, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | static_cast<unsigned char>(in[i]);
  return value;
}

}  // namespace

Result<std::string> marshal_json_plain(const Time& t) {
  ZEFRA_ASSIGN_OR_RETURN(auto text, strict_rfc3339(t, "Time.MarshalJSON"));
  return "\"" + text + "\"";
}

VoidResult unmarshal_json_plain(std::string_view json, Time& out) {
  if (json == "null") return {};
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') {
    return make_error("Time.UnmarshalJSON: input is not a JSON string");
  }
  ZEFRA_ASSIGN_OR_RETURN(auto parsed, parse_rfc3339(json.substr(1, json.size() - 2)));
  out = std::move(parsed);
  return {};
}

Result<std::string> zefra_marshal_json(const Time& t) { return marshal_json_plain(t); }

VoidResult zefra_unmarshal_json(Time& t, std::string_view json) {
  if (json == "null") return make_error("Time.UnmarshalJSON: input is not a JSON string");
  return unmarshal_json_plain(json, t);
}

VoidResult zefra_unmarshal_text(Time& t, std::string_view text) {
  Result<Time> parsed = unmarshal_text(text);
  if (!parsed) return std::move(parsed).error();
  t = std::move(*parsed);
  return {};
}

Result<std::string> marshal_text(const Time& t) { return strict_rfc3339(t, "Time.MarshalText"); }

Result<Time> unmarshal_text(std::string_view text) { return parse_rfc3339(text); }

// Layout: version, seconds since the zero instant (8 bytes), nanoseconds (4), offset in minutes
// (2, -1 for UTC), and in version 2 the offset's remaining seconds (1). All big-endian.
Result<std::string> marshal_binary(const Time& t) {
  unsigned char version = kBinaryVersionMinutes;
  int offset_minutes = kUtcMarker;
  int offset_seconds = 0;
  if (!t.location().is_utc()) {
    const int offset = t.zone().offset;
    offset_minutes = offset / 60;
    offset_seconds = offset % 60;
    if (offset_seconds != 0) version = kBinaryVersionSeconds;
    if (offset_minutes < -32768 || offset_minutes > 32767 || offset_minutes == kUtcMarker) {
      return make_error("Time.MarshalBinary: unexpected zone offset");
    }
  }
  const std::int64_t seconds = civil::wrap_add(t.unix(), civil::kUnixToInternal);
  std::string out;
  out.push_back(static_cast<char>(version));
  put_big_endian(out, static_cast<std::uint64_t>(seconds), 8);
  put_big_endian(out, static_cast<std::uint64_t>(t.nanosecond()), 4);
  put_big_endian(out, static_cast<std::uint64_t>(offset_minutes), 2);
  if (version == kBinaryVersionSeconds) out.push_back(static_cast<char>(offset_seconds));
  return out;
}

Result<Time> unmarshal_binary(std::string_view bytes) {
  if (bytes.empty()) return make_error("Time.UnmarshalBinary: no data");
  const auto version = static_cast<unsigned char>(bytes[0]);
  if (version != kBinaryVersionMinutes && version != kBinaryVersionSeconds) {
    return make_error("Time.UnmarshalBinary: unsupported version");
  }
  const std::size_t want = version == kBinaryVersionMinutes ? 15 : 16;
  if (bytes.size() != want) return make_error("Time.UnmarshalBinary: invalid length");

  const auto seconds = static_cast<std::int64_t>(get_big_endian(bytes.substr(1), 8));
  const auto nanos = static_cast<std::int64_t>(get_big_endian(bytes.substr(9), 4));
  // Every value we write has nanoseconds below one second; anything else is corrupt input.
  if (nanos >= kSecond) return make_error("Time.UnmarshalBinary: invalid nanoseconds");
  const auto offset_minutes =
      static_cast<std::int16_t>(static_cast<std::uint16_t>(get_big_endian(bytes.substr(13), 2)));
  int offset = offset_minutes * 60;
  if (version == kBinaryVersionSeconds) offset += static_cast<std::int8_t>(bytes[15]);

  const Time instant =
      from_unix(civil::wrap_sub(seconds, civil::kUnixToInternal), nanos).in(Location::utc());
  if (offset_minutes == kUtcMarker) return instant;
  if (Location::local().offset_at(instant.unix()) == offset) return instant.in(Location::local());
  return instant.in(Location::fixed("", offset));
}

}  // namespace zefra::time
