// SPDX-License-Identifier: Apache-2.0
// Decodes a v1beta1 Pod, converts it to the internal version, labels it, and encodes it back as
// v1beta1 JSON.
#include <iostream>
#include <string_view>

#include "zefra/pkg/api/register.h"
#include "zefra/pkg/api/types.h"
#include "zefra/pkg/api/v1beta1/register.h"
#include "zefra/pkg/api/v1beta1/types.h"
#include "zefra/pkg/runtime/interfaces.h"

// Decode, convert and encode each hand back a result that is tested before the next step runs, so
// a failure prints the step's name and message to standard error and returns 1, with nothing on
// standard output. The data passes from the JSON text to `versioned`, then to `pod`, and out
// through the v1beta1 codec.
int main() {
  using namespace zefra;
  api::Register();
  api::v1beta1::Register();

  constexpr std::string_view input = R"({"kind": "Pod", "apiVersion": "v1beta1", "id": "web",
    "desiredState": {"manifest": {"version": "v1beta1", "id": "web",
      "containers": [{"name": "web", "image": "user/web", "ports": [{"containerPort": 80}]}]}}})";

  api::v1beta1::Pod versioned;
  if (auto decoded = api::Scheme().DecodeInto(input, runtime::Object::ref(versioned)); !decoded) {
    std::cerr << "decode: " << decoded.error().message << '\n';
    return 1;
  }

  api::Pod pod;
  if (auto converted = api::Scheme().Convert(runtime::Object::ref(versioned),
                                             runtime::Object::ref(pod));
      !converted) {
    std::cerr << "convert: " << converted.error().message << '\n';
    return 1;
  }
  // Assigning a whole map replaces any labels the conversion left in the pod.
  pod.Labels = std::map<std::string, std::string>{{"tier", "frontend"}};

  auto encoded = api::v1beta1::Codec().Encode(runtime::Object::ref(pod));
  if (!encoded) {
    std::cerr << "encode: " << encoded.error().message << '\n';
    return 1;
  }
  std::cout << *encoded << '\n';
  return 0;
}
