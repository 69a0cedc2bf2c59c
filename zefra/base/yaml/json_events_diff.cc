// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/yaml/internal/json_events_diff.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <variant>

#include "zefra/base/reflect/record.h"
#include "zefra/base/reflect/values.h"
#include "zefra/base/yaml/internal/json_events.h"
#include "zefra/base/yaml/internal/reader_events.h"
#include "zefra/base/yaml/reader.h"
#include "zefra/base/yaml/reader_testing.h"

namespace diffsample {
using namespace zefra::reflect::prelude;

#define ZEFRA_RECORDS "zefra/base/yaml/internal/json_events_diff_records.def"
#include "zefra/base/reflect/declare_records.h"
#define ZEFRA_RECORDS "zefra/base/yaml/internal/json_events_diff_records.def"
#define ZEFRA_RECORDS_PACKAGE "diffsample"
#include "zefra/base/reflect/define_records.h"
}  // namespace diffsample

namespace zefra::yaml::testing {
namespace {

using detail::Event;
using detail::EventStream;
using detail::EventType;

// Writes one line per event with all that the sources must agree on: kind, line, scalar style,
// value and tag. Two listings are then compared as plain strings.
void append_event(std::string& out, const Event& e) {
  // Indexed by the numeric value of `EventType`, so the order here must follow the enum's, and a
  // type added there needs an entry here.
  static constexpr const char* kNames[] = {"=", "[", "]", "{", "}"};
  out += kNames[static_cast<int>(e.type)];
  out += " line " + std::to_string(e.line);
  if (e.type == EventType::Scalar) {
    // The style is listed because a plain 1 and a quoted "1" have the same text but can resolve to
    // different types.
    out += e.plain ? " plain " : " text ";
    out += reflect::go_syntax(std::string(e.value));
  }
  if (!e.tag.empty()) out += " tag " + std::string(e.tag);
  out += '\n';
}

// The events of the text's first document as the reader sees them, ending with the first error.
// With `sizes`, each sequence's start shows its length as the stream tells it; the collection
// whose start is the `skip`-th (from 1) is skipped, not read.
std::string listing(EventStream& in, bool sizes = false, std::size_t skip = 0) {
  std::string out;
  bool found = false;
  if (auto status = in.begin_document(found); !status) return "error " + status.error().message;
  if (!found) return "no document";
  int depth = 0;
  // The body runs before `depth` is tested, so a root that is a single scalar is listed and ends
  // the loop at once.
  do {
    Event e;
    // The events listed so far stay in front of the error, so two sources must fail after the same
    // events as well as with the same message.
    if (auto status = in.next(e); !status) return out + "error " + status.error().message;
    append_event(out, e);
    if (e.type == EventType::SequenceStart || e.type == EventType::MappingStart) {
      if (sizes && e.type == EventType::SequenceStart) {
        out += "length " + std::to_string(in.sequence_length()) + '\n';
      }
      // Once `skip` reaches 0 the first test stops further decrements, so at most one collection
      // is skipped and the unsigned count can't wrap.
      if (skip != 0 && --skip == 0) {
        out += in.skip_collection() ? "skipped\n" : "not skipped\n";
        if (depth == 0) break;
        // `depth` was not raised for the skipped collection, because its end event won't be seen.
        // With `skip` 2, "[1,[2]]" lists the outer start, the 1, the inner start, "skipped" and
        // the outer end.
        continue;
      }
      ++depth;
    }
    if (e.type == EventType::SequenceEnd || e.type == EventType::MappingEnd) --depth;
  } while (depth > 0);
  if (auto status = in.end_document(); !status) out += "error " + status.error().message;
  return out;
}

void render(std::string& out, const reflect::Dynamic& d) {
  using Kind = reflect::Dynamic::Kind;
  switch (d.kind) {
    case Kind::Null:
      out += "null";
      break;
    case Kind::Bool:
      out += d.boolean ? "true" : "false";
      break;
    case Kind::Int:
      out += std::to_string(d.integer);
      break;
    case Kind::Uint:
      // The suffix keeps an unsigned 7 apart from a signed 7 in the rendered text.
      out += std::to_string(d.unsigned_integer) + "u";
      break;
    case Kind::Float:
      out += reflect::go_syntax(d.floating);
      break;
    case Kind::String:
      out += reflect::go_syntax(d.text);
      break;
    case Kind::Sequence:
      out += '[';
      for (const auto& item : d.items) {
        render(out, item);
        out += ' ';
      }
      out += ']';
      break;
    case Kind::Mapping:
      out += '{';
      // Entries are written in their stored order, repeated keys included, so a difference in
      // order shows too.
      for (const auto& [key, value] : d.entries) {
        render(out, key);
        out += ": ";
        render(out, value);
        out += ' ';
      }
      out += '}';
      break;
  }
  if (!d.tag.empty()) out += " " + d.tag;
}

// Equality of generic values in which a NaN equals a NaN (".nan" reads as one from either source).
bool same(const reflect::Dynamic& a, const reflect::Dynamic& b) {
  using Kind = reflect::Dynamic::Kind;
  // Checked before any value, so an integer 1 and a floating 1.0 are different here.
  if (a.kind != b.kind || a.tag != b.tag) return false;
  switch (a.kind) {
    case Kind::Float:
      return (std::isnan(a.floating) && std::isnan(b.floating)) || a == b;
    case Kind::Sequence:
      // The form of `std::equal` with both ends is false for lists of different lengths.
      // Recursing, instead of using ==, lets a NaN at any depth equal a NaN.
      return std::equal(a.items.begin(), a.items.end(), b.items.begin(), b.items.end(),
                        [](const auto& x, const auto& y) { return same(x, y); });
    case Kind::Mapping:
      return std::equal(a.entries.begin(), a.entries.end(), b.entries.begin(), b.entries.end(),
                        [](const auto& x, const auto& y) {
                          return same(x.first, y.first) && same(x.second, y.second);
                        });
    default:
      return a == b;
  }
}

// Record equality in which a NaN in F equals a NaN.
bool same(diffsample::Root a, diffsample::Root b) {
  // The records are taken by value, so clearing F changes only these copies and the caller can
  // still report the real values.
  if (std::isnan(a.F) && std::isnan(b.F)) a.F = b.F = 0;
  return a == b;
}

std::string shown(const Result<reflect::Dynamic>& r) {
  if (!r) return "error " + r.error().message;
  std::string out;
  render(out, *r);
  return out;
}

std::string shown(const VoidResult& s, const diffsample::Root& root) {
  // The record is shown after an error as well, so members filled before the failure are compared
  // too.
  return (s ? "ok " : "error " + s.error().message + " ") + reflect::go_syntax(root);
}

// The events of the JSON fast path, or of libyaml alone.
std::string listing(std::string_view text, bool fast) {
  if (fast) {
    EventStream in(text);
    return listing(in);
  }
  EventStream in(text, nullptr);
  return listing(in);
}

std::string listing(std::string_view text, const detail::PreparedEvents& events, std::size_t skip) {
  EventStream in(text, &events);
  return listing(in, true, skip);
}

// Whether libyaml reads a JSON text otherwise than the fast path, by the two rules it keeps that
// the fast path does not (json_events.h): a key whose ":" comes more than 1024 characters after
// the key's start (libyaml counts characters, so the bytes that continue a UTF-8 character are
// not counted), and a character in a string that libyaml refuses or takes as a line break.
bool libyaml_reads_otherwise(std::string_view text) {
  constexpr std::size_t kLibyamlKeySpan = 1024;
  const auto continues = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  const auto* u = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t rest = text.size() - i;
    if (u[i] == 0x7F || (rest >= 2 && u[i] == 0xC2 && u[i + 1] >= 0x80 && u[i + 1] <= 0x9F) ||
        (rest >= 3 && u[i] == 0xE2 && u[i + 1] == 0x80 && (u[i + 2] == 0xA8 || u[i + 2] == 0xA9)) ||
        (rest >= 3 && u[i] == 0xEF && u[i + 1] == 0xBB && u[i + 2] == 0xBF) ||
        (rest >= 3 && u[i] == 0xEF && u[i + 1] == 0xBF && u[i + 2] >= 0xBE)) {
      return true;
    }
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '"') continue;
    std::size_t span = 0;
    for (++i; i < text.size() && text[i] != '"'; ++i) {
      if (text[i] == '\\' && i + 1 < text.size()) {
        ++i;
        ++span;
      }
      span += !continues(text[i]);
    }
    for (++i; i < text.size() && (text[i] == ' ' || text[i] == '\t'); ++i) ++span;
    if (i < text.size() && text[i] == ':' && span + 2 > kLibyamlKeySpan) return true;
    --i;  // the next string may start here
  }
  return false;
}

// Collections skipped in turn by the comparison of prepared events: all of them in a small
// text, about this many spread over a larger one.
constexpr std::size_t kSkipsTried = 200;

}  // namespace

std::string compare_kept_and_lazy(std::string_view text) {
  const std::optional<detail::PreparedEvents> kept_events = detail::keep_json(text);
  const std::optional<detail::PreparedEvents> lazy_events = detail::check_json(text);
  const bool taken = kept_events.has_value();
  if (lazy_events.has_value() != taken) {
    return taken ? "tokenizing takes the text, validating declines it"
                 : "validating takes the text, tokenizing declines it";
  }
  if (!taken) return "";
  const detail::PreparedEvents& kept = *kept_events;
  const detail::PreparedEvents& lazy = *lazy_events;
  const detail::EventTape& tape = std::get<detail::KeptJson>(kept).tape();
  std::size_t collections = 0;
  for (std::size_t i = 0; i < tape.size; ++i) {
    const EventType type = tape.events[i].type;
    collections += type == EventType::SequenceStart || type == EventType::MappingStart;
  }
  const std::size_t step = collections / kSkipsTried + 1;
  for (std::size_t skip = 0; skip <= collections; skip += skip == 0 ? 1 : step) {
    const std::string a = listing(text, kept, skip), b = listing(text, lazy, skip);
    if (a != b) {
      return "events, skipping collection " + std::to_string(skip) + ":\n" + a + "\nlazy:\n" + b;
    }
  }
  diffsample::Root ra, rb;
  const VoidResult sa =
      detail::unmarshal_prepared(text, kept, reflect::type_of<diffsample::Root>(), &ra);
  const VoidResult sb =
      detail::unmarshal_prepared(text, lazy, reflect::type_of<diffsample::Root>(), &rb);
  if (shown(sa, ra) != shown(sb, rb) || !same(ra, rb)) {
    return "record:\n" + shown(sa, ra) + "\nlazy:\n" + shown(sb, rb);
  }
  const auto da = detail::parse_dynamic_prepared(text, kept);
  const auto db = detail::parse_dynamic_prepared(text, lazy);
  if (shown(da) != shown(db) || (da && db && !same(*da, *db))) {
    return "generic value:\n" + shown(da) + "\nlazy:\n" + shown(db);
  }
  return "";
}

SourceComparison compare_sources(std::string_view text) {
  SourceComparison result;
  result.taken = detail::keep_json(text).has_value();
  result.difference = compare_kept_and_lazy(text);
  if (!result.difference.empty()) return result;
  // Where libyaml keeps a rule the fast path does not, only the fast path's own ways are
  // compared (above).
  if (result.taken && libyaml_reads_otherwise(text)) return result;

  const std::string fast = listing(text, true), slow = listing(text, false);
  if (fast != slow) {
    result.difference = "events:\n" + fast + "\nlibyaml:\n" + slow;
    return result;
  }
  diffsample::Root a, b;
  const VoidResult sa = unmarshal(text, a);
  const VoidResult sb =
      detail::unmarshal_with_libyaml(text, reflect::type_of<diffsample::Root>(), &b);
  if (shown(sa, a) != shown(sb, b) || !same(a, b)) {
    result.difference = "record:\n" + shown(sa, a) + "\nlibyaml:\n" + shown(sb, b);
    return result;
  }
  // A prepared document read twice, as a decoder reads it, gives the same both times.
  const Document document(text);
  for (int round = 0; round < 2; ++round) {
    diffsample::Root c;
    const VoidResult sc = unmarshal(document, c);
    if (shown(sc, c) != shown(sb, b) || !same(c, b)) {
      result.difference = "document read " + std::to_string(round + 1) + ":\n" + shown(sc, c) +
                          "\nlibyaml:\n" + shown(sb, b);
      return result;
    }
  }
  const auto da = parse_dynamic(text), db = detail::parse_dynamic_with_libyaml(text);
  if (shown(da) != shown(db) || (da && db && !same(*da, *db))) {
    result.difference = "generic value:\n" + shown(da) + "\nlibyaml:\n" + shown(db);
  }
  return result;
}

}  // namespace zefra::yaml::testing
