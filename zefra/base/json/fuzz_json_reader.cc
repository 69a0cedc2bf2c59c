// Decodes arbitrary bytes into a record that has every kind the reader handles. Whatever decodes
// must then write without failing, its indented text must be its compact text laid out, and the
// written text must read back into an equal value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zefra/base/json/json.h"
#include "zefra/base/json/sample_types.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  jsample::Rich rich;
  if (!zefra::json::unmarshal(text, rich)) return 0;

  // Raw values write whatever text they hold, and the reader leaves that empty; sinks keep the
  // bytes they were given but write as empty records. Neither can come back as it went out, so
  // they are dropped.
  if (rich.Containers) {
    rich.Containers->Raws.reset();
    rich.Containers->RawRef.reset();
    rich.Containers->Sinks.reset();
    rich.Containers->SinkRef.reset();
    rich.Containers->Sink = {};
  }
  auto compact = zefra::json::marshal(rich);
  auto indented = zefra::json::marshal_indent(rich, "", " ");
  check(compact.ok() && indented.ok());
  auto recompacted = zefra::json::compact_value(*indented);
  check(recompacted.ok() && *recompacted == *compact);

  jsample::Rich again;
  check(zefra::json::unmarshal(*compact, again).ok());
  check(again == rich);
  return 0;
}
