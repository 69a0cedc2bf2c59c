// SPDX-License-Identifier: Apache-2.0
// Data derived once per type description by the layers above (a writer's member list, a reader's
// plan) and kept beside the description for the life of the process. Each kind of data is found
// by its C++ type, so this layer knows none of its clients.
//
// Lock-free: finding derived data costs an acquire load per kind of data already derived for the
// type. Threads that derive the same data at once each build it; one result is kept.
#pragma once

#include <utility>

#include "zefra/base/reflect/type.h"

namespace zefra::reflect {

namespace detail {
// One address per kind of derived data, the same in every translation unit.
template <class T>
inline constexpr char derived_key = 0;
}  // namespace detail

// The T derived from `type`, made by `build(type)` (returning a T) on first use.
template <class T, class Build>
const T& derived(const Type& type, Build&& build) {
  const void* key = &detail::derived_key<T>;
  if (const void* found = type.derived.find(key)) return *static_cast<const T*>(found);
  const T* made = new T(std::forward<Build>(build)(type));
  const void* kept = type.derived.insert(key, made);
  if (kept != made) delete made;  // another thread was first
  return *static_cast<const T*>(kept);
}

}  // namespace zefra::reflect
