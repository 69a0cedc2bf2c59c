// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/yaml/reader.h"
#include "zefra/base/yaml/reader_testing.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "zefra/base/reflect/any.h"
#include "zefra/base/reflect/internal/list_room.h"
#include "zefra/base/reflect/values.h"
#include "zefra/base/strconv/internal/strconv.h"
#include "zefra/base/yaml/internal/members.h"
#include "zefra/base/yaml/internal/reader_events.h"
#include "zefra/base/yaml/internal/resolve.h"
#include "zefra/base/yaml/internal/scalar.h"

namespace zefra::yaml {
namespace {

using detail::cannot_unmarshal;
using detail::dynamic_of;
using detail::Event;
using detail::EventStream;
using detail::EventType;
using detail::integer_of;
using detail::is_null_text;
using detail::line_prefix;
using detail::node_tag;
using detail::read_scalar;
using detail::Scalar;
using detail::shown_text;
using detail::store_scalar;
using reflect::Dynamic;
using reflect::Kind;
using reflect::Type;

// ---------------------------------------------------------------------------------------------
// The walk of events into values.

// Whether reading into a value of this type can end in "skip" (a hook answering false), so a
// list element or map value must be read aside before it is added.
bool may_skip(const Type& t) {
  // Lists, maps and records need no look inside: they deal with their own skipped elements and
  // count as stored themselves.
  if (t.hooks.set_yaml != nullptr) return true;
  return t.kind == Kind::Pointer && may_skip(t.elem());
}

// A name that tells scalar keys apart for merging: kind and value; nullopt for collections.
std::optional<std::string> scalar_key_name(const Dynamic& key) {
  // The letter in front keeps the kinds apart: the integer 1 gives "i1", the text "1" gives "s1".
  switch (key.kind) {
    case Dynamic::Kind::Null:
      return std::string("n");
    case Dynamic::Kind::Bool:
      return std::string(key.boolean ? "t" : "f");
    case Dynamic::Kind::Int:
      return "i" + std::to_string(key.integer);
    case Dynamic::Kind::Uint:
      return "u" + std::to_string(key.unsigned_integer);
    case Dynamic::Kind::Float: {
      char digits[32];
      // 17 significant digits tell any two different finite doubles apart, and the longest result,
      // such as "f-1.7976931348623157e+308", fits the buffer.
      std::snprintf(digits, sizeof digits, "f%.17g", key.floating);
      return std::string(digits);
    }
    case Dynamic::Kind::String:
      return "s" + key.text;
    default:
      return std::nullopt;
  }
}

// Members already given a value in one mapping, so merged mappings ("<<") do not override them.
// Records of up to 64 members, nearly all, keep the set in one word.
class MemberSet {
 public:
  // With 64 members the last one uses bit 63 of the word; from 65 on an array takes over, which
  // make_unique starts out all false.
  explicit MemberSet(std::size_t size) {
    if (size > 64) large_ = std::make_unique<bool[]>(size);
  }
  bool has(std::size_t i) const { return large_ ? large_[i] : (small_ >> i & 1) != 0; }
  void add(std::size_t i) {
    if (large_) {
      large_[i] = true;
    } else {
      // The 1 is widened before the shift, as shifting a 32-bit int would be undefined for members
      // from 32 on.
      small_ |= std::uint64_t{1} << i;
    }
  }

 private:
  std::uint64_t small_ = 0;
  std::unique_ptr<bool[]> large_;
};

// The merge key "<<": its entries join the mapping that holds it without replacing any key the
// mapping names itself.
inline bool is_merge_key(const Event& ev) {
  if (ev.type != EventType::Scalar) return false;
  if (ev.tag.empty()) return ev.plain && ev.value == kMergeKey;
  return ev.tag == "tag:yaml.org,2002:merge";
}

// A record being filled from a mapping: its members, where it lies, and the members given a
// value so far.
struct RecordFill {
  const MemberPlan* plan;
  void* base;
  MemberSet seen;
};

class Decoder {
 public:
  explicit Decoder(EventStream& in) : in_(in) {}

  // Reads the node that starts with `ev` into `v`. `stored` is false when a hook skipped it.
  VoidResult value(const Type& t, void* v, const Event& ev, bool& stored);
  VoidResult dynamic(const Event& ev, Dynamic& out);
  // Passes over the node that starts with `ev`.
  VoidResult skip(const Event& ev);
  // Steps to the next entry of the mapping being read into `r` that names a member to fill: its
  // key is read, then the first event of its value into `value`, and `index` tells the member.
  // Entries that name no member (or, in a merged mapping, one filled already) are passed over,
  // and the mappings a merge key brings are read into `r` on the way. `hint` is the member after
  // the last one found. At the mapping's end, `index` is the number of members.
  // Inlined in both loops that step through a record's entries, as the calls are paid per entry.
  [[gnu::always_inline]] inline VoidResult next_member(RecordFill& r, std::size_t& hint,
                                                       bool merged, Event& value,
                                                       std::size_t& index);

  // The error that ended the reading, told where it was met: the column beside the line, and the
  // path from the root node (`outer`, the steps down to the node the decoder was given) down to
  // the node being read. Called once, when the reading stops.
  Error located(Error error, std::vector<std::string> outer = {});

 private:
  // Note, as a failure leaves a node, the step from that node down to where it was met: a key
  // ("port"), an index ("[2]") or a map's key ("[app]"). Out of line, so that the loops that
  // read entries and elements pay nothing for them until something fails.
  [[gnu::noinline, gnu::cold]] VoidResult at_key(VoidResult failed, std::string_view key);
  [[gnu::noinline, gnu::cold]] VoidResult at_index(VoidResult failed, std::size_t index);
  [[gnu::noinline, gnu::cold]] VoidResult at_map_key(VoidResult failed, const Type& key_type,
                                                     void* key);
  [[gnu::noinline]] VoidResult repoint(const Type& t, void* v, const Event& ev, bool& stored);
  [[gnu::noinline]] VoidResult hooked(const Type& t, void* v, const Event& ev, bool& stored);
  [[gnu::noinline]] VoidResult scalar(const Type& t, void* v, const Event& ev, bool& stored);
  VoidResult pointer(const Type& t, void* v, const Event& ev, bool& stored);
  VoidResult record(const Type& t, void* v);
  VoidResult record_entries(RecordFill& r, bool merged);
  // Reads the value of a merge key, just read, into the members of a record not seen yet.
  [[gnu::noinline]] VoidResult merge_into_record(RecordFill& r);
  VoidResult map(const Type& t, void* v, bool merged);
  template <class Body>
  VoidResult merge(const Event& value, Body body);
  VoidResult list(const Type& t, void* v);
  VoidResult bytes_from_sequence(const Type& t, void* v);

  EventStream& in_;
  std::vector<std::string> steps_;  // from the node where the failure was met up to the root
};

// `s` is null for a collection, which has no resolved scalar to report.
Error mismatch(const Type& t, const Event& ev, const Scalar* s) {
  return cannot_unmarshal(ev, s, t.display);
}

// Kept small: this is the recursion that follows the text's nesting through records, so its
// frame is paid at every level; the work of hooks and scalars, with their larger locals, is done
// out of line.
VoidResult Decoder::value(const Type& t, void* v, const Event& ev, bool& stored) {
  stored = true;
  if (t.hooks.set_yaml != nullptr) return hooked(t, v, ev, stored);
  if (ev.type == EventType::Scalar) {
    // The common case of text into a text member needs no resolving beyond the null test.
    if (t.kind == Kind::String && ev.tag.empty()) {
      if (!ev.plain || !is_null_text(ev.value)) t.ops.text(v)->assign(ev.value);
      return {};
    }
    return scalar(t, v, ev, stored);
  }
  if (t.kind == Kind::Pointer) return pointer(t, v, ev, stored);
  if (ev.type == EventType::MappingStart) {
    if (t.kind == Kind::Record) return record(t, v);
    if (t.kind == Kind::Map) return map(t, v, false);
  } else if (ev.type == EventType::SequenceStart) {
    if (t.kind == Kind::List) return list(t, v);
    if (t.kind == Kind::Bytes) return bytes_from_sequence(t, v);
  }
  return mismatch(t, ev, nullptr);
}

VoidResult Decoder::hooked(const Type& t, void* v, const Event& ev, bool& stored) {
  const std::string tag = [&] {
    if (ev.type != EventType::Scalar) return node_tag(ev, nullptr);
    Scalar s;
    return read_scalar(ev, s) ? node_tag(ev, &s) : node_tag(ev, nullptr);
  }();
  Dynamic d;
  ZEFRA_TRY(dynamic(ev, d));
  stored = t.hooks.set_yaml(v, tag, d);
  return {};
}

VoidResult Decoder::scalar(const Type& t, void* v, const Event& ev, bool& stored) {
  Scalar s;
  ZEFRA_TRY(read_scalar(ev, s));
  if (s.r.kind == Resolved::Null) {
    switch (t.kind) {
      case Kind::List:
      case Kind::Map:
      case Kind::Pointer:
        t.ops.set_null(v);
        break;
      case Kind::Bytes:
        t.ops.text(v)->clear();
        break;
      default:
        break;  // scalars and records keep their value
    }
    return {};
  }
  if (t.kind == Kind::Pointer) return pointer(t, v, ev, stored);
  if (store_scalar(t, v, s)) return {};
  return mismatch(t, ev, &s);
}

VoidResult Decoder::pointer(const Type& t, void* v, const Event& ev, bool& stored) {
  if (t.ops.deref(v) != nullptr) return repoint(t, v, ev, stored);
  // The usual case: nothing to keep.
  void* fresh = t.ops.make_pointee(v);
  VoidResult status = value(t.elem(), fresh, ev, stored);
  if (!status || !stored) t.ops.set_null(v);
  return status;
}

// A new pointee, starting as a copy of the old one: the old one may be shared.
VoidResult Decoder::repoint(const Type& t, void* v, const Event& ev, bool& stored) {
  const Type& elem = t.elem();
  reflect::Local old(t);
  t.ops.assign(old.get(), v);
  void* fresh = t.ops.make_pointee(v);
  if (const void* previous = t.ops.deref(old.get())) elem.ops.assign(fresh, previous);
  VoidResult status = value(elem, fresh, ev, stored);
  if (!status || !stored) t.ops.move(v, old.get());
  return status;
}

VoidResult Decoder::record(const Type& t, void* v) {
  const MemberPlan& plan = member_plan(t);
  if (plan.defect) return *plan.defect;
  RecordFill r{&plan, v, MemberSet(plan.members.size())};
  return record_entries(r, false);
}

// Reads the entries of a mapping into a record's members. Entries of merged mappings fill only
// members that nothing has filled yet; the mapping's own entries always do. One event at a time
// is held (a key, then its value), as this frame is paid at every level of records in records.
VoidResult Decoder::record_entries(RecordFill& r, bool merged) {
  std::size_t hint = 0;
  for (;;) {
    Event e;
    std::size_t index = 0;
    ZEFRA_TRY(next_member(r, hint, merged, e, index));
    if (index == r.plan->members.size()) return {};
    const Member& member = r.plan->members[index];
    bool stored = true;
    if (VoidResult read = value(*member.type, member.locate(r.base), e, stored); !read) {
      return at_key(std::move(read), member.key);
    }
  }
}

inline VoidResult Decoder::next_member(RecordFill& r, std::size_t& hint, bool merged, Event& value,
                                       std::size_t& index) {
  const MemberPlan& plan = *r.plan;
  for (;;) {
    Event& e = value;  // the key's event first, then its value's
    ZEFRA_TRY(in_.next(e));
    if (e.type == EventType::MappingEnd) {
      index = plan.members.size();
      return {};
    }
    if (is_merge_key(e)) {
      ZEFRA_TRY(merge_into_record(r));
      continue;
    }
    index = plan.members.size();
    if (e.type == EventType::Scalar) {
      index = plan.find(e.value, hint);
    } else {
      ZEFRA_TRY(skip(e));  // a collection as key names no member
    }
    const bool member = index < plan.members.size();
    if (VoidResult read = in_.next(e); !read) {
      return member ? at_key(std::move(read), plan.members[index].key) : read;
    }
    if (!member || (merged && r.seen.has(index))) {
      if (VoidResult skipped = skip(e); !skipped) {
        return member ? at_key(std::move(skipped), plan.members[index].key) : skipped;
      }
      continue;
    }
    r.seen.add(index);
    hint = index + 1;
    return {};
  }
}

// The value of a merge key in a record's mapping.
VoidResult Decoder::merge_into_record(RecordFill& r) {
  Event val;
  ZEFRA_TRY(in_.next(val));
  return merge(val, [&] { return record_entries(r, true); });
}

// Entries of a merged mapping are added only under keys the map does not hold yet.
VoidResult Decoder::map(const Type& t, void* v, bool merged) {
  if (t.ops.is_null(v)) t.ops.make_map(v);
  const Type& key_type = t.key();
  const Type& value_type = t.elem();
  // A value no hook can skip is read straight into its entry.
  const bool aside = may_skip(value_type);
  for (;;) {
    Event key_event;
    ZEFRA_TRY(in_.next(key_event));
    if (key_event.type == EventType::MappingEnd) return {};
    if (is_merge_key(key_event)) {
      Event val;
      ZEFRA_TRY(in_.next(val));
      ZEFRA_TRY(merge(val, [&] { return map(t, v, true); }));
      continue;
    }
    reflect::Local key(key_type);
    bool key_stored = true;
    ZEFRA_TRY(value(key_type, key.get(), key_event, key_stored));
    Event value_event;
    if (VoidResult read = in_.next(value_event); !read)
      return at_map_key(std::move(read), key_type, key.get());
    if (!key_stored) {
      ZEFRA_TRY(skip(value_event));
      continue;
    }
    const std::size_t before = t.ops.size(v);
    if (!aside) {
      void* slot = t.ops.slot(v, key.get());
      const bool is_new = t.ops.size(v) > before;
      if (merged && !is_new) {
        if (VoidResult skipped = skip(value_event); !skipped)
          return at_map_key(std::move(skipped), key_type, key.get());
        continue;
      }
      // Each entry starts from a zero value, as a new entry would.
      if (!is_new) value_type.zero(slot);
      bool stored = true;
      if (VoidResult read = value(value_type, slot, value_event, stored); !read) {
        return at_map_key(std::move(read), key_type, key.get());
      }
      continue;
    }
    reflect::Local entry(value_type);
    bool stored = true;
    if (VoidResult read = value(value_type, entry.get(), value_event, stored); !read) {
      return at_map_key(std::move(read), key_type, key.get());
    }
    if (!stored) continue;
    void* slot = t.ops.slot(v, key.get());
    if (!merged || t.ops.size(v) > before) value_type.ops.move(slot, entry.get());
  }
}

// The value of a merge key: a mapping, or a sequence of mappings of which earlier ones win.
template <class Body>
VoidResult Decoder::merge(const Event& value, Body body) {
  // The start event is already consumed, so `body` must read through the MappingEnd.
  if (value.type == EventType::MappingStart) return body();
  if (value.type == EventType::SequenceStart) {
    for (;;) {
      Event item;
      ZEFRA_TRY(in_.next(item));
      if (item.type == EventType::SequenceEnd) return {};
      if (item.type != EventType::MappingStart) {
        return make_error(line_prefix(item.line) +
                          "map merge requires map or sequence of maps as the value");
      }
      // Running the mappings in order is what lets earlier ones win: each run finds the keys
      // filled by the runs before it.
      ZEFRA_TRY(body());
    }
  }
  return make_error(line_prefix(value.line) +
                    "map merge requires map or sequence of maps as the value");
}

VoidResult Decoder::list(const Type& t, void* v) {
  const std::size_t told = in_.sequence_length();
  t.ops.make_list(v, 0, reflect::first_list_room(t, told));
  const Type& elem = t.elem();
  const bool aside = may_skip(elem);
  for (std::size_t index = 0;; ++index) {
    Event ev;
    if (VoidResult read = in_.next(ev); !read) return at_index(std::move(read), index);
    if (ev.type == EventType::SequenceEnd) return {};
    bool stored = true;
    if (!aside) {
      reflect::make_room(t, v, told);
      if (VoidResult read = value(elem, t.ops.append(v), ev, stored); !read) {
        return at_index(std::move(read), index);
      }
      continue;
    }
    reflect::Local item(elem);
    if (VoidResult read = value(elem, item.get(), ev, stored); !read) {
      return at_index(std::move(read), index);
    }
    if (!stored) continue;
    reflect::make_room(t, v, told);
    elem.ops.move(t.ops.append(v), item.get());
  }
}

VoidResult Decoder::bytes_from_sequence(const Type& t, void* v) {
  std::string bytes;
  for (std::size_t index = 0;; ++index) {
    Event ev;
    if (VoidResult read = in_.next(ev); !read) return at_index(std::move(read), index);
    if (ev.type == EventType::SequenceEnd) break;
    Scalar s;
    if (ev.type == EventType::Scalar) {
      if (VoidResult read = read_scalar(ev, s); !read) {
        return at_index(std::move(read), index);
      }
    }
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (ev.type != EventType::Scalar || s.r.kind == Resolved::String ||
        !integer_of(s, negative, magnitude) || negative || magnitude > 255) {
      return at_index(cannot_unmarshal(ev, ev.type == EventType::Scalar ? &s : nullptr, "uint8"),
                      index);
    }
    bytes.push_back(static_cast<char>(magnitude));
  }
  *t.ops.text(v) = std::move(bytes);
  return {};
}

// Called right after `ev` was read.
VoidResult Decoder::skip(const Event& ev) {
  // A scalar is a single event and already read. If the stream cannot pass over the collection by
  // itself, the loop below counts starts against ends: for [a, [b]] the depth goes 1, 2, 1, 0.
  if (ev.type == EventType::Scalar || in_.skip_collection()) return {};
  int depth = 1;
  while (depth > 0) {
    Event e;
    ZEFRA_TRY(in_.next(e));
    if (e.type == EventType::SequenceStart || e.type == EventType::MappingStart) ++depth;
    if (e.type == EventType::SequenceEnd || e.type == EventType::MappingEnd) --depth;
  }
  return {};
}

// A generic value is built with a stack of its open collections on the heap, not by recursion,
// so that the deepest nesting the events allow costs no stack: values that read themselves are
// built this way from nodes of any shape the text gives them.
namespace {

using Entries = std::vector<std::pair<Dynamic, Dynamic>>;

struct OpenNode {
  enum class Kind : std::uint8_t { Sequence, Mapping, MergedSequence };
  OpenNode(Kind k, Dynamic* n) : kind(k), node(n) {}
  Kind kind;
  Dynamic* node;  // where the items or entries go: the value, or `part`
  bool awaiting_value = false;
  Entries merged;                 // entries of merged mappings, after the mapping's own
  Entries* merge_into = nullptr;  // for a merged mapping: the `merged` of the one that named it
  Dynamic part;                   // a merged mapping's own entries
};

// Merged entries come after the mapping's own, under keys not named before them.
void add_merged(Dynamic& out, Entries& merged) {
  std::unordered_set<std::string> names;
  for (const auto& entry : out.entries) {
    if (auto name = scalar_key_name(entry.first)) names.insert(std::move(*name));
  }
  for (auto& entry : merged) {
    auto name = scalar_key_name(entry.first);
    if (name && !names.insert(std::move(*name)).second) continue;
    out.entries.push_back(std::move(entry));
  }
}

}  // namespace

VoidResult Decoder::dynamic(const Event& ev, Dynamic& out) {
  out = Dynamic{};
  if (ev.type == EventType::Scalar) {  // the usual case
    Scalar s;
    ZEFRA_TRY(read_scalar(ev, s));
    out = dynamic_of(ev, s);
    return {};
  }
  std::deque<OpenNode> open;
  // Fills `node` from the event that starts it: a scalar at once, a collection once it is open.
  const auto start = [&](const Event& e, Dynamic& node) -> VoidResult {
    switch (e.type) {
      case EventType::Scalar: {
        Scalar s;
        ZEFRA_TRY(read_scalar(e, s));
        node = dynamic_of(e, s);
        return {};
      }
      case EventType::SequenceStart:
        node.kind = Dynamic::Kind::Sequence;
        open.emplace_back(OpenNode::Kind::Sequence, &node);
        return {};
      case EventType::MappingStart:
        node.kind = Dynamic::Kind::Mapping;
        open.emplace_back(OpenNode::Kind::Mapping, &node);
        return {};
      default:
        return make_error(line_prefix(e.line) + "unexpected end of a collection");
    }
  };
  // A merged mapping gives its entries, then those it merged itself, to `into`.
  const auto open_merged = [&](Entries& into) {
    OpenNode& merged = open.emplace_back(OpenNode::Kind::Mapping, nullptr);
    merged.part.kind = Dynamic::Kind::Mapping;
    merged.node = &merged.part;
    merged.merge_into = &into;
  };
  const auto merge_error = [&](const Event& e) {
    return make_error(line_prefix(e.line) +
                      "map merge requires map or sequence of maps as the value");
  };
  ZEFRA_TRY(start(ev, out));
  // Each step reads one event into the innermost open collection; references to the others stay
  // valid as the deque grows and shrinks at its end.
  while (!open.empty()) {
    OpenNode& at = open.back();
    Event e;
    ZEFRA_TRY(in_.next(e));
    switch (at.kind) {
      case OpenNode::Kind::Sequence:
        if (e.type == EventType::SequenceEnd) {
          open.pop_back();
          continue;
        }
        at.node->items.emplace_back();
        ZEFRA_TRY(start(e, at.node->items.back()));
        continue;
      case OpenNode::Kind::MergedSequence:
        if (e.type == EventType::SequenceEnd) {
          open.pop_back();
          continue;
        }
        if (e.type != EventType::MappingStart) return merge_error(e);
        open_merged(*at.merge_into);
        continue;
      case OpenNode::Kind::Mapping:
        break;
    }
    if (at.awaiting_value) {
      at.awaiting_value = false;
      ZEFRA_TRY(start(e, at.node->entries.back().second));
      continue;
    }
    if (e.type == EventType::MappingEnd) {
      if (at.merge_into != nullptr) {
        for (auto& entry : at.part.entries) at.merge_into->push_back(std::move(entry));
        for (auto& entry : at.merged) at.merge_into->push_back(std::move(entry));
      } else if (!at.merged.empty()) {
        add_merged(*at.node, at.merged);
      }
      open.pop_back();
      continue;
    }
    if (is_merge_key(e)) {
      Event value;
      ZEFRA_TRY(in_.next(value));
      if (value.type == EventType::MappingStart) {
        open_merged(at.merged);
      } else if (value.type == EventType::SequenceStart) {
        open.emplace_back(OpenNode::Kind::MergedSequence, nullptr);
        open.back().merge_into = &at.merged;
      } else {
        return merge_error(value);
      }
      continue;
    }
    at.awaiting_value = true;
    auto& entry = at.node->entries.emplace_back(Dynamic{}, Dynamic{});
    ZEFRA_TRY(start(e, entry.first));
  }
  return {};
}

// A path as a message shows it: keys joined by dots, indexes in brackets after them
// ("items[2].ports[0].containerPort"), each key cut as scalar texts are, and a path of more
// than 16 steps shown by its first and last 8 ("a.b.(984 more).y.z").
std::string shown_path(const std::vector<std::string>& steps) {
  constexpr std::size_t kEnds = 8;
  std::string path;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps.size() > 2 * kEnds && i == kEnds) {
      path += ".(" + std::to_string(steps.size() - 2 * kEnds) + " more)";
      i = steps.size() - kEnds;
    }
    const std::string& step = steps[i];
    if (step.starts_with('[')) {
      path += step;
      continue;
    }
    if (!path.empty()) path += '.';
    path += shown_text(step);
  }
  return path;
}

// How a message that names its line begins.
constexpr std::string_view kLine = "yaml: line ";

// "yaml: line N: what" becomes "yaml: line N, column C, at PATH: what", leaving out what is not
// known. Messages that name no line (a record type's defect, too much aliasing, a byte the text
// may not hold) stay as they are.
Error with_position(Error error, std::size_t column, std::string_view path) {
  std::string& message = error.message;
  if (!message.starts_with(kLine)) return error;
  std::size_t end = kLine.size();
  while (end < message.size() && message[end] >= '0' && message[end] <= '9') ++end;
  if (end == kLine.size() || message.compare(end, 2, ": ") != 0) return error;
  std::string where;
  if (column > 0) where += ", column " + std::to_string(column);
  if (!path.empty()) where += ", at " + std::string(path);
  message.insert(end, where);
  return error;
}

VoidResult Decoder::at_key(VoidResult failed, std::string_view key) {
  steps_.emplace_back(key);
  return failed;
}

VoidResult Decoder::at_index(VoidResult failed, std::size_t index) {
  steps_.push_back("[" + std::to_string(index) + "]");
  return failed;
}

// A map's key is told when it is a text, as every key of the API's maps is.
VoidResult Decoder::at_map_key(VoidResult failed, const Type& key_type, void* key) {
  if (key_type.kind == Kind::String) {
    steps_.push_back("[" + shown_text(*key_type.ops.text(key)) + "]");
  }
  return failed;
}

Error Decoder::located(Error error, std::vector<std::string> outer) {
  // Only a message that names its line is told where; the column may take reading the text
  // again, so a message that will not show it does not ask for it.
  if (!error.message.starts_with(kLine)) {
    steps_.clear();
    return error;
  }
  std::vector<std::string> path = std::move(outer);
  path.insert(path.end(), std::make_move_iterator(steps_.rbegin()),
              std::make_move_iterator(steps_.rend()));
  steps_.clear();
  return with_position(std::move(error), in_.column(), shown_path(path));
}

Result<Dynamic> read_dynamic(EventStream& in, Decoder& decoder) {
  bool found = false;
  ZEFRA_TRY(in.begin_document(found));
  if (!found) return Dynamic::null();
  Event root;
  ZEFRA_TRY(in.next(root));
  Dynamic out;
  ZEFRA_TRY(decoder.dynamic(root, out));
  ZEFRA_TRY(in.end_document());
  return out;
}

Result<Dynamic> parse_dynamic_from(EventStream& in) {
  Decoder decoder(in);
  Result<Dynamic> read = read_dynamic(in, decoder);
  if (!read) return decoder.located(std::move(read).error());
  return read;
}

VoidResult read_value(EventStream& in, Decoder& decoder, const Type& type, void* value) {
  bool found = false;
  ZEFRA_TRY(in.begin_document(found));
  if (!found) return {};
  Event root;
  ZEFRA_TRY(in.next(root));
  bool stored = true;
  ZEFRA_TRY(decoder.value(type, value, root, stored));
  return in.end_document();
}

VoidResult unmarshal_from(EventStream& in, const Type& type, void* value) {
  Decoder decoder(in);
  VoidResult read = read_value(in, decoder, type, value);
  if (!read) return decoder.located(std::move(read).error());
  return read;
}

}  // namespace

Result<Dynamic> parse_dynamic(std::string_view text) {
  EventStream in(text);
  return parse_dynamic_from(in);
}

VoidResult unmarshal(std::string_view text, const Type& type, void* value) {
  EventStream in(text);
  return unmarshal_from(in, type, value);
}

Document::Document(std::string_view text) : text_(text) {
  if (auto json = detail::prepare_json(text)) {
    events_ = std::make_unique<detail::PreparedEvents>(std::move(*json));
    return;
  }
  auto recorded =
      std::make_unique<detail::PreparedEvents>(std::in_place_type<detail::RecordedEvents>);
  if (std::get<detail::RecordedEvents>(*recorded).record(text)) events_ = std::move(recorded);
}
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

VoidResult unmarshal(const Document& document, const Type& type, void* value) {
  EventStream in(document.text(), detail::DocumentEvents::of(document));
  return unmarshal_from(in, type, value);
}

// The cursor's reading: the stream, the node at the cursor (the event it starts with), and the
// records whose mappings are entered.
struct Cursor::Impl {
  explicit Impl(const Document& document)
      : in(document.text(), detail::DocumentEvents::of(document)), decoder(in) {}

  struct Entered {
    RecordFill fill;
    std::size_t hint = 0;              // the member after the last one found
    const std::string* key = nullptr;  // of the member whose value is at the cursor
  };
  // The collections entered, from the root: a record (`at`, its index in `records`) or a
  // sequence (`at`, the elements moved to so far).
  struct Level {
    bool sequence;
    std::size_t at;
  };

  // The steps down to the node at the cursor.
  std::vector<std::string> path() const {
    std::vector<std::string> steps;
    for (const Level& level : levels) {
      if (level.sequence) {
        if (level.at > 0) steps.push_back("[" + std::to_string(level.at - 1) + "]");
      } else if (const std::string* key = records[level.at].key) {
        steps.push_back(*key);
      }
    }
    return steps;
  }
  Error located(Error error) { return decoder.located(std::move(error), path()); }

  EventStream in;
  Decoder decoder;
  Event at;
  std::vector<Entered> records;
  std::vector<Level> levels;
};

Cursor::Cursor(const Document& document) : impl_(std::make_unique<Impl>(document)) {}
Cursor::~Cursor() = default;

Result<bool> Cursor::begin() {
  bool found = false;
  if (VoidResult begun = impl_->in.begin_document(found); !begun) {
    return impl_->located(std::move(begun).error());
  }
  if (!found) return false;
  if (VoidResult read = impl_->in.next(impl_->at); !read) {
    return impl_->located(std::move(read).error());
  }
  return true;
}

VoidResult Cursor::end() {
  if (VoidResult ended = impl_->in.end_document(); !ended) {
    return impl_->located(std::move(ended).error());
  }
  return {};
}

Cursor::Node Cursor::node() const {
  switch (impl_->at.type) {
    case EventType::MappingStart:
      return Node::Mapping;
    case EventType::SequenceStart:
      return Node::Sequence;
    default:
      return Node::Scalar;
  }
}

Result<bool> Cursor::read(const Type& type, void* value) {
  bool stored = true;
  if (VoidResult read = impl_->decoder.value(type, value, impl_->at, stored); !read) {
    return impl_->located(std::move(read).error());
  }
  return stored;
}

VoidResult Cursor::enter_mapping(const Type& type, void* record) {
  const MemberPlan& plan = member_plan(type);
  if (plan.defect) return *plan.defect;
  impl_->levels.push_back({false, impl_->records.size()});
  impl_->records.push_back({RecordFill{&plan, record, MemberSet(plan.members.size())}});
  return {};
}

// One step of Decoder::record_entries.
Result<std::optional<Cursor::Member>> Cursor::next_key() {
  Impl& c = *impl_;
  Impl::Entered& r = c.records.back();
  r.key = nullptr;
  std::size_t index = 0;
  if (VoidResult stepped = c.decoder.next_member(r.fill, r.hint, false, c.at, index); !stepped) {
    return c.located(std::move(stepped).error());
  }
  const MemberPlan& plan = *r.fill.plan;
  if (index == plan.members.size()) {
    c.records.pop_back();
    c.levels.pop_back();
    return std::optional<Member>();
  }
  const yaml::Member& member = plan.members[index];
  r.key = &member.key;
  return std::optional<Member>(Member{member.type, member.locate(r.fill.base)});
}

std::size_t Cursor::enter_sequence() {
  impl_->levels.push_back({true, 0});
  return impl_->in.sequence_length();
}

Result<bool> Cursor::next_element() {
  Impl& c = *impl_;
  ++c.levels.back().at;
  if (VoidResult read = c.in.next(c.at); !read) return c.located(std::move(read).error());
  if (c.at.type != EventType::SequenceEnd) return true;
  c.levels.pop_back();
  return false;
}

namespace detail {

Result<Dynamic> parse_dynamic_with_libyaml(std::string_view text) {
  EventStream in(text, nullptr);
  return parse_dynamic_from(in);
}

VoidResult unmarshal_with_libyaml(std::string_view text, const Type& type, void* value) {
  EventStream in(text, nullptr);
  return unmarshal_from(in, type, value);
}

Result<Dynamic> parse_dynamic_prepared(std::string_view text, const PreparedEvents& events) {
  // The same walk again, over events the caller already holds.
  EventStream in(text, &events);
  return parse_dynamic_from(in);
}

VoidResult unmarshal_prepared(std::string_view text, const PreparedEvents& events, const Type& type,
                              void* value) {
  EventStream in(text, &events);
  return unmarshal_from(in, type, value);
}

}  // namespace detail

}  // namespace zefra::yaml
