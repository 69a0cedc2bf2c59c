// SPDX-License-Identifier: Apache-2.0
// Building descriptions from C++ types. Built-in types, lists, maps and pointers are described
// here; records and named types describe themselves (record.h), found by argument-dependent
// lookup of `zefra_describe(TypeTag<T>)`; a value type with serialisation hooks and no
// description is a record without fields named after its namespace and class.
//
// Value representations (Go-like semantics the system relies on):
//   Int      signed 64-bit, displayed "int"       Int64   signed 64-bit, displayed "int64"
//   Uint64   unsigned 64-bit                       Float64 double
//   List<T>  std::optional<std::vector<T>>: absent and present-but-empty are different values
//   Map<K,V> std::optional<std::map<K,V>>: keys kept in ascending order
//   Ptr<T>   std::shared_ptr<T>: copies share the pointee, as conversion results may
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "zefra/base/reflect/type.h"

namespace zefra::reflect {

using Int = long long;  // distinct from Int64 so the two keep their own names
using Int64 = long;
using Uint64 = unsigned long;
using Float64 = double;
static_assert(sizeof(Int) == 8 && sizeof(Int64) == 8 && sizeof(Uint64) == 8);
static_assert(!std::is_same_v<Int, Int64>);

template <class T>
using List = std::optional<std::vector<T>>;
template <class K, class V>
using Map = std::optional<std::map<K, V>>;
template <class T>
using Ptr = std::shared_ptr<T>;

// A byte string ([]uint8), for raw serialised data.
struct Bytes : std::string {
  using std::string::string;
  Bytes() = default;
  Bytes(std::string s) : std::string(std::move(s)) {}  // NOLINT
};

namespace detail {

template <class T>
struct is_list : std::false_type {};
template <class T>
struct is_list<std::optional<std::vector<T>>> : std::true_type {
  using elem = T;
};
template <class T>
struct is_map : std::false_type {};
template <class K, class V>
struct is_map<std::optional<std::map<K, V>>> : std::true_type {
  using key = K;
  using mapped = V;
};
template <class T>
struct is_ptr : std::false_type {};
template <class T>
struct is_ptr<std::shared_ptr<T>> : std::true_type {
  using elem = T;
};

template <class T>
void construct(void* where) {
  ::new (where) T();
}
template <class T>
void destroy(void* where) {
  static_cast<T*>(where)->~T();
}
template <class T>
void assign(void* dst, const void* src) {
  *static_cast<T*>(dst) = *static_cast<const T*>(src);
}

template <class T>
void move(void* dst, void* src) {
  *static_cast<T*>(dst) = std::move(*static_cast<T*>(src));
}

template <class T>
void set_common_ops(Type& t) {
  t.size = sizeof(T);
  t.align = alignof(T);
  t.ops.construct = &construct<T>;
  t.ops.destroy = &destroy<T>;
  t.ops.assign = &assign<T>;
  t.ops.move = &move<T>;
}

// A value type that writes and reads itself declares these free functions in its own namespace,
// where argument-dependent lookup finds them (as fmt finds `format_as`):
//   Result<std::string> zefra_marshal_json(const T&);
//   VoidResult zefra_unmarshal_json(T&, std::string_view json);
//   YamlForm zefra_get_yaml(const T&);
//   bool zefra_set_yaml(T&, std::string_view tag, const Dynamic& value);
//   VoidResult zefra_unmarshal_text(T&, std::string_view text);
// or, for the first four, the members its own contract names:
//   Result<std::string> MarshalJSON() const;
//   VoidResult UnmarshalJSON(std::string_view json);
//   YamlForm GetYAML() const;
//   bool SetYAML(std::string_view tag, const Dynamic& value);
// A free function comes before a member. Hooks apply to the very type they are declared for,
// never to a type derived from it, which keeps its own wire form (or none) whatever its base
// brings. The value's own header needs nothing from this layer for the JSON pair.
//
// These catch-alls make lookup exact: they match any type without a conversion, so they beat a
// base class's hook reached through a derived-to-base conversion, and, being deleted, leave the
// derived type without that hook; a type's own (non-template or more specialised) hook beats them.
template <class T>
Result<std::string> zefra_marshal_json(const T&) = delete;
template <class T>
VoidResult zefra_unmarshal_json(T&, std::string_view) = delete;
template <class T>
YamlForm zefra_get_yaml(const T&) = delete;
template <class T>
bool zefra_set_yaml(T&, std::string_view, const Dynamic&) = delete;
template <class T>
VoidResult zefra_unmarshal_text(T&, std::string_view) = delete;

template <class T>
concept has_marshal_json = requires(const T& v) {
  zefra_marshal_json(v);
};
template <class T>
concept has_unmarshal_json = requires(T& v, std::string_view s) {
  zefra_unmarshal_json(v, s);
};
template <class T>
concept has_get_yaml = requires(const T& v) {
  zefra_get_yaml(v);
};
template <class T>
concept has_set_yaml = requires(T& v, std::string_view tag, const Dynamic& d) {
  zefra_set_yaml(v, tag, d);
};
template <class T>
concept has_unmarshal_text = requires(T& v, std::string_view s) {
  zefra_unmarshal_text(v, s);
};

// A member of T itself (not inherited) of exactly this type: `&T::Name` names the class that
// declares the member.
#define ZEFRA_DETAIL_OWN_MEMBER(T, Name, ...) \
  requires { requires std::is_same_v<decltype(&T::Name), __VA_ARGS__>; }
template <class T>
concept has_member_marshal_json =
    ZEFRA_DETAIL_OWN_MEMBER(T, MarshalJSON, Result<std::string> (T::*)() const);
template <class T>
concept has_member_unmarshal_json =
    ZEFRA_DETAIL_OWN_MEMBER(T, UnmarshalJSON, VoidResult (T::*)(std::string_view));
template <class T>
concept has_member_get_yaml = ZEFRA_DETAIL_OWN_MEMBER(T, GetYAML, YamlForm (T::*)() const);
template <class T>
concept has_member_set_yaml =
    ZEFRA_DETAIL_OWN_MEMBER(T, SetYAML, bool (T::*)(std::string_view, const Dynamic&));
#undef ZEFRA_DETAIL_OWN_MEMBER

template <class T>
concept has_hooks = has_marshal_json<T> || has_unmarshal_json<T> || has_get_yaml<T> ||
                    has_set_yaml<T> || has_member_marshal_json<T> ||
                    has_member_unmarshal_json<T> || has_member_get_yaml<T> ||
                    has_member_set_yaml<T>;

template <class T>
void set_hooks(Type& t) {
  if constexpr (has_marshal_json<T>) {
    t.hooks.marshal_json = [](const void* v) -> Result<std::string> {
      return zefra_marshal_json(*static_cast<const T*>(v));
    };
  } else if constexpr (has_member_marshal_json<T>) {
    t.hooks.marshal_json = [](const void* v) -> Result<std::string> {
      return static_cast<const T*>(v)->MarshalJSON();
    };
  }
  if constexpr (has_unmarshal_json<T>) {
    t.hooks.unmarshal_json = [](void* v, std::string_view s) -> VoidResult {
      return zefra_unmarshal_json(*static_cast<T*>(v), s);
    };
  } else if constexpr (has_member_unmarshal_json<T>) {
    t.hooks.unmarshal_json = [](void* v, std::string_view s) -> VoidResult {
      return static_cast<T*>(v)->UnmarshalJSON(s);
    };
  }
  if constexpr (has_get_yaml<T>) {
    t.hooks.get_yaml = [](const void* v) -> YamlForm {
      return zefra_get_yaml(*static_cast<const T*>(v));
    };
  } else if constexpr (has_member_get_yaml<T>) {
    t.hooks.get_yaml = [](const void* v) -> YamlForm { return static_cast<const T*>(v)->GetYAML(); };
  }
  if constexpr (has_unmarshal_text<T>) {
    t.hooks.unmarshal_text = [](void* v, std::string_view text) -> VoidResult {
      return zefra_unmarshal_text(*static_cast<T*>(v), text);
    };
  }
  if constexpr (has_set_yaml<T>) {
    t.hooks.set_yaml = [](void* v, std::string_view tag, const Dynamic& d) -> bool {
      return zefra_set_yaml(*static_cast<T*>(v), tag, d);
    };
  } else if constexpr (has_member_set_yaml<T>) {
    t.hooks.set_yaml = [](void* v, std::string_view tag, const Dynamic& d) -> bool {
      return static_cast<T*>(v)->SetYAML(tag, d);
    };
  }
}

// The qualified C++ name of T, e.g. "zefra::time::Time", read from the compiler's rendering of
// this function's signature.
template <class T>
std::string_view qualified_name() {
  std::string_view signature =
      __PRETTY_FUNCTION__;  // "... [with T = a::b::C; ...]" or "[T = a::b::C]"
  const std::size_t start = signature.find("T = ") + 4;
  return signature.substr(start, signature.find_first_of(";]", start) - start);
}

// The package (innermost namespace) and short name of a qualified name, as Go names a type.
std::pair<std::string_view, std::string_view> package_and_name(std::string_view qualified);

// Scalars and text: T is the C++ type, U its representation (T itself, or the base of a named
// type).
template <class T, class U>
void set_scalar_ops(Type& t) {
  if constexpr (std::is_same_v<U, bool>) {
    t.kind = Kind::Bool;
    t.ops.get_bool = [](const void* p) { return static_cast<bool>(*static_cast<const T*>(p)); };
    t.ops.set_bool = [](void* p, bool b) { *static_cast<T*>(p) = T(b); };
  } else if constexpr (std::is_floating_point_v<U>) {
    t.kind = Kind::Float;
    t.ops.bits = sizeof(U) * 8;
    t.ops.get_float = [](const void* p) { return static_cast<double>(*static_cast<const T*>(p)); };
    t.ops.set_float = [](void* p, double f) { *static_cast<T*>(p) = static_cast<T>(f); };
  } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
    t.kind = Kind::Int;
    t.ops.bits = sizeof(U) * 8;
    t.ops.get_int = [](const void* p) {
      return static_cast<std::int64_t>(*static_cast<const T*>(p));
    };
    t.ops.set_int = [](void* p, std::int64_t i) { *static_cast<T*>(p) = static_cast<T>(i); };
  } else if constexpr (std::is_integral_v<U>) {
    t.kind = Kind::Uint;
    t.ops.bits = sizeof(U) * 8;
    t.ops.get_uint = [](const void* p) {
      return static_cast<std::uint64_t>(*static_cast<const T*>(p));
    };
    t.ops.set_uint = [](void* p, std::uint64_t u) { *static_cast<T*>(p) = static_cast<T>(u); };
  } else if constexpr (std::is_base_of_v<std::string, U>) {
    t.kind = std::is_base_of_v<Bytes, T> ? Kind::Bytes : Kind::String;
    t.ops.text = [](void* p) -> std::string* { return static_cast<T*>(p); };
  } else {
    static_assert(sizeof(T) == 0, "not a scalar type");
  }
}

std::string display_of_list(const Type& elem);
std::string display_of_map(const Type& key, const Type& value);
std::string display_of_pointer(const Type& elem);
std::string display_of_named(std::string_view package, std::string_view name);

template <class T>
const Type& build_list() {
  using E = typename is_list<T>::elem;
  static const Type type = [] {
    Type t;
    t.kind = Kind::List;
    set_common_ops<T>(t);
    t.elem_fn = &type_of<E>;
    t.display = display_of_list(type_of<E>());
    t.ops.is_null = [](const void* p) { return !static_cast<const T*>(p)->has_value(); };
    t.ops.set_null = [](void* p) { static_cast<T*>(p)->reset(); };
    t.ops.size = [](const void* p) -> std::size_t {
      auto& l = *static_cast<const T*>(p);
      return l ? l->size() : 0;
    };
    t.ops.capacity = [](const void* p) -> std::size_t {
      auto& l = *static_cast<const T*>(p);
      return l ? l->capacity() : 0;
    };
    t.ops.make_list = [](void* p, std::size_t length, std::size_t capacity) {
      auto& l = static_cast<T*>(p)->emplace();
      l.reserve(capacity > length ? capacity : length);
      l.resize(length);
    };
    t.ops.at = [](void* p, std::size_t i) -> void* { return &(**static_cast<T*>(p))[i]; };
    t.ops.append = [](void* p) -> void* {
      auto& l = *static_cast<T*>(p);
      if (!l) l.emplace();
      return &l->emplace_back();
    };
    return t;
  }();
  return type;
}

template <class T>
const Type& build_map() {
  using K = typename is_map<T>::key;
  using V = typename is_map<T>::mapped;
  static const Type type = [] {
    Type t;
    t.kind = Kind::Map;
    set_common_ops<T>(t);
    t.elem_fn = &type_of<V>;
    t.key_fn = &type_of<K>;
    t.display = display_of_map(type_of<K>(), type_of<V>());
    t.ops.is_null = [](const void* p) { return !static_cast<const T*>(p)->has_value(); };
    t.ops.set_null = [](void* p) { static_cast<T*>(p)->reset(); };
    t.ops.size = [](const void* p) -> std::size_t {
      auto& m = *static_cast<const T*>(p);
      return m ? m->size() : 0;
    };
    t.ops.make_map = [](void* p) { static_cast<T*>(p)->emplace(); };
    t.ops.for_each = [](const void* p, const std::function<void(const void*, const void*)>& visit) {
      auto& m = *static_cast<const T*>(p);
      if (!m) return;
      for (auto& [k, v] : *m) visit(&k, &v);
    };
    t.ops.slot = [](void* p, const void* key) -> void* {
      auto& m = *static_cast<T*>(p);
      if (!m) m.emplace();
      return &(*m)[*static_cast<const K*>(key)];
    };
    return t;
  }();
  return type;
}

template <class T>
const Type& build_pointer() {
  using E = typename is_ptr<T>::elem;
  static const Type type = [] {
    Type t;
    t.kind = Kind::Pointer;
    set_common_ops<T>(t);
    t.elem_fn = &type_of<E>;
    t.display = display_of_pointer(type_of<E>());
    t.ops.is_null = [](const void* p) { return *static_cast<const T*>(p) == nullptr; };
    t.ops.set_null = [](void* p) { static_cast<T*>(p)->reset(); };
    t.ops.deref = [](const void* p) -> void* {
      return const_cast<E*>(static_cast<const T*>(p)->get());
    };
    t.ops.make_pointee = [](void* p) -> void* {
      auto& ptr = *static_cast<T*>(p);
      ptr = std::make_shared<E>();
      return ptr.get();
    };
    return t;
  }();
  return type;
}

template <class T>
const Type& build_builtin(std::string_view name, std::string_view display) {
  static const Type type = [name, display] {
    Type t;
    set_common_ops<T>(t);
    set_scalar_ops<T, T>(t);
    t.name = name;
    t.display = std::string(display);
    return t;
  }();
  return type;
}

// A value type that brings serialisation hooks but no description (defined below).
template <class T>
const Type& build_value();

}  // namespace detail

template <class T>
const Type& type_of() {
  if constexpr (std::is_same_v<T, bool>) {
    return detail::build_builtin<T>("bool", "bool");
  } else if constexpr (std::is_same_v<T, Int>) {
    return detail::build_builtin<T>("int", "int");
  } else if constexpr (std::is_same_v<T, Int64>) {
    return detail::build_builtin<T>("int64", "int64");
  } else if constexpr (std::is_same_v<T, Uint64>) {
    return detail::build_builtin<T>("uint64", "uint64");
  } else if constexpr (std::is_same_v<T, int>) {
    return detail::build_builtin<T>("int32", "int32");
  } else if constexpr (std::is_same_v<T, Float64>) {
    return detail::build_builtin<T>("float64", "float64");
  } else if constexpr (std::is_same_v<T, std::string>) {
    return detail::build_builtin<T>("string", "string");
  } else if constexpr (std::is_same_v<T, Bytes>) {
    return detail::build_builtin<T>("", "[]uint8");  // unnamed, as Go's []byte
  } else if constexpr (detail::is_list<T>::value) {
    return detail::build_list<T>();
  } else if constexpr (detail::is_map<T>::value) {
    return detail::build_map<T>();
  } else if constexpr (detail::is_ptr<T>::value) {
    return detail::build_pointer<T>();
  } else if constexpr (requires { zefra_describe(TypeTag<T>{}); }) {
    // Records and named types describe themselves (record.h).
    return zefra_describe(TypeTag<T>{});
  } else {
    static_assert(detail::has_hooks<T>, "a record needs a description (record.h)");
    return detail::build_value<T>();
  }
}

// Builds the description of a named scalar or text type T whose representation is U.
template <class T, class U>
Type make_named_scalar(std::string_view package, std::string_view name) {
  Type t;
  detail::set_common_ops<T>(t);
  detail::set_scalar_ops<T, U>(t);
  detail::set_hooks<T>(t);
  t.package = package;
  t.name = name;
  t.display = detail::display_of_named(package, name);
  return t;
}

// Builds the description of a named list or map type T derived from its representation U.
template <class T, class U>
Type make_named_container(std::string_view package, std::string_view name) {
  const Type& base = type_of<U>();
  Type t;
  t.kind = base.kind;
  t.size = base.size;
  t.align = base.align;
  t.elem_fn = base.elem_fn;
  t.key_fn = base.key_fn;
  t.ops = base.ops;  // T adds no members, so U's operations apply to T's storage
  detail::set_common_ops<T>(t);
  detail::set_hooks<T>(t);
  t.package = package;
  t.name = name;
  t.display = detail::display_of_named(package, name);
  return t;
}

// Where `locate` finds a part of record R, as an offset measured once on a zero value.
template <class R, class Locate>
std::size_t offset_in(Locate locate) {
  alignas(R) unsigned char storage[sizeof(R)];
  R* record = ::new (storage) R();
  const auto* part = reinterpret_cast<const unsigned char*>(locate(record));
  record->~R();
  return static_cast<std::size_t>(part - storage);
}

// One field of record R: the member `Member`, its declared name and raw tag text.
template <auto Member>
struct FieldOf;
template <class R, class M, M R::*Member>
struct FieldOf<Member> {
  static Field make(std::string_view name, std::string_view tag, bool embedded) {
    Field f;
    f.name = name;
    f.tag = tag;
    f.embedded = embedded;
    f.type_fn = &type_of<M>;
    f.offset = offset_in<R>([](R* r) { return &(r->*Member); });
    return f;
  }
};

// The base class B of record R presented as an embedded field (a value type that extends another
// by inheritance, as util::Time extends the platform time value).
template <class R, class B>
Field embedded_base(std::string_view name) {
  static_assert(std::is_base_of_v<B, R>);
  Field f;
  f.name = name;
  f.embedded = true;
  f.type_fn = &type_of<B>;
  f.offset = offset_in<R>([](R* r) { return static_cast<B*>(r); });
  return f;
}

template <class R>
Type make_record(std::string_view package, std::string_view name, std::vector<Field> fields) {
  Type t;
  t.kind = Kind::Record;
  detail::set_common_ops<R>(t);
  detail::set_hooks<R>(t);
  t.package = package;
  t.name = name;
  t.display = detail::display_of_named(package, name);
  t.fields = std::move(fields);
  t.api_object = requires(R& r) { r.IsAnAPIObject(); };
  return t;
}

namespace detail {

// A value type that brings serialisation hooks but no description of its own (the platform time
// value): a record without fields, named after its namespace and class, written and read by its
// hooks alone.
template <class T>
const Type& build_value() {
  static const Type type = [] {
    auto [package, name] = package_and_name(qualified_name<T>());
    return make_record<T>(package, name, {});
  }();
  return type;
}

}  // namespace detail

}  // namespace zefra::reflect
