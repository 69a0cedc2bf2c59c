// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/api/register.h"

#include <memory>
#include <mutex>

#include "zefra/pkg/api/conversion.h"
#include "zefra/pkg/api/internal/kinds.h"
#include "zefra/pkg/api/types.h"

namespace zefra::api {
namespace {

// Made on first use so that it exists before any unit registers in it.
struct Shared {
  runtime::Scheme scheme;
  std::shared_ptr<runtime::Codec> codec = runtime::CodecFor(scheme, "");
};

Shared& shared() {
  static Shared* instance = new Shared();  // lives until the process ends
  return *instance;
}

}  // namespace

runtime::Scheme& Scheme() { return shared().scheme; }

const runtime::Codec& Codec() { return *shared().codec; }

void Register() {
  static std::once_flag once;
  std::call_once(once, [] {
    runtime::Scheme& scheme = Scheme();
    // Typed functions register without fail.
    (void)scheme.AddConversionFuncs(ConversionFuncs());
    Kinds::apply([&]<class... Kind> { scheme.AddKnownTypes<Kind...>(""); });
  });
}

}  // namespace zefra::api
