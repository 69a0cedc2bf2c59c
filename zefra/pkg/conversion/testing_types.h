// SPDX-License-Identifier: Apache-2.0
// Two small versions of a sample API, "ext" and "internal", for the converter and registry tests.
// They differ the way real versions do: a renamed field, a field of another type, named texts of
// the same name in each version. The entries are in testing_ext.def and testing_internal.def; the
// descriptions are compiled in testing_types.cc.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "zefra/base/reflect/record.h"
#include "zefra/pkg/conversion/converter.h"
#include "zefra/pkg/conversion/scheme.h"

namespace ext {
using namespace zefra::reflect::prelude;
#define ZEFRA_RECORDS "zefra/pkg/conversion/testing_ext.def"
#include "zefra/base/reflect/declare_records.h"
}  // namespace ext

namespace internal {
using namespace zefra::reflect::prelude;
#define ZEFRA_RECORDS "zefra/pkg/conversion/testing_internal.def"
#include "zefra/base/reflect/declare_records.h"
}  // namespace internal

namespace zefra::conversion::testing {

// Collects trace lines.
class RecordingLogger : public DebugLogger {
 public:
  void Logf(const char* format, ...) override __attribute__((format(printf, 2, 3))) {
    char buf[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    lines.emplace_back(buf);
  }
  std::vector<std::string> lines;
};

// The two Meta functions, as a version package would register them.
inline ConversionFunc ext_meta_to_internal() {
  return conversion_func([](const ext::Meta* in, internal::Meta* out, Scope&) -> VoidResult {
    out->Kind = in->Kind;
    out->Name = in->ID;
    out->APIVersion = in->APIVersion;
    if (in->ResourceVersion != 0) out->ResourceVersion = std::to_string(in->ResourceVersion);
    return {};
  });
}
inline ConversionFunc internal_meta_to_ext() {
  return conversion_func([](const internal::Meta* in, ext::Meta* out, Scope&) -> VoidResult {
    out->Kind = in->Kind;
    out->ID = in->Name;
    out->APIVersion = in->APIVersion;
    if (!in->ResourceVersion.empty()) out->ResourceVersion = std::stoull(in->ResourceVersion);
    return {};
  });
}

// The sample kinds, internal under "" and external under "ext", with the two Meta functions.
inline VoidResult add_sample_kinds(Scheme& scheme) {
  scheme.AddKnownTypes<internal::Item, internal::ItemList>("");
  scheme.AddKnownTypes<ext::Item, ext::ItemList>("ext");
  return scheme.AddConversionFuncs({ext_meta_to_internal(), internal_meta_to_ext()});
}

}  // namespace zefra::conversion::testing
