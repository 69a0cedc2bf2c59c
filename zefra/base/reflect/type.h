// SPDX-License-Identifier: Apache-2.0
// Run-time type descriptions: the one source of truth about every value the system serialises
// or converts. A description tells a value's kind, its names and display text, its element and
// key types, a record's fields with their raw tag texts, and type-erased operations on a location
// holding such a value. Writers, readers, the converter and the registry all work from these.
//
// Descriptions are built once (see describe.h) and are immutable afterwards; two descriptions
// of the same type are the same object, so identity is pointer identity.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "zefra/base/error/error.h"
#include "zefra/base/reflect/dynamic.h"

namespace zefra::reflect {

enum class Kind : std::uint8_t {
  Bool,
  Int,   // signed integers of any width
  Uint,  // unsigned integers of any width
  Float,
  String,
  Bytes,    // a byte string ([]uint8)
  List,     // a variable-length sequence that can be absent
  Map,      // a map that can be absent
  Pointer,  // an optional shared reference
  Record,
  Interface,
  Func,
};

// Lower-case kind name as messages print it ("struct", "slice", "ptr", ...).
std::string_view kind_name(Kind kind);

struct Type;

struct Field {
  std::string_view name;  // declared name; an embedded field is named after its type
  std::string_view tag;   // raw tag text, e.g. `json:"id" yaml:"id"`
  bool embedded = false;
  const Type& (*type_fn)() = nullptr;  // resolved lazily so records may refer to each other
  std::size_t offset = 0;              // of the field within the record

  const Type& type() const { return type_fn(); }
  void* in(void* record) const { return static_cast<char*>(record) + offset; }
  const void* in(const void* record) const { return static_cast<const char*>(record) + offset; }
};

// Operations on a location holding a value of the described type. Only those of the value's
// kind are set.
struct ValueOps {
  void (*construct)(void* where) = nullptr;  // a zero value into raw storage
  void (*destroy)(void* where) = nullptr;
  void (*assign)(void* dst, const void* src) = nullptr;  // whole-value copy
  void (*move)(void* dst, void* src) = nullptr;  // whole-value move; src is left valid

  // Bool, Int, Uint, Float: read and write the scalar.
  bool (*get_bool)(const void*) = nullptr;
  void (*set_bool)(void*, bool) = nullptr;
  std::int64_t (*get_int)(const void*) = nullptr;
  void (*set_int)(void*, std::int64_t) = nullptr;
  std::uint64_t (*get_uint)(const void*) = nullptr;
  void (*set_uint)(void*, std::uint64_t) = nullptr;
  double (*get_float)(const void*) = nullptr;
  void (*set_float)(void*, double) = nullptr;
  int bits = 0;  // width of integers and floats

  // String and Bytes: the text itself (named text types share std::string's layout).
  std::string* (*text)(void*) = nullptr;

  // List, Map, Pointer: absent (null) test and reset to absent.
  bool (*is_null)(const void*) = nullptr;
  void (*set_null)(void*) = nullptr;

  // List.
  std::size_t (*size)(const void*) = nullptr;  // also Map
  std::size_t (*capacity)(const void*) = nullptr;
  void (*make_list)(void*, std::size_t length, std::size_t capacity) = nullptr;
  void* (*at)(void*, std::size_t index) = nullptr;
  void* (*append)(void*) = nullptr;  // a new zero element at the end (creates the list)

  // Map: entries in the map's own order (ascending keys).
  void (*make_map)(void*) = nullptr;  // present and empty
  void (*for_each)(const void*,
                   const std::function<void(const void* key, const void* value)>&) = nullptr;
  void* (*slot)(void* map, const void* key) = nullptr;  // the value stored under key, made if new

  // Pointer.
  void* (*deref)(const void*) = nullptr;   // the pointee, or nullptr
  void* (*make_pointee)(void*) = nullptr;  // points to a new zero value, returned
};

// A YAML value handed out by a value's own YAML getter: a tag (usually empty) and the value.
struct YamlForm {
  std::string tag;
  Dynamic value;
};

// Serialisation hooks of value types that write and read themselves. Each is set when the C++
// type's namespace declares the matching free function (see describe.h).
struct Hooks {
  Result<std::string> (*marshal_json)(const void*) = nullptr;
  VoidResult (*unmarshal_json)(void*, std::string_view json) = nullptr;
  YamlForm (*get_yaml)(const void*) = nullptr;
  bool (*set_yaml)(void*, std::string_view tag, const Dynamic& value) = nullptr;
  // Reads the value from the text of a string scalar (YAML or JSON input of the YAML reader); an
  // error means the text is not the value's form, and the reader reports the usual mismatch.
  VoidResult (*unmarshal_text)(void*, std::string_view text) = nullptr;
};

// Storage for data derived once per type (see derived.h): a list of (key, value) entries that
// only grows. Copying a description (only done while building it) starts with an empty list.
class DerivedData {
 public:
  DerivedData() = default;
  DerivedData(const DerivedData&) {}
  DerivedData& operator=(const DerivedData&) { return *this; }

  // The value stored under `key`, or nullptr.
  const void* find(const void* key) const {
    for (const Entry* e = head_.load(std::memory_order_acquire); e != nullptr; e = e->next) {
      if (e->key == key) return e->value;
    }
    return nullptr;
  }
  // Stores `value` under `key` unless a value is stored there already; returns the value kept.
  const void* insert(const void* key, const void* value) const;

 private:
  struct Entry {
    const void* key;
    const void* value;
    const Entry* next;
  };
  mutable std::atomic<const Entry*> head_{nullptr};
};

struct Type {
  Kind kind = Kind::Record;
  std::string_view package;  // "v1beta1", "api", "util", "time"; empty for built-in types
  std::string_view name;     // short name; empty for unnamed types (lists, maps, pointers)
  std::string display;       // "v1beta1.Pod", "*v1beta1.Pod", "[]api.Container", "int"
  std::size_t size = 0;
  std::size_t align = 0;
  const Type& (*elem_fn)() = nullptr;  // element of a list or map, pointee of a pointer
  const Type& (*key_fn)() = nullptr;   // key of a map
  std::vector<Field> fields;           // records: in declaration order
  ValueOps ops;
  Hooks hooks;
  bool api_object = false;  // the record is an API kind (defines IsAnAPIObject)

  const Type& elem() const { return elem_fn(); }
  const Type& key() const { return key_fn(); }
  bool is_named() const { return !name.empty(); }
  // Makes the value of this type at `where` a zero value again.
  void zero(void* where) const {
    ops.destroy(where);
    ops.construct(where);
  }

  // Data the layers above derive once per type, such as member lists (see derived.h).
  DerivedData derived;
};

// The description of T; defined in describe.h.
template <class T>
const Type& type_of();

// Tag type for finding a record's description by argument-dependent lookup.
template <class T>
struct TypeTag {};

}  // namespace zefra::reflect
