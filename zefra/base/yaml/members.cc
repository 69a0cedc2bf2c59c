// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/yaml/internal/members.h"

#include <memory>
#include <new>
#include <set>
#include <string_view>

#include "zefra/base/reflect/internal/derived.h"
#include "zefra/base/reflect/values.h"
#include "zefra/base/strconv/internal/ascii.h"
#include "zefra/base/strconv/internal/strconv.h"
#include "zefra/base/strconv/internal/utf8.h"

namespace zefra::yaml {
namespace {

// Only exported fields take part, as for any serialised record.
bool is_exported(std::string_view name) {
  // Only an ASCII capital counts, so a name starting with an underscore or a non-ASCII letter is
  // left out.
  return !name.empty() && name[0] >= 'A' && name[0] <= 'Z';
}

// The field's yaml tag; a tag text without any key:"value" pair counts as the yaml tag itself.
std::string yaml_tag_of(const reflect::Field& field) {
  std::optional<std::string> tag = reflect::tag_lookup(field.tag, "yaml");
  // A bare tag such as a,omitempty has no colon and is used whole, while json:"a" has one and
  // yields an empty yaml tag.
  if ((!tag || tag->empty()) && field.tag.find(':') == std::string_view::npos) {
    return std::string(field.tag);
  }
  return tag.value_or("");
}

// Flattens a record into one list of members, with inlined records merged in. A bad tag or a
// repeated key gives a plan with no members and a defect message.
MemberPlan build_plan(const reflect::Type& record) {
  MemberPlan plan;
  // Shared by direct and inlined members, so a clash between the two is also caught.
  std::set<std::string, std::less<>> keys;
  auto fail = [&plan](std::string message) {
    plan.members.clear();
    plan.defect = make_error(std::move(message));
    // This moves the plan out, so callers must return the result at once and not touch the plan
    // again.
    return std::move(plan);
  };
  auto duplicate = [&](const std::string& key) {
    return fail("Duplicated key '" + key + "' in struct " + record.display);
  };

  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    const reflect::Field& field = record.fields[i];
    if (!is_exported(field.name)) continue;
    const std::string tag = yaml_tag_of(field);
    // Only the exact tag "-" drops the field; "-,flow" keeps it under the key "-".
    if (tag == "-") continue;

    std::string_view name = tag;
    bool omit_empty = false, flow = false, inline_ = false;
    if (std::size_t comma = name.find(','); comma != std::string_view::npos) {
      std::string_view options = name.substr(comma + 1);
      name = name.substr(0, comma);
      while (true) {
        std::size_t next = options.find(',');
        // With no comma left, this takes the rest of the options. A trailing comma as in "a,"
        // gives an empty word, which is rejected as unsupported.
        std::string_view word = options.substr(0, next);
        if (word == "omitempty") {
          omit_empty = true;
        } else if (word == "flow") {
          flow = true;
        } else if (word == "inline") {
          inline_ = true;
        } else {
          return fail("Unsupported flag " + strconv::quote(word) + " in tag " +
                      strconv::quote(tag) + " of type " + record.display);
        }
        if (next == std::string_view::npos) break;
        options.remove_prefix(next + 1);
      }
    }

    const reflect::Type& type = field.type();
    // An inlined field adds no key of its own, so a name, omitempty or flow in its tag has no
    // effect.
    if (inline_) {
      if (type.kind != reflect::Kind::Record)
        return fail("Option ,inline needs a struct value field");
      const MemberPlan& inner = member_plan(type);
      if (inner.defect) return fail(inner.defect->message);
      for (const Member& m : inner.members) {
        if (!keys.insert(m.key).second) return duplicate(m.key);
        Member taken = m;
        // Inner offsets count from the inlined record, so they are shifted to count from the outer
        // one: a member at 8 inside a field at 16 ends up at 24. Deeper inlining is already folded
        // into the inner plan.
        taken.offset += field.offset;
        plan.members.push_back(std::move(taken));
      }
      continue;
    }

    Member member;
    // Without a name in the tag, MaxSize gets the key "maxsize"; a tag like ",flow" does the same.
    member.key = name.empty() ? strconv::ascii_lower(field.name) : std::string(name);
    member.offset = field.offset;
    member.type = &type;
    member.omit_empty = omit_empty;
    member.flow = flow;
    if (!keys.insert(member.key).second) return duplicate(member.key);
    plan.members.push_back(std::move(member));
  }
  for (Member& m : plan.members) {
    if (strconv::valid_utf8(m.key)) m.key_form = text_form(m.key, nullptr, true);
  }
  return plan;
}

}  // namespace

void MemberPlan::index() {
  // The size is a power of two, so masking can replace a modulo, and at least twice the member
  // count, so probing always meets an empty slot. Five members need 10, which gives 16 slots.
  std::size_t size = 8;
  while (size < members.size() * 2) size *= 2;
  slots_.assign(size, Slot{});
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::string& key = members[i].key;
    std::size_t at = hash(key) & (size - 1);
    while (slots_[at].index != kEmpty) at = (at + 1) & (size - 1);
    slots_[at] =
        Slot{key.data(), static_cast<std::uint32_t>(key.size()), static_cast<std::uint32_t>(i)};
  }
}

namespace {

// One plan serves the writer and the reader. Its table points into its own keys, so it is
// indexed where it stays.
struct IndexedPlan {
  explicit IndexedPlan(MemberPlan built) : plan(std::move(built)) { plan.index(); }
  MemberPlan plan;
};

}  // namespace

// Building a plan calls this again for each inlined record type.
const MemberPlan& member_plan(const reflect::Type& record) {
  return reflect::derived<IndexedPlan>(record, build_plan).plan;
}

}  // namespace zefra::yaml
