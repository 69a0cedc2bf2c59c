// SPDX-License-Identifier: Apache-2.0
// The converter's plans and decisions. A plan says how the fields of a pair of record types
// match, in both walk orders; it depends on the descriptions alone. A decision says what the
// converter does with a pair of types under its current functions and names, and links to the
// decisions of the pair's parts (elements, key, pointee, fields) once they are first used, so
// that walking a value takes no lock and no table lookup per part. Internal to the converter
// (not installed).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zefra/base/reflect/describe.h"
#include "zefra/base/reflect/values.h"
#include "zefra/pkg/conversion/func.h"

namespace zefra::conversion::detail {

using TypePair = std::pair<const reflect::Type*, const reflect::Type*>;

struct TypePairHash {
  std::size_t operator()(const TypePair& p) const {
    return std::hash<const void*>()(p.first) * 31 + std::hash<const void*>()(p.second);
  }
};

// The registered conversion functions by their (in, out) pair.
using FunctionTable = std::unordered_map<TypePair, ConversionFunc, TypePairHash>;

// How the fields of one (source record, destination record) pair match, in both walk orders.
struct RecordPlan {
  // One side of a match: a field of the record, or of a record embedded in it.
  struct Side {
    reflect::FieldPath path;
    const reflect::Type* type;  // resolved once: a description resolves it through a call
    std::string_view tag;
    bool direct;  // a field of the record itself, at `offset`
    std::size_t offset;

    // The field's location; nullptr when an embedded pointer on the way is null and may not
    // be filled.
    void* in(const reflect::Type& record, const void* value, bool fill) const {
      void* at = const_cast<void*>(value);
      if (direct) return static_cast<char*>(at) + offset;
      return reflect::locate_field(record, at, path, fill);
    }
  };
  struct Match {
    std::string_view name;
    std::optional<Side> src;
    std::optional<Side> dest;
  };
  // A field of identical records, copied as a whole value.
  struct Copy {
    std::size_t src_offset;
    std::size_t dest_offset;
    void (*assign)(void* dst, const void* src);
    void (*move)(void* dst, void* src);
  };
  std::vector<Match> dest_order;
  std::vector<Match> source_order;
  // No source field of the destination-order walk lies inside another one (as an embedded
  // record's promoted field lies inside the record): each source value is read once, so it may
  // be moved. The source-order walk reads each field of the source itself once.
  bool dest_order_reads_once = true;
  // Same field names, types, tags and embedding, in the same order: a whole-value conversion,
  // made of these copies.
  bool identical = false;
  std::vector<Copy> copies;
};

// What the converter does with a pair of types once the function and the name rule have been
// checked, in the order the possibilities are tried.
enum class Step : std::uint8_t {
  Call,        // the registered function
  Assign,      // the same type: a whole-value copy
  Number,      // between numeric kinds
  Text,        // between string and bytes kinds
  IntText,     // a signed code point into a text
  UintText,    // an unsigned code point into a text
  Bool,        // between boolean kinds
  CopyFields,  // records of the same structure, field by field as whole values
  Record,      // walked field by field
  List,        // element by element
  Map,         // entry by entry
  Pointer,     // through the pointee
  CannotCopy,  // no way: "Couldn't copy"
};

// Everything a conversion needs for one type pair, taken once while the function table and the
// names stay the same.
struct Decision {
  using Link = std::atomic<const Decision*>;

  const reflect::Type* st = nullptr;
  const reflect::Type* dt = nullptr;
  const ConversionFunc* fn = nullptr;
  bool names_match = false;
  Step step = Step::CannotCopy;
  // A list, map or pointer walk, which makes the destination null when the source is null.
  bool nullable = false;
  const RecordPlan* plan = nullptr;  // record pairs
  mutable Link inner{nullptr};       // list elements, map values, pointees
  mutable Link key{nullptr};         // map keys
  // Record pairs: one per match of the plan, the dest order's then the source order's.
  std::unique_ptr<Link[]> fields;

  // True when the step always succeeds and overwrites the whole destination value.
  bool writes_whole(FieldMatchingFlags flags) const {
    const bool names_ok = names_match || flags.IsSet(SkipTypeNameCheck);
    return names_ok && step >= Step::Assign && step <= Step::CopyFields;
  }

  // Record pairs: the matches in the order a walk with these flags takes them, their links, and
  // whether that walk reads each source value once.
  static bool source_order(FieldMatchingFlags flags) { return flags.IsSet(WalkSourceFields); }
  const std::vector<RecordPlan::Match>& matches(FieldMatchingFlags flags) const {
    return source_order(flags) ? plan->source_order : plan->dest_order;
  }
  Link* links(FieldMatchingFlags flags) const {
    return fields.get() + (source_order(flags) ? plan->dest_order.size() : 0);
  }
  bool reads_once(FieldMatchingFlags flags) const {
    return source_order(flags) || plan->dest_order_reads_once;
  }
};

// The plans and decisions of one converter, safe to use from several threads. Plans are kept
// for good. Decisions also depend on the functions and the names: retire() sets them aside when
// those change, and they stay alive until the table dies, since a conversion running on another
// thread may still be following their links.
class DecisionTable {
 public:
  DecisionTable(const FunctionTable& funcs, const NameFunction& names)
      : funcs_(funcs), names_(names) {}

  const Decision& decide(const reflect::Type& st, const reflect::Type& dt) const;
  // The decision a link leads to, deciding the pair when the link is still empty.
  const Decision& follow(Decision::Link& link, const reflect::Type& st,
                         const reflect::Type& dt) const {
    const Decision* d = link.load(std::memory_order_acquire);
    if (d == nullptr) [[unlikely]]
      return resolve(link, st, dt);
    return *d;
  }
  // The decision for a list's elements, a map's values or a pointer's pointee. The part types
  // are only looked up when the link is resolved.
  const Decision& inner_of(const Decision& d) const {
    const Decision* inner = d.inner.load(std::memory_order_acquire);
    if (inner == nullptr) [[unlikely]]
      return resolve(d.inner, d.st->elem(), d.dt->elem());
    return *inner;
  }
  const Decision& key_of(const Decision& d) const {
    const Decision* key = d.key.load(std::memory_order_acquire);
    if (key == nullptr) [[unlikely]]
      return resolve(d.key, d.st->key(), d.dt->key());
    return *key;
  }
  void retire();

 private:
  const Decision& resolve(Decision::Link& link, const reflect::Type& st,
                          const reflect::Type& dt) const;
  std::unique_ptr<Decision> make_decision(const reflect::Type& st, const reflect::Type& dt) const;
  const RecordPlan& plan_for(const reflect::Type& st, const reflect::Type& dt) const;

  const FunctionTable& funcs_;
  const NameFunction& names_;
  mutable std::shared_mutex plans_mutex_;
  mutable std::unordered_map<TypePair, std::unique_ptr<RecordPlan>, TypePairHash> plans_;
  mutable std::shared_mutex decisions_mutex_;
  mutable std::unordered_map<TypePair, std::unique_ptr<Decision>, TypePairHash> decisions_;
  std::vector<std::unique_ptr<Decision>> retired_;
};

}  // namespace zefra::conversion::detail
