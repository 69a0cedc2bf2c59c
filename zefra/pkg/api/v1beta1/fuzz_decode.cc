// SPDX-License-Identifier: Apache-2.0
// Decoding outside data with the registered scheme: any bytes must give an object or an error,
// never a crash. What decodes must encode to text that reads back, and from there on encoding is
// a fixed point. The first encoding may differ from the second: text bytes that are not UTF-8
// are written as \ufffd, which reads back as U+FFFD and is written as that character next time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zefra/pkg/api/register.h"
#include "zefra/pkg/api/types.h"
#include "zefra/pkg/api/v1beta1/register.h"
#include "zefra/pkg/api/v1beta1/types.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zefra;
  static const bool registered = (api::v1beta1::Register(), true);
  (void)registered;
  std::string_view text(reinterpret_cast<const char*>(data), size);

  auto obj = api::Scheme().Decode(text);
  if (obj.ok()) {
    auto first = api::Scheme().EncodeToVersion(*obj, "v1beta1");
    if (first.ok()) {
      auto again = api::Scheme().Decode(*first);
      check(again.ok());
      auto second = api::Scheme().EncodeToVersion(*again, "v1beta1");
      check(second.ok());
      auto third = api::Scheme().Decode(*second);
      check(third.ok());
      auto fourth = api::Scheme().EncodeToVersion(*third, "v1beta1");
      check(fourth.ok() && *fourth == *second);
    }
  }

  // Into an object of either version, converting where the data names another one.
  api::Pod internal;
  (void)api::Scheme().DecodeInto(text, runtime::Object::ref(internal));
  api::v1beta1::Pod external;
  (void)api::Scheme().DecodeInto(text, runtime::Object::ref(external));
  return 0;
}
