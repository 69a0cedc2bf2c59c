// Decodes arbitrary bytes into a record that has every kind the reader handles. Whatever decodes
// must then write without failing, and its indented text must be its compact text laid out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zefra/base/json/json.h"
#include "zefra/base/json/sample_types.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  jsample::Rich rich;
  if (!zefra::json::unmarshal(text, rich)) return 0;

  // Raw values write whatever text they hold, and the reader leaves that empty; drop them so
  // that writing cannot fail.
  if (rich.Containers) {
    rich.Containers->Raws.reset();
    rich.Containers->RawRef.reset();
  }
  auto compact = zefra::json::marshal(rich);
  auto indented = zefra::json::marshal_indent(rich, "", " ");
  if (!compact || !indented) std::abort();
  auto recompacted = zefra::json::compact_value(*indented);
  if (!recompacted || *recompacted != *compact) std::abort();
  return 0;
}
