// SPDX-License-Identifier: Apache-2.0
// The converter copies a value of one described type into a value of another: through a
// registered conversion function for the pair when there is one, else as a whole value where the
// types allow it, else by walking records field by field (matched by name), lists element by
// element, maps entry by entry and pointers through their pointee.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "zefra/base/error/error.h"
#include "zefra/base/reflect/any.h"
#include "zefra/base/reflect/describe.h"
#include "zefra/base/reflect/values.h"
#include "zefra/pkg/conversion/func.h"

namespace zefra::conversion {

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
class RecordSteps;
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
  friend class RecordSteps;
  // Gives a walk tag slots of its own for as long as it runs (defined with the walks).
  class TagFrame;

  const Converter& converter_;
  const conversion::Meta* meta_;
  FieldMatchingFlags flags_;
  // The tags of the record field being converted, held by the innermost walk; the top-level
  // value has empty ones.
  std::string_view top_src_tag_;
  std::string_view top_dest_tag_;
  std::string_view* src_tag_ = &top_src_tag_;
  std::string_view* dest_tag_ = &top_dest_tag_;
};

// Whether the source of a conversion is dropped once it is converted: whole values (texts,
// lists, maps, pointees of the same type on both sides) may then be moved out of it instead of
// copied. Registered functions still see their source whole, and what they convert through their
// scope is copied.
enum class Source : bool { Kept, Dropped };

// A record pair's conversion taken one step at a time, as Converter::Convert() takes it: the
// matched fields in walk order, each converting itself, and a field that is a list whose elements
// are walked, one element at a time. Converting every field in order is Convert() of the two
// records, errors included; a caller that reads or writes a list may convert it element by
// element in between instead. Valid while the converter's functions and names stay the same.
class RecordSteps {
 public:
  // The matched fields, in walk order.
  std::size_t size() const;
  // Field i of the records, or null where that record has no such field (or an embedded
  // reference on the way to it is null).
  const void* source_field(std::size_t i, const void* src) const;
  void* dest_field(std::size_t i, void* dest) const;
  // The types of field i, of a side that has it.
  const reflect::Type& source_type(std::size_t i) const;
  const reflect::Type& dest_type(std::size_t i) const;
  // Whether field i is a list whose elements are walked: what convert_element() converts.
  bool walks_elements(std::size_t i) const;
  // Converts field i of `src` into `dest` as the walk does: "... not present in src (...)" when
  // one side lacks it and the flags do not skip missing fields.
  VoidResult convert(std::size_t i, const void* src, void* dest) const;
  // Field i is a walked list that is converted element by element: what the walk writes before
  // its elements (its trace line).
  void begin_elements(std::size_t i) const;
  // Converts `src`, an element of field i's source list, into `dest`, a zero element of the
  // destination's list, as the walk converts it.
  VoidResult convert_element(std::size_t i, const void* src, void* dest) const;

 private:
  friend class Converter;
  RecordSteps(const Converter& converter, const detail::Decision& record,
              FieldMatchingFlags flags, const conversion::Meta* meta, bool consume)
      : converter_(&converter), record_(&record), flags_(flags), meta_(meta), consume_(consume) {}

  const Converter* converter_;
  const detail::Decision* record_;
  FieldMatchingFlags flags_;
  const conversion::Meta* meta_;
  bool consume_;
};

class Converter {
 public:
  using NameFunction = conversion::NameFunction;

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
  // The steps of converting a record of type `st` into one of type `dt` with these flags, when
  // the conversion walks the records' fields: none when a function is registered for the pair,
  // the type names differ (and are checked), or the records are copied whole. Taking them is
  // the walk's start and writes its trace line.
  std::optional<RecordSteps> record_steps(const reflect::Type& st, const reflect::Type& dt,
                                          FieldMatchingFlags flags, const Meta* meta,
                                          Source source) const;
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

  friend class RecordSteps;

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
