// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/yaml/internal/scalar.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "zefra/base/strconv/internal/base64.h"

namespace zefra::yaml::detail {
namespace {

using reflect::Dynamic;
using reflect::Kind;
using reflect::Type;

// Settles what a YAML scalar means and moves it into a target. read_scalar comes first: it fills a
// Scalar from the event, going by the tag or, for a plain text, by its spelling. store_scalar then
// writes that Scalar through the ops of a reflect Type, and dynamic_of builds a Dynamic from it.
// store_scalar reports a mismatch as a bare false, without a message; cannot_unmarshal builds an
// error text from the event, the Scalar and the target's name.
constexpr std::string_view kStrTag = "tag:yaml.org,2002:str";
constexpr std::string_view kNullTag = "tag:yaml.org,2002:null";
constexpr std::string_view kBoolTag = "tag:yaml.org,2002:bool";
constexpr std::string_view kIntTag = "tag:yaml.org,2002:int";
constexpr std::string_view kFloatTag = "tag:yaml.org,2002:float";
constexpr std::string_view kBinaryTag = "tag:yaml.org,2002:binary";

// read_scalar marks !!binary with the flag and leaves s.r alone, so the flag has to be asked
// before the kind.
std::string_view resolved_tag(const Scalar& s) {
  if (s.binary) return "!!binary";
  switch (s.r.kind) {
    case Resolved::Null:
      return "!!null";
    case Resolved::Bool:
      return "!!bool";
    case Resolved::Int:
    case Resolved::Uint:
      return "!!int";
    case Resolved::Float:
      return "!!float";
    case Resolved::String:
      break;
  }
  return "!!str";
}

// A plain scalar's value. Those JSON writes (decimal integers of up to 18 digits, true, false,
// null) resolve here as resolve_plain would, without going through its tables.
Resolved resolve_plain_scalar(std::string_view text) {
  Resolved r;
  const std::size_t n = text.size();
  const std::size_t first = n > 0 && text[0] == '-' ? 1 : 0;
  // Eighteen digits stay below 10^18, so neither the sum nor its negation can overflow int64. A
  // leading zero is left to resolve_plain unless the text is just "0": "-0" and "007" both go
  // there.
  if (n > first && n - first <= 18 && (text[first] != '0' || n == 1)) {
    std::int64_t value = 0;
    std::size_t i = first;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    // False when the loop met a non-digit: "12a" stops at i = 2 of 3 and falls through to the
    // checks below.
    if (i == n) {
      r.kind = Resolved::Int;
      r.i = first == 1 ? -value : value;
      return r;
    }
  }
  if (text == "true" || text == "false") {
    r.kind = Resolved::Bool;
    r.b = text[0] == 't';
    return r;
  }
  if (text == "null") {
    r.kind = Resolved::Null;
    return r;
  }
  return resolve_plain(text);
}

}  // namespace

std::string shown_text(std::string_view text) {
  constexpr std::size_t kLimit = 40;
  if (text.size() <= kLimit) return std::string(text);
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to a first byte.
  // A three-byte character at bytes 39 to 41 moves it from 40 to 39, and the character is dropped
  // whole.
  std::size_t cut = kLimit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

std::string line_prefix(std::size_t line) { return "yaml: line " + std::to_string(line) + ": "; }

bool is_null_text(std::string_view text) {
  return text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL";
}

// A lone "!" names no type, so it counts as no tag.
bool has_explicit_tag(const Event& ev) { return !ev.tag.empty() && ev.tag != "!"; }

std::string node_tag(const Event& ev, const Scalar* scalar) {
  if (has_explicit_tag(ev)) return short_tag(ev.tag);
  if (ev.type == EventType::SequenceStart) return "!!seq";
  if (ev.type == EventType::MappingStart) return "!!map";
  return std::string(scalar != nullptr ? resolved_tag(*scalar) : "!!str");
}

// Expects a fresh Scalar: quoted text, !!binary and unknown tags leave s.r as it came in, so a
// reused one would keep an earlier kind.
VoidResult read_scalar(const Event& ev, Scalar& s) {
  s.text = ev.value;
  if (ev.plain) {
    s.r = resolve_plain_scalar(ev.value);
    return {};
  }
  if (!has_explicit_tag(ev) || ev.tag == kStrTag) return {};  // quoted or block: text
  if (ev.tag == kBinaryTag) {
    // Folded !!binary texts carry line breaks and spaces between the groups.
    auto bytes = strconv::decode_base64(ev.value, " \t\r\n");
    if (!bytes)
      return make_error(line_prefix(ev.line) + "!!binary value contains invalid base64 data");
    s.decoded = std::move(*bytes);
    // From here on the text is the decoded bytes, so a String or Bytes target receives those and
    // not the base64.
    s.text = s.decoded;
    s.binary = true;
    return {};
  }
  const bool is_null = ev.tag == kNullTag, is_bool = ev.tag == kBoolTag, is_int = ev.tag == kIntTag,
             is_float = ev.tag == kFloatTag;
  if (!is_null && !is_bool && !is_int && !is_float) return {};  // other tags: text as written

  // Under one of these four tags quotes make no difference: the text is resolved as if it were
  // plain, then checked against the tag.
  const Resolved r = resolve_plain(ev.value);
  bool fits = false;
  if (is_null) fits = r.kind == Resolved::Null;
  if (is_bool) fits = r.kind == Resolved::Bool;
  if (is_int) fits = r.kind == Resolved::Int || r.kind == Resolved::Uint;
  if (is_float) {
    fits = r.kind == Resolved::Int || r.kind == Resolved::Uint || r.kind == Resolved::Float;
  }
  if (!fits) {
    // Exists so that resolved_tag can name the kind the text does have: `!!int 1.5` is reported as
    // a !!float that does not decode.
    Scalar as_written;
    as_written.r = r;
    return make_error(line_prefix(ev.line) + "cannot decode " +
                      std::string(resolved_tag(as_written)) + " `" + shown_text(ev.value) +
                      "` as a " + short_tag(ev.tag));
  }
  s.r = r;
  // An integer under !!float becomes a Float, so `!!float 3` reaches dynamic_of as 3.0 and not as
  // an integer.
  if (is_float && r.kind == Resolved::Int) s.r.f = static_cast<double>(r.i);
  if (is_float && r.kind == Resolved::Uint) s.r.f = static_cast<double>(r.u);
  if (is_float) s.r.kind = Resolved::Float;
  return {};
}

// Sign and magnitude together cover the ranges of both int64 and uint64. The outputs are set only
// when the result is true.
bool integer_of(const Scalar& s, bool& negative, std::uint64_t& magnitude) {
  switch (s.r.kind) {
    case Resolved::Int:
      negative = s.r.i < 0;
      // Negation is done unsigned because -s.r.i would overflow for the smallest int64; here -2^63
      // gives 2^63.
      magnitude =
          negative ? 0 - static_cast<std::uint64_t>(s.r.i) : static_cast<std::uint64_t>(s.r.i);
      return true;
    case Resolved::Uint:
      negative = false;
      magnitude = s.r.u;
      return true;
    case Resolved::Float: {
      const double f = s.r.f;
      if (!std::isfinite(f) || std::trunc(f) != f) return false;
      if (f >= 0) {
        // The bound is 2^64, which a double holds exactly; converting a value at or above it to
        // uint64 is undefined.
        if (f >= 18446744073709551616.0) return false;
        negative = false;
        magnitude = static_cast<std::uint64_t>(f);
      } else {
        if (f < -9223372036854775808.0) return false;
        negative = true;
        magnitude = static_cast<std::uint64_t>(-f);
      }
      return true;
    }
    default:
      return false;
  }
}

bool store_scalar(const Type& t, void* v, const Scalar& s) {
  const Resolved::Kind k = s.r.kind;
  switch (t.kind) {
    case Kind::Bool:
      if (k != Resolved::Bool) break;
      t.ops.set_bool(v, s.r.b);
      return true;
    case Kind::Int: {
      bool negative = false;
      std::uint64_t magnitude = 0;
      if (k == Resolved::String || !integer_of(s, negative, magnitude)) break;
      const int bits = t.ops.bits > 0 && t.ops.bits < 64 ? t.ops.bits : 64;
      const std::uint64_t max_positive = (std::uint64_t{1} << (bits - 1)) - 1;
      // Two's complement has one more negative value: with 8 bits max_positive is 127, so -128
      // fits and 128 does not.
      if (negative ? magnitude > max_positive + 1 : magnitude > max_positive) break;
      t.ops.set_int(v, negative ? static_cast<std::int64_t>(0 - magnitude)
                                : static_cast<std::int64_t>(magnitude));
      return true;
    }
    case Kind::Uint: {
      bool negative = false;
      std::uint64_t magnitude = 0;
      if (k == Resolved::String || !integer_of(s, negative, magnitude) || negative) break;
      const int bits = t.ops.bits > 0 && t.ops.bits < 64 ? t.ops.bits : 64;
      // The width is tested first because shifting by 64 is undefined; 8 bits give a limit of 255.
      if (bits < 64 && magnitude > (std::uint64_t{1} << bits) - 1) break;
      t.ops.set_uint(v, magnitude);
      return true;
    }
    case Kind::Float: {
      double f = 0;
      if (k == Resolved::Int) {
        f = static_cast<double>(s.r.i);
      } else if (k == Resolved::Uint) {
        f = static_cast<double>(s.r.u);
      } else if (k == Resolved::Float) {
        f = s.r.f;
      } else {
        break;
      }
      // Finite values too large for a float are refused, such as 1e39, while infinities and NaN
      // pass.
      if (t.ops.bits == 32 && std::isfinite(f) && std::fabs(f) > FLT_MAX) break;
      t.ops.set_float(v, f);
      return true;
    }
    // No kind is refused here, so a null written `~` is stored as that text.
    case Kind::String:
    case Kind::Bytes:
      // A plain number or boolean read into a text keeps its text as written.
      t.ops.text(v)->assign(s.text);
      return true;
    case Kind::Record:
      // An error from the hook is dropped; the caller just sees false.
      if (k == Resolved::String && !s.binary && t.hooks.unmarshal_text != nullptr &&
          t.hooks.unmarshal_text(v, s.text).ok()) {
        return true;
      }
      break;
    default:
      break;
  }
  return false;
}

Dynamic dynamic_of(const Event& ev, const Scalar& s) {
  Dynamic out;
  switch (s.r.kind) {
    case Resolved::Null:
      break;
    case Resolved::Bool:
      out = Dynamic::of_bool(s.r.b);
      break;
    case Resolved::Int:
      out = Dynamic::of_int(s.r.i);
      break;
    case Resolved::Uint:
      out = Dynamic::of_uint(s.r.u);
      break;
    case Resolved::Float:
      out = Dynamic::of_float(s.r.f);
      break;
    case Resolved::String:
      out = Dynamic::of_string(std::string(s.text));
      break;
  }
  // Set after the switch, since each assignment there replaces the whole Dynamic and would lose
  // the tag.
  if (has_explicit_tag(ev)) out.tag = short_tag(ev.tag);
  return out;
}

Error cannot_unmarshal(const Event& ev, const Scalar* scalar, std::string_view into) {
  std::string text = line_prefix(ev.line) + "cannot unmarshal " + node_tag(ev, scalar);
  if (ev.type == EventType::Scalar && scalar != nullptr) text += " `" + shown_text(scalar->text) + "`";
  return make_error(text + " into " + std::string(into));
}

}  // namespace zefra::yaml::detail
