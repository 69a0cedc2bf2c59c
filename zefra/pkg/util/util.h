// IntOrString: a value that is either an integer or a text, such as a port given by number or
// by name. It writes and reads itself in JSON and YAML through its own hooks, so a bare number
// stays a number and a quoted number stays a text across a write and a read.
#pragma once

#include <string>
#include <string_view>

#include "zefra/base/error/error.h"
#include "zefra/base/reflect/record.h"
#include "zefra/pkg/util/package.h"

namespace zefra::util {

// Which of IntOrString's fields holds the value.
enum IntstrKind : long long { IntstrInt = 0, IntstrString = 1 };
ZEFRA_DESCRIBE_NAMED_SCALAR(IntstrKind, long long)

// No tags: only the hooks decide the serialized forms.
#define ZEFRA_UTIL_INT_OR_STRING_FIELDS(FIELD, EMBED) \
  FIELD(Kind, "", ::zefra::util::IntstrKind)          \
  FIELD(IntVal, "", ::zefra::reflect::Int)            \
  FIELD(StrVal, "", std::string)

ZEFRA_DECLARE_DESCRIPTION(IntOrString)
struct IntOrString {
  ZEFRA_FIELDS(ZEFRA_UTIL_INT_OR_STRING_FIELDS)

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

  ZEFRA_RECORD_OPERATORS(IntOrString)
};
ZEFRA_DESCRIBE(IntOrString, ZEFRA_UTIL_INT_OR_STRING_FIELDS)

}  // namespace zefra::util
