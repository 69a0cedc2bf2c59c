// SPDX-License-Identifier: Apache-2.0
// The JSON members of a record type, derived once from its fields' `json` tags and cached beside
// its description: keys, omit-when-empty marks, and where each member lives, including members
// promoted from embedded records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zefra/base/reflect/type.h"

namespace zefra::json::detail {

// An embedded field on the way from a record to a promoted member.
struct Step {
  std::size_t offset = 0;                  // of the embedded field within its record
  const reflect::Type* pointer = nullptr;  // its type when it is a reference, else null
};

// How a member's value is stored, when a few common forms can be read directly instead of through
// the description's operations (the hot path of writing). Generic for everything else, and for
// every value type with hooks of its own.
enum class Shape : std::uint8_t { Generic, Text, Int64, Int32, Bool };

struct Member {
  std::string key;      // as matched by the reader
  std::string written;  // as the writer writes it: quoted, then ": " (compact text drops the space)
  const reflect::Type* type = nullptr;
  Shape shape = Shape::Generic;
  std::size_t offset = 0;  // of the field within the record that declares it
  std::vector<Step> via;   // embedded fields leading to that record; empty for own fields
  bool omit_empty = false;
};

struct RecordMembers {
  std::vector<Member> members;  // in declaration order, promoted members in place
};

// The members of a record type; computed on first use, then shared (safe across threads).
const RecordMembers& members_of(const reflect::Type& record);

// Where a member lives inside `record`, or null when an embedded reference on the way is null.
inline const void* locate(const Member& m, const void* record) {
  const char* at = static_cast<const char*>(record);
  for (const Step& s : m.via) {
    at += s.offset;
    if (s.pointer != nullptr) {
      at = static_cast<const char*>(s.pointer->ops.deref(at));
      if (at == nullptr) return nullptr;
    }
  }
  return at + m.offset;
}

// The same for storing: null embedded references on the way are filled with new zero records.
inline void* locate_for_store(const Member& m, void* record) {
  char* at = static_cast<char*>(record);
  for (const Step& s : m.via) {
    at += s.offset;
    if (s.pointer != nullptr) {
      void* pointee = s.pointer->ops.deref(at);
      if (pointee == nullptr) pointee = s.pointer->ops.make_pointee(at);
      at = static_cast<char*>(pointee);
    }
  }
  return at + m.offset;
}

}  // namespace zefra::json::detail
