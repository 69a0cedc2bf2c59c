// SPDX-License-Identifier: Apache-2.0
// Small described records for the JSON tests and the fuzz target: every kind, the tag options,
// embedding with its clash rules, values that write and read themselves, and a recursive record.
// The entries are in sample_types.def; the descriptions are compiled in sample_types.cc.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "zefra/base/reflect/record.h"

namespace jsample {
using namespace zefra::reflect::prelude;

// A value that writes itself with whatever text (or error) it holds.
struct Raw {
  std::string text;
  std::string error;
  friend bool operator==(const Raw&, const Raw&) = default;
  friend void PrintTo(const Raw& r, std::ostream* os) { *os << "Raw{" << r.text << "}"; }
};
const zefra::reflect::Type& zefra_describe(zefra::reflect::TypeTag<Raw>);
inline zefra::Result<std::string> zefra_marshal_json(const Raw& raw) {
  if (!raw.error.empty()) return zefra::make_error(raw.error);
  return raw.text;
}

// A value that reads itself: keeps the raw bytes it is given; "\"bad\"" is refused.
struct Sink {
  std::string seen;
  friend bool operator==(const Sink&, const Sink&) = default;
  friend void PrintTo(const Sink& s, std::ostream* os) { *os << "Sink{" << s.seen << "}"; }
};
const zefra::reflect::Type& zefra_describe(zefra::reflect::TypeTag<Sink>);
inline zefra::VoidResult zefra_unmarshal_json(Sink& sink, std::string_view json) {
  if (json == "\"bad\"") return zefra::make_error("sink refuses bad");
  sink.seen = std::string(json);
  return {};
}

#define ZEFRA_RECORDS "zefra/base/json/sample_types.def"
#include "zefra/base/reflect/declare_records.h"

}  // namespace jsample
