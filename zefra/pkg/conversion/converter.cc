// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/conversion/converter.h"

#include <cmath>
#include <limits>
#include <optional>

#include "zefra/base/strconv/internal/utf8.h"
#include "zefra/pkg/conversion/internal/decisions.h"

namespace zefra::conversion {

using detail::Decision;
using detail::RecordPlan;
using detail::Step;
using reflect::Any;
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
                         const Meta* meta) const;
  VoidResult convert(const Type& st, const void* sv, const Type& dt, void* dv,
                     FieldMatchingFlags flags, const Meta* meta) const;
  // `consume`: the source is dropped afterwards, and whole values may be moved out of it.
  VoidResult convert_decided(const Decision& d, const void* sv, void* dv, Scope& scope,
                             bool consume) const;
  bool try_whole(const Decision& d, const void* sv, void* dv, const Scope& scope,
                 bool consume) const;
  static void write_whole(const Decision& d, const void* sv, void* dv, bool consume);
  Error names_differ(const Type& st, const Type& dt) const;
  void trace_walk(const Type& st, const Type& dt) const;
  VoidResult walk_record(const Decision& d, const void* sv, void* dv, Scope& scope,
                         Scope::TagFrame& tags, bool consume) const;
  VoidResult convert_field(const Decision& d, std::size_t i, const void* sv, void* dv, Scope& scope,
                           std::string_view& src_tag, std::string_view& dest_tag,
                           bool consume) const;
  VoidResult walk_list(const Decision& d, const void* sv, void* dv, Scope& scope,
                       bool consume) const;
  VoidResult walk_map(const Decision& d, const void* sv, void* dv, Scope& scope,
                      bool consume) const;
  VoidResult walk_pointer(const Decision& d, const void* sv, void* dv, Scope& scope,
                          bool consume) const;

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
  return impl_->convert_any(src, dest, flags, meta);
}

std::optional<RecordSteps> Converter::record_steps(const Type& st, const Type& dt,
                                                   FieldMatchingFlags flags, const Meta* meta,
                                                   Source source) const {
  const Decision& d = impl_->decisions.decide(st, dt);
  if (d.step != Step::Record || (!d.names_match && !flags.IsSet(SkipTypeNameCheck))) {
    return std::nullopt;
  }
  impl_->trace_walk(st, dt);
  // A walk that reads a source value twice copies it both times.
  const bool consume = source == Source::Dropped && d.reads_once(flags);
  return RecordSteps(*this, d, flags, meta, consume);
}

std::size_t RecordSteps::size() const { return record_->matches(flags_).size(); }

const void* RecordSteps::source_field(std::size_t i, const void* src) const {
  const RecordPlan::Match& m = record_->matches(flags_)[i];
  return m.src ? m.src->in(*record_->st, src, false) : nullptr;
}

void* RecordSteps::dest_field(std::size_t i, void* dest) const {
  const RecordPlan::Match& m = record_->matches(flags_)[i];
  return m.dest ? m.dest->in(*record_->dt, dest, true) : nullptr;
}

const Type& RecordSteps::source_type(std::size_t i) const {
  return *record_->matches(flags_)[i].src->type;
}

const Type& RecordSteps::dest_type(std::size_t i) const {
  return *record_->matches(flags_)[i].dest->type;
}

bool RecordSteps::walks_elements(std::size_t i) const {
  const RecordPlan::Match& m = record_->matches(flags_)[i];
  // A list that the walk reads twice (inside an embedded record as well) is converted whole.
  if (!m.src || !m.dest || !record_->reads_once(flags_)) return false;
  const Converter::Impl& impl = *converter_->impl_;
  const Decision& d = impl.decisions.follow(record_->links(flags_)[i], *m.src->type, *m.dest->type);
  // Lists whose names differ fail in the walk; elements converted whole are as fast kept.
  if (d.step != Step::List || (!d.names_match && !flags_.IsSet(SkipTypeNameCheck))) return false;
  return !impl.decisions.inner_of(d).writes_whole(flags_);
}

VoidResult RecordSteps::convert(std::size_t i, const void* src, void* dest) const {
  Scope scope(*converter_, meta_, flags_);
  return converter_->impl_->convert_field(*record_, i, src, dest, scope, scope.top_src_tag_,
                                          scope.top_dest_tag_, consume_);
}

void RecordSteps::begin_elements(std::size_t i) const {
  const RecordPlan::Match& m = record_->matches(flags_)[i];
  converter_->impl_->trace_walk(*m.src->type, *m.dest->type);
}

VoidResult RecordSteps::convert_element(std::size_t i, const void* src, void* dest) const {
  const RecordPlan::Match& m = record_->matches(flags_)[i];
  const Converter::Impl& impl = *converter_->impl_;
  const Decision& list =
      impl.decisions.follow(record_->links(flags_)[i], *m.src->type, *m.dest->type);
  const Decision& element = impl.decisions.inner_of(list);
  // An element sees the empty tags of its list's walk.
  Scope scope(*converter_, meta_, flags_);
  if (impl.try_whole(element, src, dest, scope, consume_)) return {};
  return impl.convert_decided(element, src, dest, scope, consume_);
}

VoidResult Converter::Impl::convert_any(const Any& src, const Any& dest, FieldMatchingFlags flags,
                                        const Meta* meta) const {
  if (dest.empty() || dest.type()->kind != Kind::Pointer) {
    return make_error("Need pointer, but got " + source_form(dest));
  }
  if (src.empty() || src.type()->kind != Kind::Pointer) {
    return make_error("Need pointer, but got " + source_form(src));
  }
  const Type& dt = dest.type()->elem();
  const Type& st = src.type()->elem();
  return convert(st, src.type()->ops.deref(src.get()), dt, dest.type()->ops.deref(dest.get()),
                 flags, meta);
}

VoidResult Converter::convert_located(const Type& st, const void* sv, const Type& dt, void* dv,
                                      FieldMatchingFlags flags, const Meta* meta) const {
  return impl_->convert(st, sv, dt, dv, flags, meta);
}

VoidResult Converter::Impl::convert(const Type& st, const void* sv, const Type& dt, void* dv,
                                    FieldMatchingFlags flags, const Meta* meta) const {
  if (dv == nullptr) return make_error("Can't write to dest");
  if (sv == nullptr) return make_error("Can't read from src");
  Scope scope(owner, meta, flags);
  return convert_decided(decisions.decide(st, dt), sv, dv, scope, false);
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
[[gnu::noinline, gnu::cold]] Error Converter::Impl::names_differ(const Type& st,
                                                                 const Type& dt) const {
  return make_error("Can't convert " + st.display + " to " + dt.display +
                    " because type names don't match (" + std::string(name_func(st)) + ", " +
                    std::string(name_func(dt)) + ").");
}

void Converter::Impl::trace_walk(const Type& st, const Type& dt) const {
  if (owner.Debug != nullptr) {
    owner.Debug->Logf("Trying to convert '%s' to '%s'", st.display.c_str(), dt.display.c_str());
  }
}

VoidResult Converter::Impl::convert_decided(const Decision& d, const void* sv, void* dv,
                                            Scope& scope, bool consume) const {
  if (d.writes_whole(scope.flags_)) {
    write_whole(d, sv, dv, consume);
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
  trace_walk(st, dt);
  Scope::TagFrame tags(scope);
  switch (d.step) {
    case Step::Record:
      return walk_record(d, sv, dv, scope, tags, consume);
    case Step::List:
      return walk_list(d, sv, dv, scope, consume);
    case Step::Map:
      return walk_map(d, sv, dv, scope, consume);
    case Step::Pointer:
      return walk_pointer(d, sv, dv, scope, consume);
    default:
      return couldnt_copy(st, dt);
  }
}

// Converts a part of a walked value when that takes no walk and cannot fail: by a whole-value
// step, or a null pointer, list or map that becomes null as its walk makes it (with the walk's
// trace line). The walks' loops call convert_decided() for the others.
inline bool Converter::Impl::try_whole(const Decision& d, const void* sv, void* dv,
                                       const Scope& scope, bool consume) const {
  const FieldMatchingFlags flags = scope.flags_;
  if (d.step == Step::Assign && !consume) {  // the commonest, and a name matches itself
    d.dt->ops.assign(dv, sv);
    return true;
  }
  if (!d.names_match && !flags.IsSet(SkipTypeNameCheck)) return false;
  if (d.writes_whole(flags)) {
    write_whole(d, sv, dv, consume);
    return true;
  }
  if (d.nullable && d.st->ops.is_null(sv)) {
    trace_walk(*d.st, *d.dt);
    d.dt->ops.set_null(dv);
    return true;
  }
  return false;
}

VoidResult Converter::Impl::walk_pointer(const Decision& d, const void* sv, void* dv, Scope& scope,
                                         bool consume) const {
  const void* pointee = d.st->ops.deref(sv);
  if (pointee == nullptr) {
    d.dt->ops.set_null(dv);
    return {};
  }
  void* made = d.dt->ops.make_pointee(dv);
  const Decision& inner = decisions.inner_of(d);
  if (try_whole(inner, pointee, made, scope, consume)) return {};
  return convert_decided(inner, pointee, made, scope, consume);
}

VoidResult Converter::Impl::walk_list(const Decision& d, const void* sv, void* dv, Scope& scope,
                                      bool consume) const {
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
    if (try_whole(element, s, t, scope, consume)) continue;
    ZEFRA_TRY(convert_decided(element, s, t, scope, consume));
    // A consumed element is released once walked, not with the whole source: the source shrinks
    // while the result grows, and the result reuses the memory it hands back.
    if (consume) element.st->zero(const_cast<void*>(s));
  }
  return {};
}

VoidResult Converter::Impl::walk_map(const Decision& d, const void* sv, void* dv, Scope& scope,
                                     bool consume) const {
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
  // value converted. Keys are never moved from: the map holds them.
  const bool same_key = key.step == Step::Assign;
  const bool value_in_place = value.writes_whole(scope.flags_);
  VoidResult result;
  auto entry = [&](const void* k, const void* v) {
    if (!result.ok()) return;
    const void* dest_key = k;
    std::optional<reflect::Local> converted_key;
    if (!same_key) {
      converted_key.emplace(*key.dt);
      if (!try_whole(key, k, converted_key->get(), scope, false)) {
        result = convert_decided(key, k, converted_key->get(), scope, false);
        if (!result.ok()) return;
      }
      dest_key = converted_key->get();
    }
    if (value_in_place) {
      write_whole(value, v, dt.ops.slot(dv, dest_key), consume);
      return;
    }
    reflect::Local converted(*value.dt);
    result = convert_decided(value, v, converted.get(), scope, consume);
    if (!result.ok()) return;
    value.dt->ops.move(dt.ops.slot(dv, dest_key), converted.get());
  };
  // One captured reference keeps the callable inside std::function's own storage.
  st.ops.for_each(sv, [&entry](const void* k, const void* v) { entry(k, v); });
  return result;
}

VoidResult Converter::Impl::walk_record(const Decision& d, const void* sv, void* dv, Scope& scope,
                                        Scope::TagFrame& tags, bool consume) const {
  // A walk that reads a source value twice copies it both times, below this record too.
  if (consume && !d.reads_once(scope.flags_)) consume = false;
  const std::size_t n = d.matches(scope.flags_).size();
  for (std::size_t i = 0; i < n; ++i) {
    ZEFRA_TRY(convert_field(d, i, sv, dv, scope, tags.src, tags.dest, consume));
  }
  return {};
}

// One field of a record walk, the tags of the field being converted kept in the walk's slots.
[[gnu::always_inline]] inline VoidResult Converter::Impl::convert_field(
    const Decision& d, std::size_t i, const void* sv, void* dv, Scope& scope,
    std::string_view& src_tag, std::string_view& dest_tag, bool consume) const {
  const FieldMatchingFlags flags = scope.flags_;
  const RecordPlan::Match& m = d.matches(flags)[i];
  const void* src_at = m.src ? m.src->in(*d.st, sv, false) : nullptr;
  if (src_at != nullptr) src_tag = m.src->tag;
  if (m.dest) dest_tag = m.dest->tag;
  if (src_at != nullptr && m.dest) {
    void* dest_at = m.dest->in(*d.dt, dv, true);
    const Decision& field = decisions.follow(d.links(flags)[i], *m.src->type, *m.dest->type);
    if (try_whole(field, src_at, dest_at, scope, consume)) return {};
    return convert_decided(field, src_at, dest_at, scope, consume);
  }
  if (flags.IsSet(SkipMissingFields)) return {};
  return not_present(m.name, Decision::source_order(flags) ? "dest" : "src", *d.st, *d.dt);
}

}  // namespace zefra::conversion
