// SPDX-License-Identifier: Apache-2.0
// A scheme of one's own: records of one's own in two versions (shop.def, the internal version a
// program works in, and shop_v1.def, version "v1" on the wire), registered in a runtime::Scheme,
// decoded from v1 text into the internal version, changed, encoded back and read again.
#include <iostream>
#include <string_view>

#include "zefra/base/reflect/ensure.h"
#include "zefra/base/reflect/record.h"
#include "zefra/base/yaml/stream.h"
#include "zefra/pkg/runtime/scheme.h"

// The records of each version in a namespace of their own; their descriptions' package names
// them in messages (shop.Order, v1.Order).
namespace shop {
using namespace zefra::reflect::prelude;
#define ZEFRA_RECORDS "shop.def"
#include "zefra/base/reflect/declare_records.h"
#define ZEFRA_RECORDS "shop.def"
#define ZEFRA_RECORDS_PACKAGE "shop"
#include "zefra/base/reflect/define_records.h"

namespace v1 {
#define ZEFRA_RECORDS "shop_v1.def"
#include "zefra/base/reflect/declare_records.h"
#define ZEFRA_RECORDS "shop_v1.def"
#define ZEFRA_RECORDS_PACKAGE "v1"
#include "zefra/base/reflect/define_records.h"
}  // namespace v1
}  // namespace shop

using namespace zefra;

constexpr std::string_view kOrder = R"({"kind": "Order", "apiVersion": "v1", "id": "o-1",
  "lines": [{"item": "disk", "qty": 2}]})";

int main() {
  // Each kind under its version. Decode converts into the internal version (""), so that version
  // is registered too.
  runtime::Scheme scheme;
  scheme.AddKnownTypes<shop::Order>("");
  scheme.AddKnownTypes<shop::v1::Order>("v1");

  // v1 text in, an internal Order out, converted member by member.
  auto decoded = scheme.Decode(kOrder);
  if (!decoded) {
    std::cerr << "error: " << decoded.error() << '\n';
    return 1;
  }
  shop::Order& order = *decoded->as<shop::Order>();
  ensure(order.Lines).push_back({.Item = "cable", .Quantity = 3});
  std::cout << order << '\n';

  // And back into v1, with apiVersion and kind.
  auto encoded = scheme.EncodeToVersion(*decoded, "v1");
  if (!encoded) {
    std::cerr << "error: " << encoded.error() << '\n';
    return 1;
  }
  std::cout << *encoded << '\n';

  // What it wrote reads back as the same order.
  auto again = scheme.Decode(*encoded);
  const shop::Order* read = again ? again->as<shop::Order>() : nullptr;
  std::cout << (read != nullptr && *read == order ? "read back: the same order"
                                                  : "read back: differs")
            << '\n';

  // Without the internal version, decoding has nothing to convert into.
  runtime::Scheme wire_only;
  wire_only.AddKnownTypes<shop::v1::Order>("v1");
  if (auto failed = wire_only.Decode(kOrder); !failed) {
    std::cout << "without version \"\": " << failed.error() << '\n';
  }
  return 0;
}
