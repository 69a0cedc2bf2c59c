// SPDX-License-Identifier: Apache-2.0
// Arbitrary bytes into a record that holds every kind of member the reader handles: scalars of
// each width, texts, byte strings, lists, maps, references, inline records and self-reading
// values. Any input must either read or fail with an error; never crash, hang or leak. A document
// prepared once reads, twice over, to exactly what the text gives: the same value (compared in
// print, where NaN equals NaN) or the same error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zefra/base/reflect/record.h"
#include "zefra/base/reflect/values.h"
#include "zefra/base/yaml/reader.h"

namespace fuzzsample {
using namespace zefra::reflect::prelude;
using zefra::reflect::Dynamic;

enum Small : signed char {};

#define ZEFRA_RECORDS "zefra/base/yaml/fuzz_yaml_reader_records.def"
#include "zefra/base/reflect/declare_records.h"

bool zefra_set_yaml(Either& v, std::string_view, const Dynamic& value) {
  if (value.kind == Dynamic::Kind::Int) {
    v.Kind = 0;
    v.IntVal = value.integer;
    return true;
  }
  if (value.kind != Dynamic::Kind::String) return false;
  v.Kind = 1;
  v.StrVal = value.text;
  return true;
}

#define ZEFRA_RECORDS "zefra/base/yaml/fuzz_yaml_reader_records.def"
#define ZEFRA_RECORDS_PACKAGE "fuzzsample"
#include "zefra/base/reflect/define_records.h"

}  // namespace fuzzsample

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzzsample::Root root;
  const zefra::VoidResult direct = zefra::yaml::unmarshal(text, root);
  const zefra::yaml::Document document(text);
  for (int read = 0; read < 2; ++read) {
    fuzzsample::Root again;
    const zefra::VoidResult prepared = zefra::yaml::unmarshal(document, again);
    if (prepared.ok() != direct.ok()) std::abort();
    if (!direct.ok() && prepared.error().message != direct.error().message) std::abort();
    if (zefra::reflect::go_syntax(again) != zefra::reflect::go_syntax(root)) std::abort();
  }
  (void)zefra::yaml::parse_dynamic(text);
  return 0;
}
