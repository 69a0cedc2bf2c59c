// SPDX-License-Identifier: Apache-2.0
// Image record decoding over arbitrary engine responses: an error or a record, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "zefra/contrib/zefra/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto image =
      zefra::cmd::docker::decode_image(std::string_view(reinterpret_cast<const char*>(data), size));
  if (image) static_cast<void>(zefra::cmd::docker::exposed_ports(*image));
  return 0;
}
