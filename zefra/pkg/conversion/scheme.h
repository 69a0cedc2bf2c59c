// SPDX-License-Identifier: Apache-2.0
// The registry of API kinds: for each version, kind names to record types; for each registered
// record type, its version and kind. It owns the converter, creates empty objects by version and
// kind, and converts, encodes and decodes objects between versions.
//
// Objects are handed around type-erased, as reflect::Any values. An object is a pointer-typed
// value (an Any holding a Ptr<T>, see ptr_to() and ptr_of()); operations that say so also take a
// record by value.
//
// Threads: once the kinds and conversion functions are registered, the const operations may run
// from any number of threads at once; what they derive once per type and keep is made safely by
// the first that needs it. The other operations (registering, Log) change the scheme and must
// not overlap with any other use of it; the logger is called from every converting thread. The
// objects are the caller's: an object that threads use at once must only be read by them
// (EncodeToVersion into the object's own version writes its version and kind).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zefra/base/error/error.h"
#include "zefra/base/reflect/any.h"
#include "zefra/pkg/conversion/converter.h"
#include "zefra/pkg/conversion/meta.h"

namespace zefra::conversion {

class Scheme {
 public:
  // Empty registry; a converter whose name rule reports registered types by their kind;
  // Indent false; the internal version empty; DefaultMetaFactory().
  Scheme();
  Scheme(const Scheme&) = delete;
  Scheme& operator=(const Scheme&) = delete;

  // Sets the converter's trace receiver (not owned); nullptr switches tracing off.
  void Log(DebugLogger* logger);

  // Registers the record type of each object, a pointer to a record, under `version` with the
  // type's short name as kind. Anything else stops the program: registration is start-up code.
  void AddKnownTypes(std::string_view version, const std::vector<reflect::Any>& types);
  template <class... T>
  void AddKnownTypes(std::string_view version) {
    AddKnownTypes(version, {ptr_of(std::make_shared<T>())...});
  }
  // Registers the record type of `obj` under `version` with the given kind.
  void AddKnownTypeWithName(std::string_view version, std::string_view kind,
                            const reflect::Any& obj);
  // A copy of the version's kinds; empty for a version never registered.
  std::map<std::string, const reflect::Type*> KnownTypes(std::string_view version) const;

  // A pointer to a new zero value of the record registered under the version and kind.
  Result<reflect::Any> NewObject(std::string_view versionName, std::string_view typeName) const;

  // Registers the functions in order; stops at the first failure.
  VoidResult AddConversionFuncs(std::vector<ConversionFunc> conversionFuncs);

  // Converting, encoding and decoding report running out of memory as the error "out of
  // memory"; no exception leaves them.
  //
  // Converts the object `in` points to into the one `out` points to, with flags 0 and a Meta
  // naming both objects' registered versions ("unknown" for an unregistered one).
  VoidResult Convert(const reflect::Any& in, const reflect::Any& out) const;

  // The registered version and kind of the object's record type.
  Result<VersionKind> ObjectVersionAndKind(const reflect::Any& obj) const;
  // Version and kind named by serialized data (MetaFactory->Interpret).
  Result<VersionKind> DataVersionAndKind(std::string_view data) const;
  // The same for data prepared once for several reads (MetaFactory->InterpretDocument).
  Result<VersionKind> DataVersionAndKind(const yaml::Document& data) const;
  // Writes version and kind into the object (MetaFactory->Update).
  VoidResult SetVersionAndKind(std::string_view version, std::string_view kind,
                               const reflect::Any& obj) const;

  // Compact JSON of the object (a pointer, or a record by value) in `destVersion`, with
  // "apiVersion" and "kind" set. The object's own version and kind fields end up empty.
  Result<std::string> EncodeToVersion(const reflect::Any& obj, std::string_view destVersion) const;
  // The object EncodeToVersion writes, as a new object: the object (a pointer, or a record by
  // value) converted into a new object of `destVersion`, with "apiVersion" and "kind" set, or
  // EncodeToVersion's error. The object itself is only read.
  Result<reflect::Any> ConvertToVersion(const reflect::Any& obj,
                                        std::string_view destVersion) const;
  // A new object of the internal version decoded from JSON or YAML data.
  Result<reflect::Any> Decode(std::string_view data) const;
  // Fills the object `obj` points to from data, converting from the data's version if needed.
  VoidResult DecodeInto(std::string_view data, const reflect::Any& obj) const;
  // The same for data prepared once for several reads, such as an embedded object whose kind
  // was looked up first.
  VoidResult DecodeInto(const yaml::Document& data, const reflect::Any& obj) const;

  // Not read by any operation: encoding always writes compact JSON.
  bool Indent = false;
  // The version that decoding converts into.
  std::string InternalVersion;
  // Reads and writes version and kind.
  std::shared_ptr<conversion::MetaFactory> MetaFactory;

 private:
  // The operations of the same names, which may throw when memory runs out (guarded.cc).
  VoidResult convert(const reflect::Any& in, const reflect::Any& out) const;
  Result<std::string> encode_to_version(const reflect::Any& obj,
                                        std::string_view destVersion) const;
  Result<reflect::Any> convert_to_version(const reflect::Any& obj,
                                          std::string_view destVersion) const;
  Result<reflect::Any> decode(std::string_view data) const;
  VoidResult decode_into(const yaml::Document& data, const reflect::Any& obj) const;

  // An object about to be encoded, as a pointer, with its registered version and kind.
  struct Encoded {
    reflect::Any obj;
    VersionKind from;
  };
  // Encoding's first steps: the pointer (maybeCopy), refused before it is read when its type is
  // not registered.
  Result<Encoded> encoded(const reflect::Any& obj) const;

  std::string_view nameFunc(const reflect::Type& type) const;
  void add_known_type(std::string_view version, std::string_view kind, const reflect::Any& obj);
  // obj itself when it is a pointer, else a pointer to a new copy of the value; fails for a
  // value whose pointer type is unknown, which only registered types have.
  Result<reflect::Any> maybeCopy(const reflect::Any& obj) const;

  std::map<std::string, std::map<std::string, const reflect::Type*>, std::less<>> versionMap;
  std::unordered_map<const reflect::Type*, std::string> typeToVersion;
  std::unordered_map<const reflect::Type*, std::vector<std::string>> typeToKind;
  // The pointer type of each registered record, learned from the objects registered, so that
  // new objects can be made as pointers.
  std::unordered_map<const reflect::Type*, const reflect::Type*> pointer_types_;
  Converter converter;
};

// Meta for a conversion between the two versions.
inline Meta generateConvertMeta(std::string_view srcVersion, std::string_view destVersion) {
  return Meta{std::string(srcVersion), std::string(destVersion)};
}

}  // namespace zefra::conversion
