// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/util/util.h"

#include "zefra/base/json/json.h"
#include "zefra/pkg/util/package.h"

namespace zefra::util {

const reflect::Type& zefra_describe(reflect::TypeTag<IntstrKind>) {
  static const reflect::Type type =
      reflect::make_named_scalar<IntstrKind, long long>(kPackage, "IntstrKind");
  return type;
}

const reflect::Type& zefra_describe(reflect::TypeTag<IntOrString>) {
  static const reflect::Type type = reflect::make_record<IntOrString>(
      kPackage, "IntOrString",
      {reflect::FieldOf<&IntOrString::Kind>::make("Kind", "", false),
       reflect::FieldOf<&IntOrString::IntVal>::make("IntVal", "", false),
       reflect::FieldOf<&IntOrString::StrVal>::make("StrVal", "", false)});
  return type;
}

// Kind alone selects what is written: IntVal 80 becomes 80, and StrVal "80" becomes "80" with its
// quotes. The switch has no default, so a Kind outside the two falls through to the error.
Result<std::string> IntOrString::MarshalJSON() const {
  switch (Kind) {
    case IntstrInt:
      return std::to_string(IntVal);
    case IntstrString:
      return json::quote(StrVal);
  }
  return make_error("impossible IntOrString.Kind");
}

namespace {

// Returns a view into s, so it is valid only as long as the caller's text. For " 80\n" first is 1
// and the last match is 2, which gives length 2 and "80". Text of nothing but white space gives an
// empty view.
std::string_view trim_json_space(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n";
  const auto first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

VoidResult IntOrString::UnmarshalJSON(std::string_view data) {
  const std::string_view json = trim_json_space(data);
  // The first character decides the form: a quote means a string, and anything else is tried as an
  // integer.
  if (!json.empty() && json.front() == '"') {
    Kind = IntstrString;
    ZEFRA_ASSIGN_OR_RETURN(auto text, json::unquote(json));
    StrVal = std::move(text);
    return {};
  }
  Kind = IntstrInt;
  // Reading null into an integer is no change, not an error.
  if (json == "null") return {};
  // Only reached for input other than null. After null, Kind is IntstrInt and IntVal keeps the
  // number it had.
  ZEFRA_ASSIGN_OR_RETURN(auto number, json::parse_int64_literal(json, "int"));
  IntVal = number;
  return {};
}

reflect::YamlForm IntOrString::GetYAML() const {
  switch (Kind) {
    case IntstrInt:
      return {{}, reflect::Dynamic::of_int(IntVal)};
    case IntstrString:
      return {{}, reflect::Dynamic::of_string(StrVal)};
  }
  // No operation produces another Kind; null is the least surprising form for one.
  return {};
}

// The scalar's kind is taken as it stands, so a string "80" stays a string and is not turned into
// a number. The member for the other kind is left alone.
bool IntOrString::SetYAML(std::string_view /*tag*/, const reflect::Dynamic& value) {
  switch (value.kind) {
    case reflect::Dynamic::Kind::Int:
      Kind = IntstrInt;
      IntVal = value.integer;
      return true;
    case reflect::Dynamic::Kind::String:
      Kind = IntstrString;
      StrVal = value.text;
      return true;
    // Null lands here as well, so unlike UnmarshalJSON this refuses it and leaves Kind unchanged.
    default:
      return false;
  }
}

}  // namespace zefra::util
