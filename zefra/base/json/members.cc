// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/json/internal/members.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <new>
#include <set>
#include <string_view>

#include "zefra/base/json/json.h"
#include "zefra/base/reflect/internal/derived.h"
#include "zefra/base/reflect/values.h"

namespace zefra::json::detail {

namespace {

using reflect::Kind;
using reflect::Type;

// A key must be made of letters, digits and the punctuation below; any other key in a tag is
// ignored and the field's own name used instead.
bool valid_key(std::string_view key) {
  if (key.empty()) return false;
  for (unsigned char c : key) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    const bool punct =
        std::string_view("!#$%&()*+-./:;<=>?@[]^_{|}~ ").find(static_cast<char>(c)) !=
        std::string_view::npos;
    // Bytes from 0x80 up pass unexamined, so UTF-8 letters are accepted; a double quote, a
    // backslash or a control byte refuses the whole key.
    if (!alnum && !punct && c < 0x80) return false;
  }
  return true;
}

bool has_option(std::string_view options, std::string_view option) {
  while (!options.empty()) {
    const std::size_t comma = options.find(',');
    // Compares whole pieces between commas, so "omitemptyx" does not count as "omitempty".
    if (options.substr(0, comma) == option) return true;
    if (comma == std::string_view::npos) break;
    options.remove_prefix(comma + 1);
  }
  return false;
}

// Text types keep their std::string at the start of the value; verified on a zero value.
bool text_at_start(const Type& t) {
  // The type is known only at run time, so the probe lives in raw storage of its size and
  // alignment, and must be constructed before text() and destroyed before the storage is freed.
  void* probe = ::operator new(t.size, std::align_val_t(t.align));
  t.ops.construct(probe);
  const bool same = static_cast<void*>(t.ops.text(probe)) == probe;
  t.ops.destroy(probe);
  ::operator delete(probe, std::align_val_t(t.align));
  return same;
}

Shape shape_of(const Type& t) {
  // Reading such a value directly would bypass its hooks.
  if (t.hooks.marshal_json != nullptr || t.hooks.unmarshal_json != nullptr) return Shape::Generic;
  switch (t.kind) {
    case Kind::String:
      return text_at_start(t) ? Shape::Text : Shape::Generic;
    case Kind::Int:
      if (t.size == 8 && t.ops.bits == 64) return Shape::Int64;
      if (t.size == 4 && t.ops.bits == 32) return Shape::Int32;
      return Shape::Generic;
    case Kind::Bool:
      return t.size == 1 ? Shape::Bool : Shape::Generic;
    default:
      return Shape::Generic;
  }
}

// The length of index is the embedding depth, and comparing indices gives declaration order: {2,
// 0} is the first field of the record embedded as the outer record's third field.
struct Candidate {
  Member member;
  std::vector<std::size_t> index;  // field indices from the outer record to the member
  bool tagged = false;
};

// A record waiting for its fields to be scanned, with the path that each of its members inherits.
struct Embedded {
  const Type* record;
  std::vector<std::size_t> index;
  std::vector<Step> via;
};

// Collects candidates level by level, sorts them by key to settle clashes, then sorts the
// survivors back into declaration order.
RecordMembers build(const Type& outer) {
  std::vector<Candidate> found;
  std::vector<Embedded> current;
  std::vector<Embedded> next{{&outer, {}, {}}};
  std::map<const Type*, int> count, next_count;
  std::set<const Type*> visited;

  // Breadth-first over the depth of embedding, so shallower members are found first.
  while (!next.empty()) {
    current = std::move(next);
    // A moved-from container has unspecified contents, so it is cleared before reuse.
    next.clear();
    count = std::move(next_count);
    next_count.clear();
    for (const Embedded& e : current) {
      // Ends the walk for records that embed themselves through a reference. A record already
      // scanned at a shallower depth can be skipped, since its members would lose there anyway.
      if (!visited.insert(e.record).second) continue;
      for (std::size_t i = 0; i < e.record->fields.size(); ++i) {
        const reflect::Field& field = e.record->fields[i];
        const std::string tag = reflect::tag_lookup(field.tag, "json").value_or("");
        if (tag == "-") continue;
        const std::size_t comma = tag.find(',');
        std::string key = tag.substr(0, comma);
        const std::string_view options = comma == std::string::npos
                                             ? std::string_view()
                                             : std::string_view(tag).substr(comma + 1);
        if (!valid_key(key)) key.clear();

        std::vector<std::size_t> index = e.index;
        index.push_back(i);
        const Type& type = field.type();
        // Looks through one unnamed pointer only, so an embedded reference to a record promotes
        // members like the record itself.
        const Type& target = type.kind == Kind::Pointer && !type.is_named() ? type.elem() : type;

        // A valid key on an embedded record turns it into an ordinary member under that key
        // instead of promoting its fields.
        if (!key.empty() || !field.embedded || target.kind != Kind::Record) {
          Candidate c;
          c.tagged = !key.empty();
          c.member.key = key.empty() ? std::string(field.name) : key;
          c.member.written = quote(c.member.key) + ": ";
          c.member.type = &type;
          c.member.shape = shape_of(type);
          c.member.offset = e.record->fields[i].offset;
          c.member.via = e.via;
          c.member.omit_empty = has_option(options, "omitempty");
          c.index = std::move(index);
          found.push_back(c);
          // The same record embedded twice at one depth: its members clash with themselves.
          if (count[e.record] > 1) found.push_back(found.back());
          continue;
        }
        // A repeated record is queued once; its count moves into the next round, where it doubles
        // each of the record's members so that they clash.
        if (++next_count[&target] == 1) {
          Embedded n{&target, std::move(index), e.via};
          // pointer is set only for references, telling locate() to dereference after adding the
          // offset.
          n.via.push_back(
              Step{e.record->fields[i].offset, type.kind == Kind::Pointer ? &type : nullptr});
          next.push_back(std::move(n));
        }
      }
    }
  }

  // Per key, the shallowest member wins, a tagged one before untagged ones at its depth; two of
  // the same standing at that depth hide each other.
  std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    if (a.member.key != b.member.key) return a.member.key < b.member.key;
    if (a.index.size() != b.index.size()) return a.index.size() < b.index.size();
    if (a.tagged != b.tagged) return a.tagged;
    // The index breaks remaining ties, so the order does not depend on how std::sort treats
    // equals.
    return a.index < b.index;
  });
  std::vector<Candidate> kept;
  for (std::size_t i = 0; i < found.size();) {
    std::size_t j = i + 1;
    while (j < found.size() && found[j].member.key == found[i].member.key) ++j;
    // The best two candidates decide. Depths 1 and 2 keep the first; two untagged ones at depth 1
    // drop the key altogether, even if a third lies at depth 2.
    const bool clash = j - i > 1 && found[i].index.size() == found[i + 1].index.size() &&
                       found[i].tagged == found[i + 1].tagged;
    if (!clash) kept.push_back(std::move(found[i]));
    i = j;
  }
  // Index {1, 0} sorts between {0} and {2}, which puts promoted members where their embedded
  // record stands.
  std::sort(kept.begin(), kept.end(),
            [](const Candidate& a, const Candidate& b) { return a.index < b.index; });

  RecordMembers result;
  for (Candidate& c : kept) result.members.push_back(std::move(c.member));
  return result;
}

}  // namespace

const RecordMembers& members_of(const Type& record) {
  return reflect::derived<RecordMembers>(record, build);
}

}  // namespace zefra::json::detail
