// SPDX-License-Identifier: Apache-2.0
// ensure(): the contents of an optional list or map, or the pointee of a reference, made present
// (empty, or a zero record) when absent, so that it can be filled in place:
//   zefra::ensure(pod.Labels)["tier"] = "web";
//   zefra::ensure(manifest.Containers).push_back(container);
// A present value is returned as it is. An absent list or map and a present empty one are
// different values (they are written differently); ensure() makes the second out of the first.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zefra {

template <class T>
std::vector<T>& ensure(std::optional<std::vector<T>>& list) {
  if (!list) list.emplace();
  return *list;
}

template <class K, class V, class C, class A>
std::map<K, V, C, A>& ensure(std::optional<std::map<K, V, C, A>>& map) {
  if (!map) map.emplace();
  return *map;
}

// The pointee; an absent one becomes a new value-initialised T owned by `pointer`.
template <class T>
T& ensure(std::shared_ptr<T>& pointer) {
  if (!pointer) pointer = std::make_shared<T>();
  return *pointer;
}

}  // namespace zefra
