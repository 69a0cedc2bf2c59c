// SPDX-License-Identifier: Apache-2.0
// Test helper: fills every field of a described value, at every depth, with a non-empty value,
// so that a write-and-read test covers every member of a record. Texts cycle through forms that
// the writers must quote or escape; lists and maps get two entries; references are set.
#pragma once

#include "zefra/base/reflect/describe.h"

namespace zefra::api::testing {

struct PopulateOptions {
  // Plain time values (time.Time) are written as "{}" in YAML and cannot come back from it;
  // leave them zero for a YAML round trip.
  bool plain_times = true;
  // False leaves every text, number, boolean and time at its zero value while lists, maps and
  // references are still filled (map keys still get texts): a skeleton whose rendering shows
  // which members are left out when empty, at every depth.
  bool leaves = true;
  // Values that survive a conversion to v1beta1 and its JSON form: every text is a decimal number
  // (a resource version must be one), and TypeMeta's Kind and APIVersion stay empty, as objects
  // in memory carry them.
  bool convertible = false;
};

void populate(const reflect::Type& type, void* value, const PopulateOptions& options);

template <class T>
T populated(const PopulateOptions& options = {}) {
  T value{};
  populate(reflect::type_of<T>(), &value, options);
  return value;
}

}  // namespace zefra::api::testing
