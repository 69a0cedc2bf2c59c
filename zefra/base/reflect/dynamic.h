// SPDX-License-Identifier: Apache-2.0
// A self-describing value (null, boolean, number, text, sequence, mapping): what YAML hooks of
// value types hand to the writer and receive from the reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zefra::reflect {

struct Dynamic {
  enum class Kind : std::uint8_t { Null, Bool, Int, Uint, Float, String, Sequence, Mapping };

  Kind kind = Kind::Null;
  bool boolean = false;
  std::int64_t integer = 0;
  std::uint64_t unsigned_integer = 0;
  double floating = 0;
  std::string text;
  std::string tag;  // the explicit tag of a scalar read from YAML, e.g. "!!binary"; mostly empty
  std::vector<Dynamic> items;                        // Sequence
  std::vector<std::pair<Dynamic, Dynamic>> entries;  // Mapping, in document order

  static Dynamic null() { return {}; }
  static Dynamic of_bool(bool b) {
    Dynamic d;
    d.kind = Kind::Bool;
    d.boolean = b;
    return d;
  }
  static Dynamic of_int(std::int64_t i) {
    Dynamic d;
    d.kind = Kind::Int;
    d.integer = i;
    return d;
  }
  static Dynamic of_uint(std::uint64_t u) {
    Dynamic d;
    d.kind = Kind::Uint;
    d.unsigned_integer = u;
    return d;
  }
  static Dynamic of_float(double f) {
    Dynamic d;
    d.kind = Kind::Float;
    d.floating = f;
    return d;
  }
  static Dynamic of_string(std::string s) {
    Dynamic d;
    d.kind = Kind::String;
    d.text = std::move(s);
    return d;
  }
  bool is_null() const { return kind == Kind::Null; }
  bool operator==(const Dynamic&) const = default;
};

}  // namespace zefra::reflect
