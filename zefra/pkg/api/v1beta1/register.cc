// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/api/v1beta1/register.h"

#include <memory>
#include <mutex>

#include "zefra/pkg/api/register.h"
#include "zefra/pkg/api/v1beta1/conversion.h"
#include "zefra/pkg/api/v1beta1/internal/kinds.h"
#include "zefra/pkg/api/v1beta1/types.h"

namespace zefra::api::v1beta1 {
namespace {

const std::shared_ptr<runtime::Codec>& codec() {
  // Built on the first call, and the pointer is never deleted, so references handed out by Codec()
  // stay valid even while other statics are destroyed at exit.
  static const auto* instance =
      new std::shared_ptr<runtime::Codec>(runtime::CodecFor(api::Scheme(), "v1beta1"));
  return *instance;
}

}  // namespace

const runtime::Codec& Codec() { return *codec(); }

void Register() {
  api::Register();
  static std::once_flag once;
  // Concurrent first callers wait here until the whole registration is done, so none returns to a
  // half-filled scheme.
  std::call_once(once, [] {
    codec();
    runtime::Scheme& scheme = api::Scheme();
    // Typed functions register without fail.
    (void)scheme.AddConversionFuncs(ConversionFuncs());
    // The kinds arrive as one pack, so a single call registers them all.
    Kinds::apply([&]<class... Kind> { scheme.AddKnownTypes<Kind...>("v1beta1"); });
  });
}

}  // namespace zefra::api::v1beta1
