// Decodes arbitrary bytes into a record that has every kind the reader handles. Whatever decodes
// must then write without failing, its indented text must be its compact text laid out, and the
// written text must read back into a value that writes the same text. From there on reading and
// writing are exact: the value read back reads back equal. (The first trip may lose what the text
// cannot say, such as an empty list left out by omitempty, which reads back as no list.)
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
  auto rewritten = zefra::json::marshal(again);
  check(rewritten.ok() && *rewritten == *compact);
  jsample::Rich third;
  check(zefra::json::unmarshal(*rewritten, third).ok());
  check(third == again);
  return 0;
}
