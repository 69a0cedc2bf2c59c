#include "pkg/util/util.h"

namespace zefra::util {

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
    default:
      return false;
  }
}

}  // namespace zefra::util
