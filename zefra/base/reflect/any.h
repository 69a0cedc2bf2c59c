// SPDX-License-Identifier: Apache-2.0
// A value of any described type, held by reference: the type-erased currency of the converter
// and the scheme (Go's interface{} values). It either owns its value (of, make) or refers to one
// that lives elsewhere (ref).
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "zefra/base/reflect/describe.h"

namespace zefra::reflect {

class Any {
 public:
  Any() = default;
  Any(const Type& type, std::shared_ptr<void> value) : type_(&type), value_(std::move(value)) {}

  // Owns a copy of `value`.
  template <class T>
  static Any of(T value) {
    return Any(type_of<T>(), std::make_shared<T>(std::move(value)));
  }
  // Refers to `value`, which must outlive every use of the Any.
  template <class T>
  static Any ref(T& value) {
    return Any(type_of<T>(), std::shared_ptr<void>(std::shared_ptr<void>(), &value));
  }
  // Owns a new zero value of `type`.
  static Any make(const Type& type) {
    void* raw = ::operator new(type.size, std::align_val_t(type.align));
    type.ops.construct(raw);
    const Type* t = &type;
    return Any(type, std::shared_ptr<void>(raw, [t](void* p) {
                 t->ops.destroy(p);
                 ::operator delete(p, std::align_val_t(t->align));
               }));
  }

  bool empty() const { return type_ == nullptr; }
  const Type* type() const { return type_; }
  void* get() const { return value_.get(); }
  const std::shared_ptr<void>& storage() const { return value_; }

  // The value as a T, or nullptr when it holds another type.
  template <class T>
  T* as() const {
    return type_ == &type_of<T>() ? static_cast<T*>(value_.get()) : nullptr;
  }

 private:
  const Type* type_ = nullptr;
  std::shared_ptr<void> value_;
};

// A zero value of a described type that lives for one scope and is never shared, such as a map
// key read before it is stored: in place when small, which spares the allocations of Any::make.
class Local {
 public:
  explicit Local(const Type& type) : type_(type) {
    if (type.size <= sizeof inline_ && type.align <= alignof(std::max_align_t)) {
      value_ = inline_;
    } else {
      value_ = ::operator new(type.size, std::align_val_t(type.align));
    }
    type.ops.construct(value_);
  }
  ~Local() {
    type_.ops.destroy(value_);
    if (value_ != inline_) ::operator delete(value_, std::align_val_t(type_.align));
  }
  Local(const Local&) = delete;
  Local& operator=(const Local&) = delete;

  void* get() const { return value_; }

 private:
  const Type& type_;
  void* value_;
  alignas(std::max_align_t) unsigned char inline_[64];
};

}  // namespace zefra::reflect
