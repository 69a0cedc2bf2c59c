// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/conversion/converter.h"

#include <cmath>
#include <limits>
#include <optional>

#include "zefra/base/strconv/utf8.h"
#include "zefra/pkg/conversion/decisions.h"

namespace zefra::conversion {

using reflect::Any;
using detail::Decision;
using detail::RecordPlan;
using detail::Step;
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

// The converter's state and its walks. A walk converts a value by its pair's decision, calling
// convert_decided() again for the parts that are not converted whole.
struct Converter::Impl {
  explicit Impl(const Converter& converter) : owner(converter) {}

  VoidResult convert_any(const Any& src, const Any& dest, FieldMatchingFlags flags,
                         const Meta* meta, bool consume,
                         std::vector<DeferredList>* deferred = nullptr) const;
  VoidResult convert(const Type& st, const void* sv, const Type& dt, void* dv,
                     FieldMatchingFlags flags, const Meta* meta, bool consume,
                     std::vector<DeferredList>* deferred = nullptr) const;
  bool deferrable(const Decision& d, FieldMatchingFlags flags) const;
  bool defer_list(const Decision& d, const void* sv, void* dv, const Scope& scope,
                  std::vector<DeferredList>& deferred) const;
  VoidResult convert_element(const Decision& list, const void* sv, void* dv,
                             FieldMatchingFlags flags, const Meta* meta, bool consume) const;
  VoidResult convert_decided(const Decision& d, const void* sv, void* dv, Scope& scope) const;
  bool try_whole(const Decision& d, const void* sv, void* dv, const Scope& scope) const;
  static void write_whole(const Decision& d, const void* sv, void* dv, bool consume);
  Error names_differ(const Type& st, const Type& dt) const;
  VoidResult walk_record(const Decision& d, const void* sv, void* dv, Scope& scope,
                         Scope::TagFrame& tags) const;
  VoidResult walk_list(const Decision& d, const void* sv, void* dv, Scope& scope) const;
  VoidResult walk_map(const Decision& d, const void* sv, void* dv, Scope& scope) const;
  VoidResult walk_pointer(const Decision& d, const void* sv, void* dv, Scope& scope) const;

  const Converter& owner;  // for its Debug logger
  NameFunction name_func = [](const Type& t) { return t.name; };
  detail::FunctionTable funcs;
  detail::DecisionTable decisions{funcs, name_func};
};

// Gives a walk tag slots of its own, empty until it reaches a field, and gives the enclosing
// walk's slots back when it ends, however it ends.
class Scope::TagFrame {
 public:
  explicit TagFrame(Scope& scope)
      : scope_(scope), outer_src_(scope.src_tag_), outer_dest_(scope.dest_tag_) {
    scope.src_tag_ = &src;
    scope.dest_tag_ = &dest;
  }
  ~TagFrame() {
    scope_.src_tag_ = outer_src_;
    scope_.dest_tag_ = outer_dest_;
  }
  TagFrame(const TagFrame&) = delete;
  TagFrame& operator=(const TagFrame&) = delete;

  std::string_view src;
  std::string_view dest;

 private:
  Scope& scope_;
  std::string_view* outer_src_;
  std::string_view* outer_dest_;
};

std::string ConversionFunc::display() const {
  return "func(*" + in->display + ", *" + out->display + ", conversion.Scope) error";
}

Scope::Scope(const Converter& converter, const conversion::Meta* meta, FieldMatchingFlags flags)
    : converter_(converter), meta_(meta), flags_(flags) {}

VoidResult Scope::Convert(const Any& src, const Any& dest, FieldMatchingFlags flags) {
  return converter_.Convert(src, dest, flags, meta_);
}

Converter::Converter() : impl_(std::make_unique<Impl>(*this)) {}
Converter::~Converter() = default;

void Converter::set_name_func(NameFunction name_func) {
  impl_->name_func = std::move(name_func);
  invalidate();
}

void Converter::invalidate() { impl_->decisions.retire(); }

VoidResult Converter::Register(ConversionFunc fn) {
  // The typed constructor fixes the shape; only an empty function can be wrong here.
  if (!fn.call || fn.in == nullptr || fn.out == nullptr) {
    return make_error("expected func, got: <nil>");
  }
  std::pair<const Type*, const Type*> key{fn.in, fn.out};
  impl_->funcs.insert_or_assign(key, std::move(fn));
  invalidate();
  return {};
}

VoidResult Converter::Convert(const Any& src, const Any& dest, FieldMatchingFlags flags,
                              const Meta* meta) const {
  return impl_->convert_any(src, dest, flags, meta, false);
}

VoidResult Converter::convert_consuming(const Any& src, const Any& dest, FieldMatchingFlags flags,
                                        const Meta* meta) const {
  return impl_->convert_any(src, dest, flags, meta, true);
}

VoidResult Converter::convert_deferring_lists(const Any& src, const Any& dest,
                                              FieldMatchingFlags flags, const Meta* meta,
                                              std::vector<DeferredList>& deferred) const {
  return impl_->convert_any(src, dest, flags, meta, false, Debug == nullptr ? &deferred : nullptr);
}

std::vector<DeferredList> Converter::deferrable_lists(const Any& src, const Any& dest,
                                                      FieldMatchingFlags flags,
                                                      const Meta* meta) const {
  std::vector<DeferredList> lists;
  if (Debug != nullptr || src.empty() || dest.empty() || src.type()->kind != Kind::Pointer ||
      dest.type()->kind != Kind::Pointer) {
    return lists;
  }
  const Type& st = src.type()->elem();
  const Type& dt = dest.type()->elem();
  const void* sv = src.type()->ops.deref(src.get());
  void* dv = dest.type()->ops.deref(dest.get());
  if (sv == nullptr || dv == nullptr || dt.kind != Kind::Record) return lists;
  const Decision& d = impl_->decisions.decide(st, dt);
  if (d.step != Step::Record || (!d.names_match && !flags.IsSet(SkipTypeNameCheck))) return lists;
  if (!d.reads_once(flags)) return lists;
  const std::vector<RecordPlan::Match>& matches = d.matches(flags);
  Decision::Link* links = d.links(flags);
  for (std::size_t i = 0; i < matches.size(); ++i) {
    const RecordPlan::Match& m = matches[i];
    if (!m.src || !m.dest) continue;
    const void* src_at = m.src->in(st, sv, false);
    void* dest_at = m.dest->in(dt, dv, false);
    if (src_at == nullptr || dest_at == nullptr) continue;
    const Decision& field = impl_->decisions.follow(links[i], *m.src->type, *m.dest->type);
    if (impl_->deferrable(field, flags)) {
      lists.push_back(DeferredList(*this, field, src_at, 0, dest_at, flags, meta));
    }
  }
  return lists;
}

const Type& DeferredList::list_type() const { return *list_->dt; }

const Type& DeferredList::source_type() const { return *list_->st; }

const Type& DeferredList::element_type() const { return list_->dt->elem(); }

VoidResult DeferredList::convert(std::size_t i, void* dest_element) const {
  const Type& list = *list_->st;
  const Type& element = list.elem();
  const void* at = static_cast<const char*>(list.ops.at(const_cast<void*>(src_list_), 0));
  return converter_->impl_->convert_element(*list_, static_cast<const char*>(at) + i * element.size,
                                            dest_element, flags_, meta_, false);
}

VoidResult DeferredList::convert_consuming(void* src_element, void* dest_element) const {
  return converter_->impl_->convert_element(*list_, src_element, dest_element, flags_, meta_, true);
}

VoidResult Converter::Impl::convert_any(const Any& src, const Any& dest, FieldMatchingFlags flags,
                                  const Meta* meta, bool consume,
                                  std::vector<DeferredList>* deferred) const {
  if (dest.empty() || dest.type()->kind != Kind::Pointer) {
    return make_error("Need pointer, but got " + source_form(dest));
  }
  if (src.empty() || src.type()->kind != Kind::Pointer) {
    return make_error("Need pointer, but got " + source_form(src));
  }
  const Type& dt = dest.type()->elem();
  const Type& st = src.type()->elem();
  return convert(st, src.type()->ops.deref(src.get()), dt, dest.type()->ops.deref(dest.get()),
                 flags, meta, consume, deferred);
}

VoidResult Converter::convert_located(const Type& st, const void* sv, const Type& dt, void* dv,
                                      FieldMatchingFlags flags, const Meta* meta) const {
  return impl_->convert(st, sv, dt, dv, flags, meta, false);
}

VoidResult Converter::Impl::convert(const Type& st, const void* sv, const Type& dt, void* dv,
                                    FieldMatchingFlags flags, const Meta* meta, bool consume,
                                    std::vector<DeferredList>* deferred) const {
  if (dv == nullptr) return make_error("Can't write to dest");
  if (sv == nullptr) return make_error("Can't read from src");
  Scope scope(owner, meta, flags);
  // A value converted into itself is never moved from.
  scope.consume_ = consume && sv != dv;
  // Only a record walk defers lists, and only its own (walk_record takes them).
  if (dt.kind == Kind::Record) scope.defer_ = deferred;
  return convert_decided(decisions.decide(st, dt), sv, dv, scope);
}

// Converts by a step that cannot fail (see Decision::writes_whole).
void Converter::Impl::write_whole(const Decision& d, const void* sv, void* dv, bool consume) {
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
[[gnu::noinline, gnu::cold]] Error Converter::Impl::names_differ(const Type& st, const Type& dt) const {
  return make_error("Can't convert " + st.display + " to " + dt.display +
                    " because type names don't match (" + std::string(name_func(st)) + ", " +
                    std::string(name_func(dt)) + ").");
}

VoidResult Converter::Impl::convert_decided(const Decision& d, const void* sv, void* dv,
                                      Scope& scope) const {
  if (d.writes_whole(scope.flags_)) {
    write_whole(d, sv, dv, scope.consume_);
    return {};
  }
  const Type& st = *d.st;
  const Type& dt = *d.dt;
  if (d.step == Step::Call) {
    if (owner.Debug != nullptr) {
      owner.Debug->Logf("Calling custom conversion of '%s' to '%s'", st.display.c_str(),
                  dt.display.c_str());
    }
    return d.fn->call(sv, dv, scope);
  }
  if (!d.names_match && !scope.flags_.IsSet(SkipTypeNameCheck)) return names_differ(st, dt);
  if (owner.Debug != nullptr) {
    owner.Debug->Logf("Trying to convert '%s' to '%s'", st.display.c_str(), dt.display.c_str());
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

// Converts a part of a walked value when that takes no walk and cannot fail: by a whole-value
// step, or a null pointer, list or map that becomes null as its walk would make it (a walk writes
// a trace line, so not while tracing). The walks' loops call convert_decided() for the others.
inline bool Converter::Impl::try_whole(const Decision& d, const void* sv, void* dv,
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
  if (d.nullable && owner.Debug == nullptr && d.st->ops.is_null(sv)) {
    d.dt->ops.set_null(dv);
    return true;
  }
  return false;
}

VoidResult Converter::Impl::walk_pointer(const Decision& d, const void* sv, void* dv,
                                   Scope& scope) const {
  const void* pointee = d.st->ops.deref(sv);
  if (pointee == nullptr) {
    d.dt->ops.set_null(dv);
    return {};
  }
  void* made = d.dt->ops.make_pointee(dv);
  const Decision& inner = decisions.inner_of(d);
  if (try_whole(inner, pointee, made, scope)) return {};
  return convert_decided(inner, pointee, made, scope);
}

VoidResult Converter::Impl::walk_list(const Decision& d, const void* sv, void* dv, Scope& scope) const {
  const Type& st = *d.st;
  const Type& dt = *d.dt;
  if (st.ops.is_null(sv)) {
    dt.ops.set_null(dv);
    return {};
  }
  const std::size_t n = st.ops.size(sv);
  dt.ops.make_list(dv, n, st.ops.capacity(sv));
  if (n == 0) return {};
  const Decision& element = decisions.inner_of(d);
  // Elements are contiguous: step through them by their sizes.
  const auto* from = static_cast<const char*>(st.ops.at(const_cast<void*>(sv), 0));
  auto* to = static_cast<char*>(dt.ops.at(dv, 0));
  const std::size_t from_size = element.st->size;
  const std::size_t to_size = element.dt->size;
  for (std::size_t i = 0; i < n; ++i) {
    const void* s = from + i * from_size;
    void* t = to + i * to_size;
    if (try_whole(element, s, t, scope)) continue;
    ZEFRA_TRY(convert_decided(element, s, t, scope));
    // A consumed element is released once walked, not with the whole source: the source shrinks
    // while the result grows, and the result reuses the memory it hands back.
    if (scope.consume_) element.st->zero(const_cast<void*>(s));
  }
  return {};
}

// A list whose elements are walked, which a conversion may leave for later.
bool Converter::Impl::deferrable(const Decision& d, FieldMatchingFlags flags) const {
  if (d.step != Step::List) return false;
  // Lists whose names differ fail in the walk, and are left to it.
  if (!d.names_match && !flags.IsSet(SkipTypeNameCheck)) return false;
  return !decisions.inner_of(d).writes_whole(flags);  // else converted as fast as kept
}

// Leaves a non-empty list whose elements are walked for later (see convert_deferring_lists).
bool Converter::Impl::defer_list(const Decision& d, const void* sv, void* dv, const Scope& scope,
                                 std::vector<DeferredList>& deferred) const {
  if (!deferrable(d, scope.flags_) || d.st->ops.is_null(sv)) return false;
  const std::size_t n = d.st->ops.size(sv);
  if (n == 0) return false;
  d.dt->ops.make_list(dv, 0, 0);
  deferred.push_back(DeferredList(owner, d, sv, n, dv, scope.flags_, scope.meta_));
  return true;
}

// Converts one element of a deferred list, as walk_list() converts it.
VoidResult Converter::Impl::convert_element(const Decision& list, const void* sv, void* dv,
                                            FieldMatchingFlags flags, const Meta* meta,
                                            bool consume) const {
  Scope scope(owner, meta, flags);
  scope.consume_ = consume;
  const Decision& element = decisions.inner_of(list);
  if (try_whole(element, sv, dv, scope)) return {};
  return convert_decided(element, sv, dv, scope);
}

VoidResult Converter::Impl::walk_map(const Decision& d, const void* sv, void* dv, Scope& scope) const {
  const Type& st = *d.st;
  const Type& dt = *d.dt;
  if (st.ops.is_null(sv)) {
    dt.ops.set_null(dv);
    return {};
  }
  dt.ops.make_map(dv);
  if (st.ops.size(sv) == 0) return {};
  const Decision& key = decisions.key_of(d);
  const Decision& value = decisions.inner_of(d);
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

VoidResult Converter::Impl::walk_record(const Decision& d, const void* sv, void* dv, Scope& scope,
                                  Scope::TagFrame& tags) const {
  const FieldMatchingFlags flags = scope.flags_;
  std::vector<DeferredList>* const deferred = std::exchange(scope.defer_, nullptr);
  // A walk that reads a source value twice copies it both times, below this record too.
  struct KeepSource {
    Scope& scope;
    bool was;
    ~KeepSource() { scope.consume_ = was; }
  } keep{scope, scope.consume_};
  if (!d.reads_once(flags)) scope.consume_ = false;
  const std::vector<RecordPlan::Match>& matches = d.matches(flags);
  Decision::Link* links = d.links(flags);
  const std::size_t n = matches.size();
  for (std::size_t i = 0; i < n; ++i) {
    const RecordPlan::Match& m = matches[i];
    const void* src_at = m.src ? m.src->in(*d.st, sv, false) : nullptr;
    if (src_at != nullptr) tags.src = m.src->tag;
    if (m.dest) tags.dest = m.dest->tag;
    if (src_at != nullptr && m.dest) {
      void* dest_at = m.dest->in(*d.dt, dv, true);
      const Decision& field = decisions.follow(links[i], *m.src->type, *m.dest->type);
      if (deferred != nullptr && defer_list(field, src_at, dest_at, scope, *deferred)) continue;
      if (!try_whole(field, src_at, dest_at, scope)) {
        ZEFRA_TRY(convert_decided(field, src_at, dest_at, scope));
      }
      continue;
    }
    if (flags.IsSet(SkipMissingFields)) continue;
    return not_present(m.name, Decision::source_order(flags) ? "dest" : "src", *d.st, *d.dt);
  }
  return {};
}

}  // namespace zefra::conversion
