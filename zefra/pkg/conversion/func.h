// SPDX-License-Identifier: Apache-2.0
// What a converter is made of: the field matching flags a conversion runs with, the conversion
// functions registered for type pairs, and the rule that names types for the name check.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "zefra/base/error/error.h"
#include "zefra/base/reflect/describe.h"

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

// What a conversion function sees of the conversion in progress (converter.h).
class Scope;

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

// The name a type has for the type-name rule.
using NameFunction = std::function<std::string_view(const reflect::Type&)>;

}  // namespace zefra::conversion
