// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/yaml/writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zefra/base/strconv/internal/base64.h"
#include "zefra/base/strconv/internal/utf8.h"
#include "zefra/base/yaml/internal/emitter.h"
#include "zefra/base/yaml/internal/keyorder.h"
#include "zefra/base/yaml/internal/members.h"
#include "zefra/base/yaml/internal/text_form.h"

namespace zefra::yaml {
namespace {

using reflect::Dynamic;
using reflect::Kind;
using reflect::Type;
using Fold = Emitter::Fold;

// Renders a reflected value or a Dynamic as YAML text. Each marshal function makes a new Writer,
// which feeds one Emitter between begin and end. write chooses by kind and recurses through
// pointers, records, lists and maps; write_dynamic does the same for self-describing values,
// including those a type's get_yaml hook returns. Texts from both paths meet in write_text, which
// settles quoting or base64, while numbers, booleans and nulls go out plain. A failing step ends
// the run with its error, so no partial text is returned.
constexpr std::string_view kYamlTagPrefix = "tag:yaml.org,2002:";

// Long !!binary data is cut into lines of this many characters, so that it reads as a block.
constexpr std::size_t kBinaryLineWidth = 70;

// Shortest text that reads back as the same double: fixed notation for exponents from -4 to 5,
// otherwise d.ddde±XX; infinities and NaN in YAML's spelling.
std::string_view format_float(double value, char (&buf)[40]) {
  // NaN and infinities have no digits or exponent, so they must leave before the parsing below.
  if (std::isnan(value)) return ".nan";
  if (std::isinf(value)) return value > 0 ? ".inf" : "-.inf";
  char sci[32];
  // Without a precision argument to_chars gives the fewest digits that read back exactly: 1234.5
  // becomes "1.2345e+03", which is split into the digits "12345" and the exponent 3.
  auto [end, ec] = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
  (void)ec;  // 32 characters always suffice
  std::string_view s(sci, static_cast<std::size_t>(end - sci));
  const bool negative = s[0] == '-';
  if (negative) s.remove_prefix(1);
  const std::size_t e = s.find('e');
  std::string digits;
  for (char c : s.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  std::string_view exp_text = s.substr(e + 1);
  // from_chars accepts a minus but not a plus; with the plus left in, the exponent would stay 0.
  if (exp_text[0] == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

  std::string out = negative ? "-" : "";
  if (exponent < -4 || exponent >= 6) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    out += exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    // The exponent has at least two digits: 1e-7 is written 1e-07, and 1000000 is written 1e+06.
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
  } else if (exponent < 0) {
    out += "0.";
    // 0.00012 has the digits "12" and exponent -4, so three zeros go between the point and the
    // digits.
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    // The number of digits before the decimal point. 1234.5 has point 4 and splits into "1234" and
    // "5"; 1200 has the digits "12" and point 4, so two zeros are added. A whole number gets no
    // ".0": 3.0 is written 3.
    const std::size_t point = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= point) {
      out += digits;
      out.append(point - digits.size(), '0');
    } else {
      out.append(digits, 0, point);
      out += '.';
      out.append(digits, point);
    }
  }
  // The result views buf, not the local string, so the caller's buffer must outlive it. The
  // longest form, a sign, 17 digits, a point and e-308, takes 24 characters, so nothing is cut.
  const std::size_t n = std::min(out.size(), sizeof buf);
  out.copy(buf, n);
  return std::string_view(buf, n);
}

// Empty values that an omit-when-empty member leaves out. Records and floating-point numbers
// are never empty.
bool is_empty(const Type& type, const void* value) {
  switch (type.kind) {
    case Kind::String:
    case Kind::Bytes:
      return type.ops.text(const_cast<void*>(value))->empty();
    case Kind::Int:
      return type.ops.get_int(value) == 0;
    case Kind::Uint:
      return type.ops.get_uint(value) == 0;
    case Kind::Bool:
      return !type.ops.get_bool(value);
    // A pointer counts as empty only when null; one that points to 0 or to an empty text is still
    // written.
    case Kind::Pointer:
      return type.ops.is_null(value);
    case Kind::List:
    case Kind::Map:
      return type.ops.size(value) == 0;
    default:
      return false;
  }
}

// Order of mapping keys of self-describing values: null first, then numbers (and booleans) by
// value, then mappings, sequences and texts, texts in natural order.
int dynamic_rank(const Dynamic& d) {
  switch (d.kind) {
    case Dynamic::Kind::Null:
      return 0;
    case Dynamic::Kind::Bool:
    case Dynamic::Kind::Int:
    case Dynamic::Kind::Uint:
    case Dynamic::Kind::Float:
      return 1;
    case Dynamic::Kind::Mapping:
      return 2;
    case Dynamic::Kind::Sequence:
      return 3;
    case Dynamic::Kind::String:
      return 4;
  }
  return 5;
}

// Meant for the kinds of rank 1. Integers beyond 2^53 may round to the same double, which
// dynamic_key_less settles afterwards.
double dynamic_number(const Dynamic& d) {
  switch (d.kind) {
    case Dynamic::Kind::Bool:
      return d.boolean ? 1 : 0;
    case Dynamic::Kind::Int:
      return static_cast<double>(d.integer);
    case Dynamic::Kind::Uint:
      return static_cast<double>(d.unsigned_integer);
    default:
      return d.floating;
  }
}

bool dynamic_key_less(const Dynamic& a, const Dynamic& b) {
  const int ra = dynamic_rank(a), rb = dynamic_rank(b);
  if (ra != rb) return ra < rb;
  if (ra == 1) {
    const double na = dynamic_number(a), nb = dynamic_number(b);
    if (na != nb) return na < nb;
    // Numerically equal keys still need a fixed order. The integer 1 and the boolean true differ
    // in kind; 2^53 and 2^53 + 1 become the same double and are told apart by the exact integers
    // below.
    if (a.kind != b.kind) return a.kind < b.kind;
    if (a.kind == Dynamic::Kind::Int) return a.integer < b.integer;
    if (a.kind == Dynamic::Kind::Uint) return a.unsigned_integer < b.unsigned_integer;
    return false;
  }
  if (ra == 4) return natural_less(a.text, b.text);
  // Two mappings or two sequences compare as equal, so the stable sort in write_dynamic keeps them
  // in their given order.
  return false;
}

// Good for one run, as run moves the emitter's output away.
class Writer {
 public:
  // Holds for one level: list elements and map values start again from {}, and a record member
  // brings its own flow setting. Pointers hand it on unchanged, since they add no level of their
  // own.
  struct Place {
    bool flow = false;  // the collection written here uses the flow style
    bool key = false;   // the value is a mapping key
  };

  Result<std::string> run(const Type& type, const void* value) {
    ZEFRA_TRY(emitter_.begin());
    ZEFRA_TRY(write(type, value, {}));
    // The output is taken only once end has succeeded.
    ZEFRA_TRY(emitter_.end());
    return std::move(emitter_.output());
  }

  Result<std::string> run(const Dynamic& value) {
    ZEFRA_TRY(emitter_.begin());
    ZEFRA_TRY(write_dynamic(value, "", {}));
    ZEFRA_TRY(emitter_.end());
    return std::move(emitter_.output());
  }

 private:
  // For texts that must read back as numbers, booleans or null, so they bypass the quoting rules
  // of text_form.
  VoidResult plain(std::string_view text, const char* tag = nullptr) {
    return emitter_.scalar(text, tag, YAML_PLAIN_SCALAR_STYLE, Fold::None);
  }

  VoidResult write(const Type& type, const void* value, Place place) {
    // A value type that renders itself takes precedence over its kind.
    if (type.hooks.get_yaml != nullptr) {
      // Kept in a local because write_dynamic receives views of its tag and value. Asking the hook
      // before the switch also lets an Interface or Func type that has one be written.
      const reflect::YamlForm form = type.hooks.get_yaml(value);
      return write_dynamic(form.value, form.tag, place);
    }
    switch (type.kind) {
      case Kind::Pointer: {
        const void* target = type.ops.deref(value);
        if (target == nullptr) return plain("null");
        return write(type.elem(), target, place);
      }
      case Kind::Record:
        return write_record(type, value, place);
      case Kind::List:
        return write_list(type, value, place);
      case Kind::Map:
        return write_map(type, value, place);
      case Kind::String:
      case Kind::Bytes:
        return write_text(*type.ops.text(const_cast<void*>(value)), nullptr, place);
      case Kind::Bool:
        return plain(type.ops.get_bool(value) ? "true" : "false");
      case Kind::Int:
        return write_int(type.ops.get_int(value));
      case Kind::Uint:
        return write_uint(type.ops.get_uint(value));
      case Kind::Float: {
        char buf[40];
        return plain(format_float(type.ops.get_float(value), buf));
      }
      case Kind::Interface:
      case Kind::Func:
        break;
    }
    return make_error("YAML error: cannot marshal type: " + type.display);
  }

  VoidResult write_int(std::int64_t v, const char* tag = nullptr) {
    char buf[24];
    // The longest int64, -9223372036854775808, takes 20 characters, so the buffer always suffices.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    return plain(std::string_view(buf, static_cast<std::size_t>(end - buf)), tag);
  }

  VoidResult write_uint(std::uint64_t v, const char* tag = nullptr) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    return plain(std::string_view(buf, static_cast<std::size_t>(end - buf)), tag);
  }

  VoidResult write_record(const Type& type, const void* value, Place place) {
    const MemberPlan& plan = member_plan(type);
    // A type with a faulty member plan is refused before its mapping is started.
    if (plan.defect) return *plan.defect;
    ZEFRA_TRY(emitter_.mapping_start(nullptr, place.flow));
    for (const Member& member : plan.members) {
      const void* at = member.locate(value);
      // Decided before the key is written, as a key already emitted could not be taken back.
      if (member.omit_empty && is_empty(*member.type, at)) continue;
      ZEFRA_TRY(write_key(member));
      ZEFRA_TRY(write(*member.type, at, {.flow = member.flow}));
    }
    return emitter_.mapping_end();
  }

  VoidResult write_list(const Type& type, const void* value, Place place) {
    ZEFRA_TRY(emitter_.sequence_start(nullptr, place.flow));
    const Type& elem = type.elem();
    const std::size_t n = type.ops.size(value);
    for (std::size_t i = 0; i < n; ++i) {
      ZEFRA_TRY(write(elem, type.ops.at(const_cast<void*>(value), i), {}));
    }
    return emitter_.sequence_end();
  }

  VoidResult write_map(const Type& type, const void* value, Place place) {
    ZEFRA_TRY(emitter_.mapping_start(nullptr, place.flow));
    const Type& key_type = type.key();
    const Type& value_type = type.elem();
    std::vector<std::pair<const void*, const void*>> entries;
    entries.reserve(type.ops.size(value));
    // The pointers are used after for_each returns, so it must pass addresses of the stored
    // entries and not of temporaries.
    type.ops.for_each(value, [&](const void* k, const void* v) { entries.emplace_back(k, v); });
    // Text keys go in natural order; other keys keep the map's own ascending order.
    const bool text_keys = key_type.kind == Kind::String || key_type.kind == Kind::Bytes;
    std::vector<std::size_t> order;
    if (text_keys && entries.size() > 1) {
      std::vector<std::string_view> keys;
      keys.reserve(entries.size());
      for (const auto& [k, v] : entries) keys.push_back(*key_type.ops.text(const_cast<void*>(k)));
      order = natural_order(keys);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // order holds indexes into entries; when it is empty the map's own order stands. Text keys
      // met as b, a give the order 1, 0, so a is written first.
      const auto& [k, v] = entries[order.empty() ? i : order[i]];
      ZEFRA_TRY(write(key_type, k, {.key = true}));
      ZEFRA_TRY(write(value_type, v, {}));
    }
    return emitter_.mapping_end();
  }

  // A tag as libyaml takes it: "!!name" stands for the YAML tag prefix.
  static std::string full_tag(std::string_view tag) {
    // "!!binary" becomes "tag:yaml.org,2002:binary"; a tag such as "!x" passes unchanged, and an
    // empty one stays empty.
    if (tag.substr(0, 2) == "!!") return std::string(kYamlTagPrefix) + std::string(tag.substr(2));
    return std::string(tag);
  }

  VoidResult write_dynamic(const Dynamic& d, std::string_view tag, Place place) {
    // A null goes out without a tag, whatever tag was passed in.
    if (d.is_null()) return plain("null");
    const std::string full = full_tag(tag);
    // Points into full, which therefore has to live until the emitter calls below are done. An
    // empty tag becomes a null pointer, meaning no tag.
    const char* t = full.empty() ? nullptr : full.c_str();
    switch (d.kind) {
      case Dynamic::Kind::Null:
        return plain("null");
      case Dynamic::Kind::Bool:
        return plain(d.boolean ? "true" : "false", t);
      case Dynamic::Kind::Int:
        return write_int(d.integer, t);
      case Dynamic::Kind::Uint:
        return write_uint(d.unsigned_integer, t);
      case Dynamic::Kind::Float: {
        char buf[40];
        return plain(format_float(d.floating, buf), t);
      }
      case Dynamic::Kind::String:
        return write_text(d.text, t, place);
      case Dynamic::Kind::Sequence:
        ZEFRA_TRY(emitter_.sequence_start(t, place.flow));
        for (const Dynamic& item : d.items) {
          ZEFRA_TRY(write_dynamic(item, "", {}));
        }
        return emitter_.sequence_end();
      case Dynamic::Kind::Mapping: {
        ZEFRA_TRY(emitter_.mapping_start(t, place.flow));
        std::vector<const std::pair<Dynamic, Dynamic>*> entries;
        entries.reserve(d.entries.size());
        for (const auto& entry : d.entries) entries.push_back(&entry);
        // Sorts pointers, so the entries themselves are neither copied nor moved. Stability
        // matters for keys that compare as equal.
        std::stable_sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) {
          return dynamic_key_less(a->first, b->first);
        });
        for (const auto* entry : entries) {
          ZEFRA_TRY(write_dynamic(entry->first, "", {.key = true}));
          ZEFRA_TRY(write_dynamic(entry->second, "", {}));
        }
        return emitter_.mapping_end();
      }
    }
    return make_error("YAML error: cannot marshal a value of unknown kind");
  }

  // Text: quoted when reading it back plain would give another type, a block when it holds line
  // feeds, base64 tagged !!binary when it is not UTF-8. libyaml then applies what the content
  // allows (plain may become single- or double-quoted, a block double-quoted).
  VoidResult write_text(std::string_view text, const char* tag, Place place) {
    std::string_view body = text;
    if (!strconv::valid_utf8(text)) {
      // Base64 stands for bytes under !!binary alone, so another tag cannot be kept and is an
      // error; !!str or no tag gives way. The single byte 0xFF encodes as "/w==".
      if (tag != nullptr && std::string_view(tag) != std::string(kYamlTagPrefix) + "str") {
        return make_error("YAML error: cannot marshal invalid UTF-8 data as " + std::string(tag));
      }
      scratch_.clear();
      strconv::append_base64_lines(scratch_, text, kBinaryLineWidth);
      // body now views scratch_, which must stay unchanged until the scalar call below returns.
      body = scratch_;
      tag = kBinaryTag;
    }
    // Chosen after body and tag are final, so it judges the base64 and not the raw bytes: data
    // broken into lines becomes a literal block as a value and double-quoted as a key.
    const TextForm form = text_form(body, tag, place.key);
    return emitter_.scalar(body, tag, form.style, form.fold);
  }

  // Member keys are fixed texts whose form the member list holds.
  VoidResult write_key(const Member& member) {
    // Without a stored form the key takes the same path as a map's text key.
    if (!member.key_form) return write_text(member.key, nullptr, {.key = true});
    return emitter_.scalar(member.key, nullptr, member.key_form->style, member.key_form->fold);
  }

  Emitter emitter_;
  std::string scratch_;
};

}  // namespace

// type must describe what value points to, since the ops read the memory through it unchecked.
Result<std::string> marshal(const reflect::Type& type, const void* value) {
  return Writer().run(type, value);
}

Result<std::string> marshal_dynamic(const reflect::Dynamic& value) { return Writer().run(value); }

}  // namespace zefra::yaml
