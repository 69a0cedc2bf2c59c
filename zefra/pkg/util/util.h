// SPDX-License-Identifier: Apache-2.0
// IntOrString: a value that is either an integer or a text, such as a port given by number or
// by name. It writes and reads itself in JSON and YAML through its own hooks, so a bare number
// stays a number and a quoted number stays a text across a write and a read.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "zefra/base/error/error.h"
#include "zefra/base/reflect/describe.h"
#include "zefra/base/reflect/values.h"

namespace zefra::util {

// Which of IntOrString's fields holds the value.
enum IntstrKind : long long { IntstrInt = 0, IntstrString = 1 };
const reflect::Type& zefra_describe(reflect::TypeTag<IntstrKind>);

// Its fields carry no tags: only the hooks decide the serialized forms.
struct IntOrString {
  IntstrKind Kind{};
  reflect::Int IntVal{};
  std::string StrVal{};

  static IntOrString from_int(reflect::Int value) { return {IntstrInt, value, {}}; }
  static IntOrString from_string(std::string value) { return {IntstrString, 0, std::move(value)}; }

  // Kind 0: IntVal as a JSON number; Kind 1: StrVal as a JSON string; any other Kind fails with
  // "impossible IntOrString.Kind".
  Result<std::string> MarshalJSON() const;
  // A leading double quote selects the text form, anything else the number form. Kind is set
  // before the data is read, so it stays set when the reading fails; the other field is kept,
  // and null leaves IntVal as it was.
  VoidResult UnmarshalJSON(std::string_view data);
  // Kind 0: the integer; Kind 1: the text; any other Kind: no value (YAML null).
  reflect::YamlForm GetYAML() const;
  // An integer or a text sets Kind and its field; anything else changes nothing and is refused.
  bool SetYAML(std::string_view tag, const reflect::Dynamic& value);

  friend bool operator==(const IntOrString& a, const IntOrString& b) {
    return reflect::deep_equal(a, b);
  }
  friend void PrintTo(const IntOrString& v, std::ostream* os) { *os << reflect::go_syntax(v); }
};
const reflect::Type& zefra_describe(reflect::TypeTag<IntOrString>);

}  // namespace zefra::util
