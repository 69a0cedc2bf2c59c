// SPDX-License-Identifier: Apache-2.0
// Object: a handle on one API object (a record of an API kind, held through a shared pointer),
// the currency of the scheme's typed operations. Codec: decoding and encoding bound to a version.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "zefra/base/error/error.h"
#include "zefra/base/reflect/any.h"
#include "zefra/pkg/conversion/converter.h"

namespace zefra::runtime {

// A record type of an API kind: it carries the marker operation IsAnAPIObject.
template <class T>
concept APIObject = requires(T& value) {
  value.IsAnAPIObject();
};

class Object {
 public:
  // No object.
  Object() = default;

  // Shares ownership of `value`.
  template <APIObject T>
  static Object of(std::shared_ptr<T> value) {
    return Object(conversion::ptr_of(std::move(value)));
  }
  // Refers to `value` without owning it; `value` must outlive the handle's uses.
  template <APIObject T>
  static Object ref(T& value) {
    return Object(conversion::ptr_to(value));
  }
  // A handle lets operations write the object, so a const one has none. Encode a const object
  // with Scheme::EncodeToVersion(const T&, version), or print it (print.h).
  template <APIObject T>
  static Object ref(const T& value) = delete;
  // A new zero value of T.
  template <APIObject T>
  static Object make() {
    return of(std::make_shared<T>());
  }
  // A pointer-typed value whose pointee is a record of an API kind; anything else fails with
  // "<display text> is not an API object".
  static Result<Object> from(reflect::Any pointer);

  bool empty() const { return pointer_.empty(); }
  explicit operator bool() const { return !empty(); }

  // The object as a pointer-typed value, as the conversion scheme takes it.
  const reflect::Any& any() const { return pointer_; }
  // The record type, or nullptr for no object.
  const reflect::Type* type() const { return empty() ? nullptr : &pointer_.type()->elem(); }
  // The record, when it is a T; nullptr otherwise.
  template <class T>
  T* as() const {
    auto* p = pointer_.as<reflect::Ptr<T>>();
    return p != nullptr ? p->get() : nullptr;
  }
  // The record as a shared pointer, when it is a T.
  template <class T>
  reflect::Ptr<T> shared() const {
    auto* p = pointer_.as<reflect::Ptr<T>>();
    return p != nullptr ? *p : nullptr;
  }

  // The marker of every API object; no behaviour.
  void IsAnAPIObject() const {}

 private:
  explicit Object(reflect::Any pointer) : pointer_(std::move(pointer)) {}
  reflect::Any pointer_;
};

// Decoding and encoding bound to one version.
class Codec {
 public:
  virtual ~Codec() = default;
  // A new object of the internal version decoded from data.
  virtual Result<Object> Decode(std::string_view data) const = 0;
  // Fills obj from data, in obj's own version.
  virtual VoidResult DecodeInto(std::string_view data, const Object& obj) const = 0;
  // Compact JSON of obj in the codec's version.
  virtual Result<std::string> Encode(const Object& obj) const = 0;
};

}  // namespace zefra::runtime
