// SPDX-License-Identifier: Apache-2.0
// The room of a list that is filled as a text is read: it grows with the elements read and found
// to fit, never from a count in the text alone. The reader and the scheme's list conversion share
// it.
#pragma once

#include <cstddef>

#include "zefra/base/reflect/type.h"

namespace zefra::reflect {

// The room to make `list` (a list type) with before its elements are read, when the text
// announces `announced` of them: at most about 64 KiB of elements.
std::size_t first_list_room(const Type& list, std::size_t announced);

// Room for one more element in the list `value` of type `list`, before it is appended. When the
// text told a length: eight times the elements read, or that whole length once eight times would
// pass half of it. So the room never exceeds what the text holds, the rooms before the last add up
// to at most 4/7 of it (doubling would make them as large as it), and the one just before it is
// at most half of it, so that while the elements move into the last room the two together never
// hold more than the last one will. Else twice the elements read.
void make_room(const Type& list, void* value, std::size_t told);

}  // namespace zefra::reflect
