// SPDX-License-Identifier: Apache-2.0
// The converter copies a value of one described type into a value of another: through a
// registered conversion function for the pair when there is one, else as a whole value where the
// types allow it, else by walking records field by field (matched by name), lists element by
// element, maps entry by entry and pointers through their pointee.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zefra/base/error/error.h"
#include "zefra/base/reflect/any.h"
#include "zefra/base/reflect/describe.h"
#include "zefra/base/reflect/values.h"

namespace zefra::conversion {

// Field matching options passed with each conversion, as a bit set.
class FieldMatchingFlags {
 public:
  constexpr FieldMatchingFlags() = default;
  constexpr FieldMatchingFlags(int bits) : bits_(bits) {}  // NOLINT: flags are plain integers

  // True when every bit of `flag` is set; IsSet(0) is always true.
  constexpr bool IsSet(FieldMatchingFlags flag) const { return (bits_ & flag.bits_) == flag.bits_; }
  constexpr int bits() const { return bits_; }
  constexpr FieldMatchingFlags operator|(FieldMatchingFlags other) const {
    return FieldMatchingFlags(bits_ | other.bits_);
  }
  constexpr bool operator==(const FieldMatchingFlags&) const = default;

 private:
  int bits_ = 0;
};

// Records are walked in the destination's field order (the default).
inline constexpr FieldMatchingFlags WalkDestFields{0};
// Records are walked in the source's field order.
inline constexpr FieldMatchingFlags WalkSourceFields{2};
// A walked field missing on the other side is skipped instead of failing.
inline constexpr FieldMatchingFlags SkipMissingFields{4};
// The type-name rule is not applied.
inline constexpr FieldMatchingFlags SkipTypeNameCheck{8};

// The versions of the top-level objects of a conversion; passed through to conversion functions.
struct Meta {
  std::string SrcVersion;
  std::string DestVersion;
};

// Receives the converter's trace lines.
class DebugLogger {
 public:
  virtual ~DebugLogger() = default;
  virtual void Logf(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

class Converter;
class DeferredList;
namespace detail {
struct Decision;
}  // namespace detail

// What a conversion function sees of the conversion in progress: the tags of the record field
// being converted, the flags, the versions, and a way to convert its parts.
class Scope {
 public:
  Scope(const Converter& converter, const conversion::Meta* meta, FieldMatchingFlags flags);
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  // Converts `*src` into `*dest` in a new scope with these flags and this scope's Meta. A
  // function must not hand it the very pair it is registered for.
  template <class In, class Out>
  VoidResult Convert(const In* src, Out* dest, FieldMatchingFlags flags);
  // The same for pointer-typed values (see Converter::Convert).
  VoidResult Convert(const reflect::Any& src, const reflect::Any& dest, FieldMatchingFlags flags);

  std::string_view DestTag() const { return *dest_tag_; }
  FieldMatchingFlags Flags() const { return flags_; }
  const conversion::Meta* Meta() const { return meta_; }
  std::string_view SrcTag() const { return *src_tag_; }

 private:
  friend class Converter;
  // Gives a walk tag slots of its own for as long as it runs (defined with the walks).
  class TagFrame;

  const Converter& converter_;
  const conversion::Meta* meta_;
  FieldMatchingFlags flags_;
  // The source is dropped after the conversion: whole values may be moved out of it.
  bool consume_ = false;
  // Where the top-level record's walk leaves its lists of walked elements (see
  // Converter::convert_deferring_lists); null below the top level.
  std::vector<DeferredList>* defer_ = nullptr;
  // The tags of the record field being converted, held by the innermost walk; the top-level
  // value has empty ones.
  std::string_view top_src_tag_;
  std::string_view top_dest_tag_;
  std::string_view* src_tag_ = &top_src_tag_;
  std::string_view* dest_tag_ = &top_dest_tag_;
};

// A registered conversion function with the types it converts between.
struct ConversionFunc {
  const reflect::Type* in = nullptr;
  const reflect::Type* out = nullptr;
  std::function<VoidResult(const void* in, void* out, Scope& s)> call;

  // "func(*api.Pod, *api.BoundPod, conversion.Scope) error"
  std::string display() const;
};

// Makes a conversion function from a callable taking (const In*, Out*, Scope&) and returning
// VoidResult; its shape is checked when it is compiled.
template <class In, class Out>
ConversionFunc conversion_func(std::function<VoidResult(const In*, Out*, Scope&)> fn) {
  ConversionFunc f;
  f.in = &reflect::type_of<In>();
  f.out = &reflect::type_of<Out>();
  f.call = [fn = std::move(fn)](const void* in, void* out, Scope& s) {
    return fn(static_cast<const In*>(in), static_cast<Out*>(out), s);
  };
  return f;
}
template <class F>
ConversionFunc conversion_func(F&& fn) {
  return conversion_func(std::function(std::forward<F>(fn)));
}

// A list of the top-level record that a conversion left out (see
// Converter::convert_deferring_lists and Converter::deferrable_lists): its elements are converted
// one at a time, each into a value of its own, so that all of them never exist at once in both
// forms.
class DeferredList {
 public:
  // The destination's list, where the converted elements belong, and its type.
  void* list() const { return dest_list_; }
  const reflect::Type& list_type() const;
  // The source's list, and its type.
  const void* source() const { return src_list_; }
  const reflect::Type& source_type() const;
  const reflect::Type& element_type() const;
  // The source list's length when convert_deferring_lists() deferred it; 0 from
  // deferrable_lists(), which looks at no list's contents.
  std::size_t size() const { return size_; }
  // Converts element `i` of the source list into `dest_element`, a zero value of element_type(),
  // as the whole conversion would have converted it into the list.
  VoidResult convert(std::size_t i, void* dest_element) const;
  // The same for `src_element`, a value of the source list's element type that is dropped
  // afterwards: values may be moved out of it, as convert_consuming() moves them.
  VoidResult convert_consuming(void* src_element, void* dest_element) const;

 private:
  friend class Converter;
  DeferredList(const Converter& converter, const detail::Decision& list, const void* src_list,
               std::size_t size, void* dest_list, FieldMatchingFlags flags, const Meta* meta)
      : converter_(&converter),
        list_(&list),
        src_list_(src_list),
        size_(size),
        dest_list_(dest_list),
        flags_(flags),
        meta_(meta) {}

  const Converter* converter_ = nullptr;
  const detail::Decision* list_ = nullptr;
  const void* src_list_ = nullptr;
  std::size_t size_ = 0;
  void* dest_list_ = nullptr;
  FieldMatchingFlags flags_;
  const Meta* meta_ = nullptr;
};

class Converter {
 public:
  using NameFunction = std::function<std::string_view(const reflect::Type&)>;

  // An empty function table, no Debug, and the short-name rule.
  Converter();
  ~Converter();
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Stores `fn` under its (in, out) pair, replacing an earlier function for that pair. The shape
  // of a function is fixed by its C++ type (see conversion_func), so only an empty ConversionFunc
  // fails: "expected func, got: <nil>".
  VoidResult Register(ConversionFunc fn);

  // Overwrites the value that `dest` points to with the converted value that `src` points to.
  // Both must hold pointers (reflect::Any of a Ptr<T>); see ptr_to().
  VoidResult Convert(const reflect::Any& src, const reflect::Any& dest, FieldMatchingFlags flags,
                     const Meta* meta) const;
  // The same for a source that nothing else refers to and that is dropped afterwards, such as
  // an object just decoded: texts, lists, maps and pointees of the same type on both sides are
  // moved instead of copied, and each walked element of a list is left a zero value once it is
  // converted, so the source shrinks while the result grows. The source is left valid but
  // unspecified. Registered functions still see their source whole, and what they convert
  // through their scope is copied.
  VoidResult convert_consuming(const reflect::Any& src, const reflect::Any& dest,
                               FieldMatchingFlags flags, const Meta* meta) const;
  // Convert(), except that each non-empty list field of the top-level record whose elements are
  // walked is left present and empty in `dest` and described in `deferred` instead, to be
  // converted element by element later (the source must outlive those conversions). The top
  // level is converted whole when it is not a walked record, and always while tracing, so that
  // the trace keeps its order.
  VoidResult convert_deferring_lists(const reflect::Any& src, const reflect::Any& dest,
                                     FieldMatchingFlags flags, const Meta* meta,
                                     std::vector<DeferredList>& deferred) const;
  // The lists that convert_deferring_lists() would defer, were they not empty, whatever they hold
  // now: for a decoder that converts a list's elements as it reads them. None when the source's
  // fields are not each read once by the walk, and none while tracing.
  std::vector<DeferredList> deferrable_lists(const reflect::Any& src, const reflect::Any& dest,
                                             FieldMatchingFlags flags, const Meta* meta) const;
  template <class In, class Out>
  VoidResult Convert(const In* src, Out* dest, FieldMatchingFlags flags, const Meta* meta) const {
    return convert_located(reflect::type_of<In>(), src, reflect::type_of<Out>(), dest, flags, meta);
  }

  // The name used by the type-name rule; the default is the type's short name.
  void set_name_func(NameFunction name_func);
  // To be called when the names that the name function gives have changed (a registry calls it
  // when it registers a type): decisions taken for type pairs are taken again.
  void invalidate();

  // Receives the two trace lines when set; not owned.
  DebugLogger* Debug = nullptr;

 private:
  // The function table, the name function, and the plans and decisions taken from them.
  struct Impl;

  friend class DeferredList;

  VoidResult convert_located(const reflect::Type& st, const void* sv, const reflect::Type& dt,
                             void* dv, FieldMatchingFlags flags, const Meta* meta) const;

  std::unique_ptr<Impl> impl_;
};

// A pointer-typed value referring to `value` without owning it: `value` must outlive its uses.
template <class T>
reflect::Any ptr_to(T& value) {
  return reflect::Any::of(reflect::Ptr<T>(reflect::Ptr<T>(), &value));
}
// A pointer-typed value sharing ownership of `value`.
template <class T>
reflect::Any ptr_of(std::shared_ptr<T> value) {
  return reflect::Any::of(reflect::Ptr<T>(std::move(value)));
}

template <class In, class Out>
VoidResult Scope::Convert(const In* src, Out* dest, FieldMatchingFlags flags) {
  return converter_.Convert(src, dest, flags, meta_);
}

}  // namespace zefra::conversion
