// SPDX-License-Identifier: Apache-2.0
// The members of a record in YAML, derived once per record type from the fields' yaml tags and
// kept beside the type's description. The writer and the reader use the same plan, so a key
// means the same member in both directions.
//
// Rules: only exported fields (names starting with an upper-case letter) take part; the key is
// the `yaml` tag before the first comma, the field name in lower case when that is empty, the
// whole tag text when there is no `yaml` key and no ":"; "-" leaves the field out; the options
// omitempty, flow and inline are known, any other is a defect; `inline` records contribute their
// members at the same level; a key named twice is a defect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zefra/base/error/error.h"
#include "zefra/base/reflect/type.h"
#include "zefra/base/yaml/internal/text_form.h"

namespace zefra::yaml {

struct Member {
  std::string key;
  std::optional<TextForm> key_form;  // how the key is written; unset for a key that is not UTF-8
  // Where the field lies from the start of the record, inside inline records as well.
  std::size_t offset = 0;
  const reflect::Type* type = nullptr;  // the field's type
  bool omit_empty = false;
  bool flow = false;

  // The member's location inside a record value.
  const void* locate(const void* record) const { return static_cast<const char*>(record) + offset; }
  void* locate(void* record) const { return static_cast<char*>(record) + offset; }
};

struct MemberPlan {
  std::vector<Member> members;
  std::optional<Error> defect;  // a tag or field that neither direction can handle

  // The index of the member named `key`, or members.size() when there is none.
  std::size_t find(std::string_view key) const {
    if (slots_.empty()) return members.size();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash(key) & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.index == kEmpty) return members.size();
      if (slot.size == key.size() && std::memcmp(slot.key, key.data(), key.size()) == 0) {
        return slot.index;
      }
    }
  }

  // The same, trying first the member at `hint`: a writer's keys come in the members' order, so
  // the one after the last key found is the usual next one.
  std::size_t find(std::string_view key, std::size_t hint) const {
    if (hint < members.size() && members[hint].key == key) return hint;
    return find(key);
  }

  // Builds the lookup table over `members`; called once the list is complete and in its final
  // place, as the table points into the keys.
  void index();

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
  // Length and three characters: enough to tell a record's keys apart, and cheap per lookup.
  static std::size_t hash(std::string_view key) {
    if (key.empty()) return 0;
    auto at = [&key](std::size_t i) {
      return static_cast<std::size_t>(static_cast<unsigned char>(key[i]));
    };
    const std::size_t h = key.size() * 0x9E3779B1u + at(0) * 0x85EBCA6Bu +
                          at(key.size() / 2) * 0xC2B2AE35u + at(key.size() - 1) * 0x27D4EB2Fu;
    return h ^ (h >> 15);
  }
  // Open addressing over the members' keys, kept beside their indexes so a lookup stays in one
  // small table.
  struct Slot {
    const char* key = nullptr;
    std::uint32_t size = 0;
    std::uint32_t index = kEmpty;
  };
  std::vector<Slot> slots_;
};

// The plan of a record type, built on first use. Safe to call from several threads.
const MemberPlan& member_plan(const reflect::Type& record);

}  // namespace zefra::yaml
