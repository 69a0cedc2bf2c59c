#include "zefra/pkg/util/time_description.h"

namespace zefra::time {

const reflect::Type& zefra_describe(reflect::TypeTag<Time>) {
  static const reflect::Type type = [] {
    reflect::Type t = reflect::make_record<Time>("time", "Time", {});
    t.hooks.marshal_json = [](const void* v) -> Result<std::string> {
      return marshal_json_plain(*static_cast<const Time*>(v));
    };
    // Unlike Time of the util package, the plain value has no null form: null is refused like
    // every other non-string, and the value is left as it was.
    t.hooks.unmarshal_json = [](void* v, std::string_view json) -> VoidResult {
      if (json == "null") return make_error("Time.UnmarshalJSON: input is not a JSON string");
      return unmarshal_json_plain(json, *static_cast<Time*>(v));
    };
    // The YAML reader, and with it decoding, takes the value back from the text the JSON hook
    // writes, so that encoded objects read back.
    t.hooks.unmarshal_text = [](void* v, std::string_view text) -> VoidResult {
      Result<Time> parsed = unmarshal_text(text);
      if (!parsed) return std::move(parsed).error();
      *static_cast<Time*>(v) = std::move(*parsed);
      return {};
    };
    return t;
  }();
  return type;
}

}  // namespace zefra::time
