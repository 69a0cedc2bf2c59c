#include "zefra/pkg/conversion/converter.h"

#include <cmath>
#include <limits>
#include <mutex>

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

Error couldnt_copy(const Type& st, const Type& dt) {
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

// Resets a walk's tag slots when the walk ends, however it ends.
class TagFrame {
 public:
  TagFrame(std::vector<std::string_view>& src, std::vector<std::string_view>& dest)
      : src_(src), dest_(dest) {
    src_.emplace_back();
    dest_.emplace_back();
  }
  ~TagFrame() {
    src_.pop_back();
    dest_.pop_back();
  }
  TagFrame(const TagFrame&) = delete;
  TagFrame& operator=(const TagFrame&) = delete;

 private:
  std::vector<std::string_view>& src_;
  std::vector<std::string_view>& dest_;
};

// A field's location inside a record value; nullptr when an embedded pointer on the way is null
// and may not be filled.
void* field_location(const Type& record, const void* value, const FieldPath& path, bool fill) {
  void* at = const_cast<void*>(value);
  if (path.indices.size() == 1) return path.field->in(at);
  return reflect::locate_field(record, at, path, fill);
}

}  // namespace

// How the fields of one (source record, destination record) pair match, in both walk orders.
struct Converter::RecordPlan {
  struct Match {
    std::string_view name;
    std::optional<FieldPath> src;
    std::optional<FieldPath> dest;
  };
  std::vector<Match> dest_order;
  std::vector<Match> source_order;
  // Same field names, types, tags and embedding, in the same order: a whole-value conversion.
  bool identical = false;
};

std::string ConversionFunc::display() const {
  return "func(*" + in->display + ", *" + out->display + ", conversion.Scope) error";
}

Scope::Scope(const Converter& converter, const conversion::Meta* meta, FieldMatchingFlags flags)
    : converter_(converter), meta_(meta), flags_(flags) {
  src_tags_.reserve(16);
  dest_tags_.reserve(16);
  src_tags_.emplace_back();
  dest_tags_.emplace_back();
}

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
  decisions_.clear();
}
Converter::~Converter() = default;

VoidResult Converter::Register(ConversionFunc fn) {
  // The typed constructor fixes the shape; only an empty function can be wrong here.
  if (!fn.call || fn.in == nullptr || fn.out == nullptr) {
    return make_error("expected func, got: <nil>");
  }
  std::pair<const Type*, const Type*> key{fn.in, fn.out};
  if (fn.in == fn.out) has_identity_funcs_ = true;
  funcs_.insert_or_assign(key, std::move(fn));
  invalidate();
  return {};
}

VoidResult Converter::Convert(const Any& src, const Any& dest, FieldMatchingFlags flags,
                              const Meta* meta) const {
  if (dest.empty() || dest.type()->kind != Kind::Pointer) {
    return make_error("Need pointer, but got " + source_form(dest));
  }
  if (src.empty() || src.type()->kind != Kind::Pointer) {
    return make_error("Need pointer, but got " + source_form(src));
  }
  const Type& dt = dest.type()->elem();
  const Type& st = src.type()->elem();
  return convert_located(st, src.type()->ops.deref(src.get()), dt,
                         dest.type()->ops.deref(dest.get()), flags, meta);
}

VoidResult Converter::convert_located(const Type& st, const void* sv, const Type& dt, void* dv,
                                      FieldMatchingFlags flags, const Meta* meta) const {
  if (dv == nullptr) return make_error("Can't write to dest");
  if (sv == nullptr) return make_error("Can't read from src");
  Scope scope(*this, meta, flags);
  return convert(st, sv, dt, dv, scope);
}

VoidResult Converter::convert(const Type& st, const void* sv, const Type& dt, void* dv,
                              Scope& scope) const {
  return convert_decided(decide(st, dt), st, sv, dt, dv, scope);
}

VoidResult Converter::convert_decided(const Decision& decision, const Type& st, const void* sv,
                                      const Type& dt, void* dv, Scope& scope) const {
  if (decision.fn != nullptr) {
    if (Debug != nullptr) {
      Debug->Logf("Calling custom conversion of '%s' to '%s'", st.display.c_str(),
                  dt.display.c_str());
    }
    return decision.fn->call(sv, dv, scope);
  }

  if (!decision.names_match && !scope.flags_.IsSet(SkipTypeNameCheck)) {
    return make_error("Can't convert " + st.display + " to " + dt.display +
                      " because type names don't match (" + std::string(NameFunc(st)) + ", " +
                      std::string(NameFunc(dt)) + ").");
  }

  // Whole-value copies: the same type is assigned; scalars, texts and records of the same
  // structure are converted.
  if (&st == &dt) {
    dt.ops.assign(dv, sv);
    return {};
  }
  if (is_numeric(st.kind) && is_numeric(dt.kind)) {
    convert_number(st, sv, dt, dv);
    return {};
  }
  if (is_text(dt.kind)) {
    if (is_text(st.kind)) {
      *dt.ops.text(dv) = *st.ops.text(const_cast<void*>(sv));
      return {};
    }
    if (st.kind == Kind::Int) {
      std::int64_t i = st.ops.get_int(sv);
      *dt.ops.text(dv) = code_point_text(i < 0, static_cast<std::uint64_t>(i));
      return {};
    }
    if (st.kind == Kind::Uint) {
      *dt.ops.text(dv) = code_point_text(false, st.ops.get_uint(sv));
      return {};
    }
  }
  if (st.kind == Kind::Bool && dt.kind == Kind::Bool) {
    dt.ops.set_bool(dv, st.ops.get_bool(sv));
    return {};
  }
  const RecordPlan* plan = decision.plan;
  if (plan != nullptr) {
    if (plan->identical) {
      for (std::size_t i = 0; i < dt.fields.size(); ++i) {
        const Field& f = dt.fields[i];
        f.type().ops.assign(f.in(dv), st.fields[i].in(sv));
      }
      return {};
    }
  }

  if (Debug != nullptr) {
    Debug->Logf("Trying to convert '%s' to '%s'", st.display.c_str(), dt.display.c_str());
  }
  TagFrame frame(scope.src_tags_, scope.dest_tags_);
  if (plan != nullptr) return walk_record(*plan, st, sv, dt, dv, scope);
  return walk(st, sv, dt, dv, scope);
}

VoidResult Converter::walk(const Type& st, const void* sv, const Type& dt, void* dv,
                           Scope& scope) const {
  switch (dt.kind) {
    case Kind::Map:
      if (st.kind != Kind::Map) return couldnt_copy(st, dt);
      return walk_map(st, sv, dt, dv, scope);
    case Kind::Pointer: {
      if (st.kind != Kind::Pointer) return couldnt_copy(st, dt);
      const void* pointee = st.ops.deref(sv);
      if (pointee == nullptr) {
        dt.ops.set_null(dv);
        return {};
      }
      void* made = dt.ops.make_pointee(dv);
      return convert(st.elem(), pointee, dt.elem(), made, scope);
    }
    case Kind::List: {
      if (st.kind != Kind::List) return couldnt_copy(st, dt);
      if (st.ops.is_null(sv)) {
        dt.ops.set_null(dv);
        return {};
      }
      std::size_t n = st.ops.size(sv);
      dt.ops.make_list(dv, n, st.ops.capacity(sv));
      const Type& se = st.elem();
      const Type& de = dt.elem();
      const Decision element = decide(se, de);  // the same for every element
      for (std::size_t i = 0; i < n; ++i) {
        ZEFRA_TRY(convert_decided(element, se, st.ops.at(const_cast<void*>(sv), i), de,
                                  dt.ops.at(dv, i), scope));
      }
      return {};
    }
    default:  // records of both sides were walked by convert()
      return couldnt_copy(st, dt);
  }
}

VoidResult Converter::walk_map(const Type& st, const void* sv, const Type& dt, void* dv,
                               Scope& scope) const {
  if (st.ops.is_null(sv)) {
    dt.ops.set_null(dv);
    return {};
  }
  dt.ops.make_map(dv);
  // An entry is stored only once both its key and its value converted.
  VoidResult result;
  st.ops.for_each(sv, [&](const void* key, const void* value) {
    if (!result.ok()) return;
    Any dest_key = Any::make(dt.key());
    result = convert(st.key(), key, dt.key(), dest_key.get(), scope);
    if (!result.ok()) return;
    Any dest_value = Any::make(dt.elem());
    result = convert(st.elem(), value, dt.elem(), dest_value.get(), scope);
    if (!result.ok()) return;
    dt.elem().ops.assign(dt.ops.slot(dv, dest_key.get()), dest_value.get());
  });
  return result;
}

VoidResult Converter::walk_record(const RecordPlan& plan, const Type& st, const void* sv,
                                  const Type& dt, void* dv, Scope& scope) const {
  const bool source_order = scope.flags_.IsSet(WalkSourceFields);
  for (const RecordPlan::Match& m : source_order ? plan.source_order : plan.dest_order) {
    const void* src_at = m.src ? field_location(st, sv, *m.src, false) : nullptr;
    if (src_at != nullptr) scope.src_tags_.back() = m.src->field->tag;
    if (m.dest) scope.dest_tags_.back() = m.dest->field->tag;
    if (src_at != nullptr && m.dest) {
      void* dest_at = field_location(dt, dv, *m.dest, true);
      const Type& sft = m.src->field->type();
      const Type& dft = m.dest->field->type();
      // A field of the same type on both sides is assigned, as convert() would do, unless a
      // function is registered for a type to itself; this skips most of the per-field work.
      if (&sft == &dft && !has_identity_funcs_) {
        dft.ops.assign(dest_at, src_at);
        continue;
      }
      ZEFRA_TRY(convert(sft, src_at, dft, dest_at, scope));
      continue;
    }
    if (scope.flags_.IsSet(SkipMissingFields)) continue;
    return make_error(std::string(m.name) + " not present in " + (source_order ? "dest" : "src") +
                      " (" + st.display + " to " + dt.display + ")");
  }
  return {};
}

Converter::Decision Converter::decide(const Type& st, const Type& dt) const {
  TypePair key{&st, &dt};
  {
    std::shared_lock lock(decisions_mutex_);
    if (auto it = decisions_.find(key); it != decisions_.end()) return it->second;
  }
  Decision d;
  auto fn = funcs_.find(key);
  if (fn != funcs_.end()) d.fn = &fn->second;
  d.names_match = NameFunc(st) == NameFunc(dt);
  if (st.kind == Kind::Record && dt.kind == Kind::Record) d.plan = &plan_for(st, dt);
  std::unique_lock lock(decisions_mutex_);
  decisions_.emplace(key, d);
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
  for (std::size_t i = 0; i < dt.fields.size(); ++i) {
    const Field& f = dt.fields[i];
    plan->dest_order.push_back({f.name, reflect::find_field(st, f.name), FieldPath{&f, {i}}});
  }
  for (std::size_t i = 0; i < st.fields.size(); ++i) {
    const Field& f = st.fields[i];
    plan->source_order.push_back({f.name, FieldPath{&f, {i}}, reflect::find_field(dt, f.name)});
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
  std::unique_lock lock(plans_mutex_);
  auto [it, inserted] = plans_.try_emplace(key, std::move(plan));
  return *it->second;
}

}  // namespace zefra::conversion
