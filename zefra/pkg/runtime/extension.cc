// SPDX-License-Identifier: Apache-2.0
// RawExtension reads and writes itself: its bytes are the nested object's serialized form.
#include "zefra/base/yaml/writer.h"
#include "zefra/pkg/conversion/panic.h"
#include "zefra/pkg/runtime/types.h"

namespace zefra::runtime {

// Carries a nested object as text in RawJSON: the JSON hooks pass it through unparsed, while the
// YAML hooks hand it out as a string and render a parsed value back to text.
Result<std::string> RawExtension::MarshalJSON() const { return std::string(RawJSON); }

VoidResult RawExtension::UnmarshalJSON(std::string_view in) {
  return UnmarshalRawExtension(this, in);
}

VoidResult UnmarshalRawExtension(RawExtension* target, std::string_view in) {
  if (target == nullptr) {
    return make_error("runtime.RawExtension: UnmarshalJSON on nil pointer");
  }
  target->RawJSON.assign(in.data(), in.size());
  return {};
}

reflect::YamlForm RawExtension::GetYAML() const {
  return reflect::YamlForm{"", reflect::Dynamic::of_string(RawJSON)};
}

bool RawExtension::SetYAML(std::string_view, const reflect::Dynamic& value) {
  // Null is kept as the text "null", which rawExtensionToEmbeddedObject turns into no object; an
  // empty text would fail there for lack of a kind.
  if (value.is_null()) {
    RawJSON = "null";
    return true;
  }
  auto rendered = yaml::marshal_dynamic(value);
  if (!rendered) conversion::Panic("yaml can't reverse its own object");
  RawJSON = std::move(*rendered);
  return true;
}

}  // namespace zefra::runtime
