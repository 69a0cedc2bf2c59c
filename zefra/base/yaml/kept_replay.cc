// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/yaml/internal/kept_replay.h"

#include <algorithm>
#include <cstring>

#include "zefra/base/memory/internal/huge_pages.h"

namespace zefra::yaml::detail {

// Keeps prepared events in one growable array and looks up an event's tag through a separate list
// sorted by event index, so moving the events leaves tag lookups intact. Growing needs room for at
// least the current size and invalidates pointers into the old array.
void EventTape::reserve(std::size_t room) {
  auto bigger = std::make_unique_for_overwrite<PreparedEvent[]>(room);
  memory::advise_huge_pages(bigger.get(), room * sizeof(PreparedEvent));
  if (size > 0) std::memcpy(bigger.get(), events.get(), size * sizeof(PreparedEvent));
  events = std::move(bigger);
  capacity = room;
}

// The event must be an element of this tape that has a tag entry, since its index comes from
// pointer subtraction and the search result is used directly.
std::string_view EventTape::tag(const PreparedEvent& e) const {
  const auto index = static_cast<std::uint32_t>(&e - events.get());
  const auto at = std::lower_bound(tags.begin(), tags.end(), index,
                                   [](const Tag& t, std::uint32_t i) { return t.event < i; });
  return std::string_view(texts.data() + at->offset, at->size);
}

}  // namespace zefra::yaml::detail
