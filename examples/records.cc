// SPDX-License-Identifier: Apache-2.0
// Records of one's own, declared once in an entries file (inventory.def) and written and read
// by the same JSON and YAML writers and readers as the API's records. Time and IntOrString are
// the API's value types.
#include <iostream>

#include "zefra/base/json/json.h"
#include "zefra/base/reflect/ensure.h"
#include "zefra/base/reflect/record.h"
#include "zefra/base/yaml/reader.h"
#include "zefra/base/yaml/writer.h"
#include "zefra/pkg/util/time.h"
#include "zefra/pkg/util/util.h"

namespace store {
using namespace zefra::reflect::prelude;
namespace util = zefra::util;

// The structs, their descriptions' declarations, deep equality and a readable form: in a
// header, usually.
#define ZEFRA_RECORDS "inventory.def"
#include "zefra/base/reflect/declare_records.h"

// The descriptions themselves: in one source file.
#define ZEFRA_RECORDS "inventory.def"
#define ZEFRA_RECORDS_PACKAGE "store"
#include "zefra/base/reflect/define_records.h"
}  // namespace store

using namespace zefra;

int main() {
  store::Inventory inventory;
  inventory.Owner = "ops";
  auto updated = time::parse_rfc3339("2026-05-04T10:30:00Z");
  if (!updated) {
    std::cerr << "error: " << updated.error() << '\n';
    return 1;
  }
  inventory.Updated = *updated;
  inventory.Slot = util::IntOrString::from_int(7);
  ensure(inventory.Items).push_back({.Name = "disk", .Count = 2, .Tags = {{"ssd"}}});
  ensure(inventory.Items).push_back({.Name = "cable"});

  auto json = json::marshal(inventory);
  auto yaml = yaml::marshal(inventory);
  if (!json || !yaml) {
    std::cerr << "error: " << (json ? yaml.error() : json.error()) << '\n';
    return 1;
  }
  std::cout << *json << '\n' << *yaml;

  // Read back: a slot given by name is a text, one given by number an integer.
  store::Inventory read;
  if (auto done = yaml::unmarshal("owner: dev\nupdated: 2026-01-02T03:04:05+01:00\nslot: top\n", read);
      !done) {
    std::cerr << "error: " << done.error() << '\n';
    return 1;
  }
  std::cout << read.Owner << " " << read.Updated.format_rfc3339() << " slot "
            << (read.Slot.Kind == util::IntstrString ? "named " + read.Slot.StrVal
                                                     : std::to_string(read.Slot.IntVal))
            << (read.Items ? "" : ", no items") << '\n';
  return 0;
}
