// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/reflect/internal/list_room.h"

#include <algorithm>

#include "zefra/base/reflect/any.h"

namespace zefra::reflect {

namespace {
constexpr std::size_t kFirstBytes = 64 * 1024;
constexpr std::size_t kLeastRoom = 64;  // elements a list grows to, at the least
}  // namespace

std::size_t first_list_room(const Type& list, std::size_t announced) {
  const std::size_t each = std::max<std::size_t>(list.elem().size, 1);
  // An element larger than 64 KiB still gets room for one; 100 announced elements of 1 KiB get 64.
  return std::min(announced, std::max<std::size_t>(kFirstBytes / each, 1));
}

void make_room(const Type& list, void* value, std::size_t told) {
  const std::size_t size = list.ops.size(value);
  if (size < list.ops.capacity(value)) return;
  std::size_t room = std::max<std::size_t>(size * (told > size ? 8 : 2), kLeastRoom);
  // Told 1000, the rooms are 64, then 1000, since 8 * 64 = 512 passes 500; told 10, the first room
  // is already 10.
  if (told > size && room > told / 2) room = told;
  if (size == 0) {
    list.ops.make_list(value, 0, room);
    return;
  }
  const Type& element = list.elem();
  Local grown(list);
  // Starts with one element for the first move to fill; the appends stay within this room, so they
  // never reallocate.
  list.ops.make_list(grown.get(), 1, room);
  element.ops.move(list.ops.at(grown.get(), 0), list.ops.at(value, 0));
  for (std::size_t i = 1; i < size; ++i) {
    element.ops.move(list.ops.append(grown.get()), list.ops.at(value, i));
  }
  // Element pointers taken from the old list dangle after this.
  list.ops.move(value, grown.get());
}

}  // namespace zefra::reflect
