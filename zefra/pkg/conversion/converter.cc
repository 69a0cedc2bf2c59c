// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/conversion/converter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

#include "zefra/base/strconv/utf8.h"

namespace zefra::conversion {

using reflect::Any;
using reflect::Field;
using reflect::FieldPath;
using reflect::Kind;
using reflect::Type;

namespace {

// "%#v" of a type-erased value; an empty one prints as Go prints a nil interface.
std::string source_form(const Any& value) {
  if (value.empty()) return "<nil>";
  return reflect::go_syntax(*value.type(), value.get());
}

[[gnu::noinline, gnu::cold]] Error not_present(std::string_view name, const char* side,
                                               const Type& st, const Type& dt) {
  return make_error(std::string(name) + " not present in " + side + " (" + st.display + " to " +
                    dt.display + ")");
}

[[gnu::noinline, gnu::cold]] Error couldnt_copy(const Type& st, const Type& dt) {
  return make_error("Couldn't copy '" + st.display + "' into '" + dt.display + "'");
}

bool is_numeric(Kind k) { return k == Kind::Int || k == Kind::Uint || k == Kind::Float; }
bool is_text(Kind k) { return k == Kind::String || k == Kind::Bytes; }

// Float to integer as Go converts it, but saturating where C++ would leave the result undefined.
template <class I>
I float_to_integer(double f) {
  if (std::isnan(f)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<I>::max());
  if (f <= lo) return std::numeric_limits<I>::min();
  if (f >= hi) return std::numeric_limits<I>::max();
  return static_cast<I>(f);
}

// An integer converted to a string is the UTF-8 form of that code point; an integer that is not
// a valid code point gives U+FFFD, as Go's conversion does.
std::string code_point_text(bool negative, std::uint64_t value) {
  char32_t c = strconv::kReplacementRune;
  if (!negative && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
    c = static_cast<char32_t>(value);
  }
  std::string out;
  strconv::append_utf8(out, c);
  return out;
}

// Copies a numeric value between any two numeric kinds.
void convert_number(const Type& st, const void* sv, const Type& dt, void* dv) {
  const reflect::ValueOps& s = st.ops;
  const reflect::ValueOps& d = dt.ops;
  switch (dt.kind) {
    case Kind::Int:
      if (st.kind == Kind::Int) d.set_int(dv, s.get_int(sv));
      if (st.kind == Kind::Uint) d.set_int(dv, static_cast<std::int64_t>(s.get_uint(sv)));
      if (st.kind == Kind::Float) d.set_int(dv, float_to_integer<std::int64_t>(s.get_float(sv)));
      break;
    case Kind::Uint:
      if (st.kind == Kind::Int) d.set_uint(dv, static_cast<std::uint64_t>(s.get_int(sv)));
      if (st.kind == Kind::Uint) d.set_uint(dv, s.get_uint(sv));
      if (st.kind == Kind::Float) d.set_uint(dv, float_to_integer<std::uint64_t>(s.get_float(sv)));
      break;
    case Kind::Float:
      if (st.kind == Kind::Int) d.set_float(dv, static_cast<double>(s.get_int(sv)));
      if (st.kind == Kind::Uint) d.set_float(dv, static_cast<double>(s.get_uint(sv)));
      if (st.kind == Kind::Float) d.set_float(dv, s.get_float(sv));
      break;
    default:
      break;
  }
}

}  // namespace

// How the fields of one (source record, destination record) pair match, in both walk orders.
struct Converter::RecordPlan {
  // One side of a match: a field of the record, or of a record embedded in it.
  struct Side {
    FieldPath path;
    const Type* type;  // resolved once: a description resolves it through a function call
    std::string_view tag;
    bool direct;  // a field of the record itself, at `offset`
    std::size_t offset;

    // The field's location; nullptr when an embedded pointer on the way is null and may not
    // be filled.
    void* in(const Type& record, const void* value, bool fill) const {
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

namespace {

// What the converter does with a pair of types once the function and the name rule have been
// checked, in the order step_for() tries the possibilities.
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

}  // namespace

// Everything convert_decided() needs for one type pair, taken once while the function table and
// the names stay the same. The decisions of a pair's parts (elements, key, pointee, fields) are
// linked on first use, so walking a value takes no lock and no table lookup per part.
struct Converter::Decision {
  using Link = std::atomic<const Decision*>;

  const Type* st = nullptr;
  const Type* dt = nullptr;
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
};

namespace {

Step step_for(const Type& st, const Type& dt, const ConversionFunc* fn, bool identical_records) {
  if (fn != nullptr) return Step::Call;
  if (&st == &dt) return Step::Assign;
  if (is_numeric(st.kind) && is_numeric(dt.kind)) return Step::Number;
  if (is_text(dt.kind)) {
    if (is_text(st.kind)) return Step::Text;
    if (st.kind == Kind::Int) return Step::IntText;
    if (st.kind == Kind::Uint) return Step::UintText;
  }
  if (st.kind == Kind::Bool && dt.kind == Kind::Bool) return Step::Bool;
  if (st.kind == Kind::Record && dt.kind == Kind::Record) {
    return identical_records ? Step::CopyFields : Step::Record;
  }
  switch (dt.kind) {
    case Kind::Map:
      return st.kind == Kind::Map ? Step::Map : Step::CannotCopy;
    case Kind::Pointer:
      return st.kind == Kind::Pointer ? Step::Pointer : Step::CannotCopy;
    case Kind::List:
      return st.kind == Kind::List ? Step::List : Step::CannotCopy;
    default:
      return Step::CannotCopy;
  }
}

}  // namespace

std::string ConversionFunc::display() const {
  return "func(*" + in->display + ", *" + out->display + ", conversion.Scope) error";
}

Scope::Scope(const Converter& converter, const conversion::Meta* meta, FieldMatchingFlags flags)
    : converter_(converter), meta_(meta), flags_(flags) {}

VoidResult Scope::Convert(const Any& src, const Any& dest, FieldMatchingFlags flags) {
  return converter_.Convert(src, dest, flags, meta_);
}

Converter::Converter() : NameFunc([](const Type& t) { return t.name; }) {}

void Converter::set_name_func(NameFunction name_func) {
  NameFunc = std::move(name_func);
  invalidate();
}

void Converter::invalidate() {
  std::unique_lock lock(decisions_mutex_);
  for (auto& [pair, decision] : decisions_) retired_.push_back(std::move(decision));
  decisions_.clear();
}
Converter::~Converter() = default;

VoidResult Converter::Register(ConversionFunc fn) {
  // The typed constructor fixes the shape; only an empty function can be wrong here.
  if (!fn.call || fn.in == nullptr || fn.out == nullptr) {
    return make_error("expected func, got: <nil>");
  }
  std::pair<const Type*, const Type*> key{fn.in, fn.out};
  funcs_.insert_or_assign(key, std::move(fn));
  invalidate();
  return {};
}

VoidResult Converter::Convert(const Any& src, const Any& dest, FieldMatchingFlags flags,
                              const Meta* meta) const {
  return convert_any(src, dest, flags, meta, false);
}

VoidResult Converter::convert_consuming(const Any& src, const Any& dest, FieldMatchingFlags flags,
                                        const Meta* meta) const {
  return convert_any(src, dest, flags, meta, true);
}

VoidResult Converter::convert_any(const Any& src, const Any& dest, FieldMatchingFlags flags,
                                  const Meta* meta, bool consume) const {
  if (dest.empty() || dest.type()->kind != Kind::Pointer) {
    return make_error("Need pointer, but got " + source_form(dest));
  }
  if (src.empty() || src.type()->kind != Kind::Pointer) {
    return make_error("Need pointer, but got " + source_form(src));
  }
  const Type& dt = dest.type()->elem();
  const Type& st = src.type()->elem();
  return convert_located(st, src.type()->ops.deref(src.get()), dt,
                         dest.type()->ops.deref(dest.get()), flags, meta, consume);
}

VoidResult Converter::convert_located(const Type& st, const void* sv, const Type& dt, void* dv,
                                      FieldMatchingFlags flags, const Meta* meta,
                                      bool consume) const {
  if (dv == nullptr) return make_error("Can't write to dest");
  if (sv == nullptr) return make_error("Can't read from src");
  Scope scope(*this, meta, flags);
  // A value converted into itself is never moved from.
  scope.consume_ = consume && sv != dv;
  return convert_decided(decide(st, dt), sv, dv, scope);
}

// Converts by a step that cannot fail (see Decision::writes_whole).
void Converter::write_whole(const Decision& d, const void* sv, void* dv, bool consume) {
  const Type& st = *d.st;
  const Type& dt = *d.dt;
  switch (d.step) {
    case Step::Assign:
      if (consume) {
        dt.ops.move(dv, const_cast<void*>(sv));
      } else {
        dt.ops.assign(dv, sv);
      }
      return;
    case Step::Number:
      convert_number(st, sv, dt, dv);
      return;
    case Step::Text:
      if (consume) {
        *dt.ops.text(dv) = std::move(*st.ops.text(const_cast<void*>(sv)));
      } else {
        *dt.ops.text(dv) = *st.ops.text(const_cast<void*>(sv));
      }
      return;
    case Step::IntText: {
      std::int64_t i = st.ops.get_int(sv);
      *dt.ops.text(dv) = code_point_text(i < 0, static_cast<std::uint64_t>(i));
      return;
    }
    case Step::UintText:
      *dt.ops.text(dv) = code_point_text(false, st.ops.get_uint(sv));
      return;
    case Step::Bool:
      dt.ops.set_bool(dv, st.ops.get_bool(sv));
      return;
    case Step::CopyFields:
      for (const RecordPlan::Copy& c : d.plan->copies) {
        void* to = static_cast<char*>(dv) + c.dest_offset;
        const void* from = static_cast<const char*>(sv) + c.src_offset;
        if (consume) {
          c.move(to, const_cast<void*>(from));
        } else {
          c.assign(to, from);
        }
      }
      return;
    default:
      return;
  }
}

// Kept out of line, so that the walks' frames stay small.
[[gnu::noinline, gnu::cold]] Error Converter::names_differ(const Type& st, const Type& dt) const {
  return make_error("Can't convert " + st.display + " to " + dt.display +
                    " because type names don't match (" + std::string(NameFunc(st)) + ", " +
                    std::string(NameFunc(dt)) + ").");
}

VoidResult Converter::convert_decided(const Decision& d, const void* sv, void* dv,
                                      Scope& scope) const {
  if (d.writes_whole(scope.flags_)) {
    write_whole(d, sv, dv, scope.consume_);
    return {};
  }
  const Type& st = *d.st;
  const Type& dt = *d.dt;
  if (d.step == Step::Call) {
    if (Debug != nullptr) {
      Debug->Logf("Calling custom conversion of '%s' to '%s'", st.display.c_str(),
                  dt.display.c_str());
    }
    return d.fn->call(sv, dv, scope);
  }
  if (!d.names_match && !scope.flags_.IsSet(SkipTypeNameCheck)) return names_differ(st, dt);
  if (Debug != nullptr) {
    Debug->Logf("Trying to convert '%s' to '%s'", st.display.c_str(), dt.display.c_str());
  }
  Scope::TagFrame tags(scope);
  switch (d.step) {
    case Step::Record:
      return walk_record(d, sv, dv, scope, tags);
    case Step::List:
      return walk_list(d, sv, dv, scope);
    case Step::Map:
      return walk_map(d, sv, dv, scope);
    case Step::Pointer:
      return walk_pointer(d, sv, dv, scope);
    default:
      return couldnt_copy(st, dt);
  }
}

// The hot path of a link: one load once the part has been decided.
inline const Converter::Decision& Converter::follow(Decision::Link& link, const Type& st,
                                                    const Type& dt) const {
  const Decision* d = link.load(std::memory_order_acquire);
  if (d == nullptr) [[unlikely]]
    return resolve(link, st, dt);
  return *d;
}

const Converter::Decision& Converter::resolve(Decision::Link& link, const Type& st,
                                              const Type& dt) const {
  const Decision& d = decide(st, dt);
  link.store(&d, std::memory_order_release);
  return d;
}

// The decision for a list's elements, a map's values or a pointer's pointee. The part types are
// only looked up when the link is resolved.
inline const Converter::Decision& Converter::inner_of(const Decision& d) const {
  const Decision* inner = d.inner.load(std::memory_order_acquire);
  if (inner == nullptr) [[unlikely]]
    return resolve(d.inner, d.st->elem(), d.dt->elem());
  return *inner;
}

inline const Converter::Decision& Converter::key_of(const Decision& d) const {
  const Decision* key = d.key.load(std::memory_order_acquire);
  if (key == nullptr) [[unlikely]]
    return resolve(d.key, d.st->key(), d.dt->key());
  return *key;
}

// Converts a part of a walked value when that takes no walk and cannot fail: by a whole-value
// step, or a null pointer, list or map that becomes null as its walk would make it (a walk writes
// a trace line, so not while tracing). The walks' loops call convert_decided() for the others.
inline bool Converter::try_whole(const Decision& d, const void* sv, void* dv,
                                 const Scope& scope) const {
  const FieldMatchingFlags flags = scope.flags_;
  if (d.step == Step::Assign && !scope.consume_) {  // the commonest, and a name matches itself
    d.dt->ops.assign(dv, sv);
    return true;
  }
  if (!d.names_match && !flags.IsSet(SkipTypeNameCheck)) return false;
  if (d.writes_whole(flags)) {
    write_whole(d, sv, dv, scope.consume_);
    return true;
  }
  if (d.nullable && Debug == nullptr && d.st->ops.is_null(sv)) {
    d.dt->ops.set_null(dv);
    return true;
  }
  return false;
}

VoidResult Converter::walk_pointer(const Decision& d, const void* sv, void* dv,
                                   Scope& scope) const {
  const void* pointee = d.st->ops.deref(sv);
  if (pointee == nullptr) {
    d.dt->ops.set_null(dv);
    return {};
  }
  void* made = d.dt->ops.make_pointee(dv);
  const Decision& inner = inner_of(d);
  if (try_whole(inner, pointee, made, scope)) return {};
  return convert_decided(inner, pointee, made, scope);
}

VoidResult Converter::walk_list(const Decision& d, const void* sv, void* dv, Scope& scope) const {
  const Type& st = *d.st;
  const Type& dt = *d.dt;
  if (st.ops.is_null(sv)) {
    dt.ops.set_null(dv);
    return {};
  }
  const std::size_t n = st.ops.size(sv);
  dt.ops.make_list(dv, n, st.ops.capacity(sv));
  if (n == 0) return {};
  const Decision& element = inner_of(d);
  // Elements are contiguous: step through them by their sizes.
  const auto* from = static_cast<const char*>(st.ops.at(const_cast<void*>(sv), 0));
  auto* to = static_cast<char*>(dt.ops.at(dv, 0));
  const std::size_t from_size = element.st->size;
  const std::size_t to_size = element.dt->size;
  for (std::size_t i = 0; i < n; ++i) {
    const void* s = from + i * from_size;
    void* t = to + i * to_size;
    if (!try_whole(element, s, t, scope)) ZEFRA_TRY(convert_decided(element, s, t, scope));
  }
  return {};
}

VoidResult Converter::walk_map(const Decision& d, const void* sv, void* dv, Scope& scope) const {
  const Type& st = *d.st;
  const Type& dt = *d.dt;
  if (st.ops.is_null(sv)) {
    dt.ops.set_null(dv);
    return {};
  }
  dt.ops.make_map(dv);
  if (st.ops.size(sv) == 0) return {};
  const Decision& key = key_of(d);
  const Decision& value = inner_of(d);
  // A key of the same type is looked up as it is; a value whose conversion cannot fail is
  // written straight into its slot. Otherwise an entry is stored only once both its key and its
  // value converted.
  const bool same_key = key.step == Step::Assign;
  const bool value_in_place = value.writes_whole(scope.flags_);
  VoidResult result;
  auto entry = [&](const void* k, const void* v) {
    if (!result.ok()) return;
    const void* dest_key = k;
    std::optional<reflect::Local> converted_key;
    if (!same_key) {
      converted_key.emplace(*key.dt);
      if (!try_whole(key, k, converted_key->get(), scope)) {
        result = convert_decided(key, k, converted_key->get(), scope);
        if (!result.ok()) return;
      }
      dest_key = converted_key->get();
    }
    if (value_in_place) {
      write_whole(value, v, dt.ops.slot(dv, dest_key), scope.consume_);
      return;
    }
    reflect::Local converted(*value.dt);
    result = convert_decided(value, v, converted.get(), scope);
    if (!result.ok()) return;
    value.dt->ops.move(dt.ops.slot(dv, dest_key), converted.get());
  };
  // One captured reference keeps the callable inside std::function's own storage.
  st.ops.for_each(sv, [&entry](const void* k, const void* v) { entry(k, v); });
  return result;
}

VoidResult Converter::walk_record(const Decision& d, const void* sv, void* dv, Scope& scope,
                                  Scope::TagFrame& tags) const {
  const RecordPlan& plan = *d.plan;
  const bool source_order = scope.flags_.IsSet(WalkSourceFields);
  // A walk that reads a source value twice copies it both times, below this record too.
  struct KeepSource {
    Scope& scope;
    bool was;
    ~KeepSource() { scope.consume_ = was; }
  } keep{scope, scope.consume_};
  if (!source_order && !plan.dest_order_reads_once) scope.consume_ = false;
  const std::vector<RecordPlan::Match>& matches =
      source_order ? plan.source_order : plan.dest_order;
  Decision::Link* links = d.fields.get() + (source_order ? plan.dest_order.size() : 0);
  const std::size_t n = matches.size();
  for (std::size_t i = 0; i < n; ++i) {
    const RecordPlan::Match& m = matches[i];
    const void* src_at = m.src ? m.src->in(*d.st, sv, false) : nullptr;
    if (src_at != nullptr) tags.src = m.src->tag;
    if (m.dest) tags.dest = m.dest->tag;
    if (src_at != nullptr && m.dest) {
      void* dest_at = m.dest->in(*d.dt, dv, true);
      const Decision& field = follow(links[i], *m.src->type, *m.dest->type);
      if (!try_whole(field, src_at, dest_at, scope)) {
        ZEFRA_TRY(convert_decided(field, src_at, dest_at, scope));
      }
      continue;
    }
    if (scope.flags_.IsSet(SkipMissingFields)) continue;
    return not_present(m.name, source_order ? "dest" : "src", *d.st, *d.dt);
  }
  return {};
}

const Converter::Decision& Converter::decide(const Type& st, const Type& dt) const {
  TypePair key{&st, &dt};
  {
    std::shared_lock lock(decisions_mutex_);
    if (auto it = decisions_.find(key); it != decisions_.end()) return *it->second;
  }
  std::unique_ptr<Decision> d = make_decision(st, dt);
  std::unique_lock lock(decisions_mutex_);
  // Another thread may have decided the same pair meanwhile: the first decision stays.
  auto [it, inserted] = decisions_.try_emplace(key, std::move(d));
  return *it->second;
}

std::unique_ptr<Converter::Decision> Converter::make_decision(const Type& st,
                                                              const Type& dt) const {
  auto d = std::make_unique<Decision>();
  d->st = &st;
  d->dt = &dt;
  if (auto fn = funcs_.find(TypePair{&st, &dt}); fn != funcs_.end()) d->fn = &fn->second;
  d->names_match = NameFunc(st) == NameFunc(dt);
  if (st.kind == Kind::Record && dt.kind == Kind::Record) {
    d->plan = &plan_for(st, dt);
    d->fields = std::make_unique<Decision::Link[]>(d->plan->dest_order.size() +
                                                   d->plan->source_order.size());
  }
  d->step = step_for(st, dt, d->fn, d->plan != nullptr && d->plan->identical);
  d->nullable = d->step == Step::List || d->step == Step::Map || d->step == Step::Pointer;
  return d;
}

const Converter::RecordPlan& Converter::plan_for(const Type& st, const Type& dt) const {
  TypePair key{&st, &dt};
  {
    std::shared_lock lock(plans_mutex_);
    auto it = plans_.find(key);
    if (it != plans_.end()) return *it->second;
  }
  auto plan = std::make_unique<RecordPlan>();
  auto side = [](std::optional<FieldPath> path) -> std::optional<RecordPlan::Side> {
    if (!path) return std::nullopt;
    const Field& f = *path->field;
    const bool direct = path->indices.size() == 1;
    return RecordPlan::Side{std::move(*path), &f.type(), f.tag, direct, f.offset};
  };
  auto add = [&side](std::vector<RecordPlan::Match>& order, std::string_view name,
                     std::optional<FieldPath> src, std::optional<FieldPath> dest) {
    order.push_back({name, side(std::move(src)), side(std::move(dest))});
  };
  for (std::size_t i = 0; i < dt.fields.size(); ++i) {
    const Field& f = dt.fields[i];
    add(plan->dest_order, f.name, reflect::find_field(st, f.name), FieldPath{&f, {i}});
  }
  for (std::size_t i = 0; i < st.fields.size(); ++i) {
    const Field& f = st.fields[i];
    add(plan->source_order, f.name, FieldPath{&f, {i}}, reflect::find_field(dt, f.name));
  }
  for (std::size_t i = 0; i < plan->dest_order.size(); ++i) {
    for (std::size_t j = 0; j < plan->dest_order.size(); ++j) {
      const auto& a = plan->dest_order[i].src;
      const auto& b = plan->dest_order[j].src;
      if (i == j || !a || !b || a->path.indices.size() > b->path.indices.size()) continue;
      if (std::equal(a->path.indices.begin(), a->path.indices.end(), b->path.indices.begin())) {
        plan->dest_order_reads_once = false;
      }
    }
  }
  plan->identical = st.fields.size() == dt.fields.size();
  for (std::size_t i = 0; plan->identical && i < st.fields.size(); ++i) {
    const Field& a = st.fields[i];
    const Field& b = dt.fields[i];
    plan->identical =
        a.name == b.name && &a.type() == &b.type() && a.tag == b.tag && a.embedded == b.embedded;
  }
  // Records that serialise themselves without described fields are opaque: never identical.
  if (st.fields.empty() && (st.hooks.marshal_json != nullptr || dt.hooks.marshal_json != nullptr)) {
    plan->identical = false;
  }
  if (plan->identical) {
    for (std::size_t i = 0; i < dt.fields.size(); ++i) {
      const Field& f = dt.fields[i];
      plan->copies.push_back(
          {st.fields[i].offset, f.offset, f.type().ops.assign, f.type().ops.move});
    }
  }
  std::unique_lock lock(plans_mutex_);
  auto [it, inserted] = plans_.try_emplace(key, std::move(plan));
  return *it->second;
}

}  // namespace zefra::conversion
