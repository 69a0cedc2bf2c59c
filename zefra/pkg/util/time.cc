// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/util/time.h"

#include "zefra/base/json/json.h"
#include "zefra/pkg/util/package.h"

namespace zefra::util {

Time Time::Rfc3339Copy() const {
  Result<time::Time> copy = time::parse_rfc3339(format_rfc3339());
  if (!copy) return Time();
  return Time(std::move(*copy));
}

Result<std::string> Time::MarshalJSON() const {
  // is_zero looks at the instant and not at the offset, so a zero time viewed at +02:00 is written
  // as null too.
  if (is_zero()) return std::string("null");
  return json::quote(format_rfc3339());
}

VoidResult Time::UnmarshalJSON(std::string_view json) {
  if (json == "null") {
    *this = Time();
    return {};
  }
  // json::unquote would read null as "", but only a string may stand here.
  if (json.empty() || json.front() != '"') {
    return make_error("Time.UnmarshalJSON: input is not a JSON string");
  }
  ZEFRA_ASSIGN_OR_RETURN(auto text, json::unquote(json));
  // Both this step and the unquoting can return early, and the value is assigned only after them,
  // so a failed read changes nothing. The string "2014-10-01" unquotes well but stops here.
  ZEFRA_ASSIGN_OR_RETURN(auto parsed, time::parse_rfc3339(text));
  *this = Time(std::move(parsed));
  return {};
}

reflect::YamlForm Time::GetYAML() const {
  if (is_zero()) return {};
  return {{}, reflect::Dynamic::of_string(format_rfc3339())};
}

bool Time::SetYAML(std::string_view /*tag*/, const reflect::Dynamic& value) {
  if (value.is_null()) {
    *this = Time();
    return true;
  }
  // The kind decides before the text is looked at, so an integer such as 1412164800 is refused and
  // not taken as seconds.
  if (value.kind != reflect::Dynamic::Kind::String) return false;
  Result<time::Time> parsed = time::parse_rfc3339(value.text);
  if (!parsed) return false;
  *this = Time(std::move(*parsed));
  return true;
}

const reflect::Type& zefra_describe(reflect::TypeTag<Time>) {
  // The platform value is a base class and not a data member, so it is described through
  // embedded_base.
  static const reflect::Type type = reflect::make_record<Time>(
      kPackage, "Time", {reflect::embedded_base<Time, time::Time>("Time")});
  return type;
}

}  // namespace zefra::util
