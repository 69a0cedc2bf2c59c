// Decoding outside data with the registered scheme: any bytes must give an object or an error,
// never a crash; a decoded object must encode again or fail cleanly.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "zefra/pkg/api/register.h"
#include "zefra/pkg/api/types.h"
#include "zefra/pkg/api/v1beta1/register.h"
#include "zefra/pkg/api/v1beta1/types.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zefra;
  static const bool registered = (api::v1beta1::Register(), true);
  (void)registered;
  std::string_view text(reinterpret_cast<const char*>(data), size);

  auto obj = api::Scheme().Decode(text);
  if (obj.ok()) (void)api::v1beta1::Codec().Encode(*obj);

  // Into an object of either version, converting where the data names another one.
  api::Pod internal;
  (void)api::Scheme().DecodeInto(text, runtime::Object::ref(internal));
  api::v1beta1::Pod external;
  (void)api::Scheme().DecodeInto(text, runtime::Object::ref(external));
  return 0;
}
