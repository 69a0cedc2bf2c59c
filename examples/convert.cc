// SPDX-License-Identifier: Apache-2.0
// Converts a Service from v1beta1 into the internal version and back, field by field, with
// the scheme's Convert.
#include <iostream>

#include "zefra/pkg/api/register.h"
#include "zefra/pkg/api/types.h"
#include "zefra/pkg/api/v1beta1/register.h"
#include "zefra/pkg/api/v1beta1/types.h"

using namespace zefra;

int main() {
  api::v1beta1::Register();

  api::v1beta1::Service external;
  external.TypeMeta.ID = "frontend";
  external.TypeMeta.ResourceVersion = 12;
  external.Port = 8080;

  // v1beta1 to internal: the name travels from TypeMeta.ID to TypeMeta.Name, and the resource
  // version from a number to a text.
  api::Service internal;
  auto converted = api::Scheme().Convert(runtime::Object::ref(external),
                                         runtime::Object::ref(internal));
  if (!converted) {
    std::cerr << "error: " << converted.error() << '\n';
    return 1;
  }
  std::cout << "internal: name " << internal.TypeMeta.Name << ", resource version "
            << internal.TypeMeta.ResourceVersion << ", port " << internal.Port << '\n';

  // And back, with a change made in the internal version. A source that is only read may be
  // given as the record itself, const or not.
  internal.Port = 9090;
  const api::Service& source = internal;
  api::v1beta1::Service back;
  if (auto again = api::Scheme().Convert(source, runtime::Object::ref(back)); !again) {
    std::cerr << "error: " << again.error() << '\n';
    return 1;
  }
  std::cout << "v1beta1: id " << back.TypeMeta.ID << ", resource version "
            << back.TypeMeta.ResourceVersion << ", port " << back.Port << '\n';
  return 0;
}
