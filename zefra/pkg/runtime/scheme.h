// SPDX-License-Identifier: Apache-2.0
// The runtime scheme: the conversion scheme with the API's settings (version and kind written
// into the TypeMeta field, an empty internal version) and the conversions between
// EmbeddedObject and RawExtension, with objects typed as Object.
//
// Threads: after the registrations, the const operations may run on one scheme from any number
// of threads at once. Registering and Log change the scheme and must not overlap with any other
// use of it. An object used by several threads at once must only be read by all of them:
// EncodeToVersion of a handle into the object's own version, and Copy, write the object's
// version and kind (and empty them again).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "zefra/base/error/error.h"
#include "zefra/pkg/conversion/scheme.h"
#include "zefra/pkg/runtime/interfaces.h"

namespace zefra::runtime {

class Scheme {
 public:
  // NewScheme: a new conversion scheme with the TypeMeta envelope path and the two
  // embedded-object conversion functions, which are bound to this scheme (so it never moves).
  Scheme();
  Scheme(const Scheme&) = delete;
  Scheme& operator=(const Scheme&) = delete;

  void AddKnownTypes(std::string_view version, const std::vector<Object>& types);
  // Registers a new zero object of each kind, in order.
  template <APIObject... T>
  void AddKnownTypes(std::string_view version) {
    AddKnownTypes(version, {Object::make<T>()...});
  }
  void AddKnownTypeWithName(std::string_view version, std::string_view kind, const Object& obj);
  std::map<std::string, const reflect::Type*> KnownTypes(std::string_view version) const;
  Result<conversion::VersionKind> ObjectVersionAndKind(const Object& obj) const;
  // Sets the converter's trace receiver (not owned); nullptr switches tracing off.
  void Log(conversion::DebugLogger* logger);
  VoidResult AddConversionFuncs(std::vector<conversion::ConversionFunc> conversionFuncs);
  VoidResult Convert(const Object& in, const Object& out) const;
  // The same from a record that is only read: a const one, or one that others read meanwhile.
  // Converting reads its source and never writes it; the result may share lists, maps and
  // referenced records with it.
  template <APIObject T>
    requires(!std::is_same_v<T, Object>)
  VoidResult Convert(const T& in, const Object& out) const {
    return Convert(Object::ref(const_cast<T&>(in)), out);
  }
  Result<std::string> EncodeToVersion(const Object& obj, std::string_view destVersion) const;
  // The same text for an object that is only read: a const one, or one that others read
  // meanwhile. Encoding into the object's own version writes a copy.
  template <APIObject T>
    requires(!std::is_same_v<T, Object>)
  Result<std::string> EncodeToVersion(const T& obj, std::string_view destVersion) const {
    return encode_read_only(Object::ref(const_cast<T&>(obj)), destVersion);
  }
  VoidResult DecodeInto(std::string_view data, const Object& obj) const;

  // A new zero object of the version and kind.
  Result<Object> New(std::string_view versionName, std::string_view typeName) const;
  // A new object of the internal version decoded from data.
  Result<Object> Decode(std::string_view data) const;
  // A deep copy in the internal version, made by encoding and decoding.
  Result<Object> Copy(const Object& obj) const;
  // Copy, stopping the program on failure.
  Object CopyOrDie(const Object& obj) const;

  // The wrapped conversion scheme.
  conversion::Scheme& raw() { return raw_; }
  const conversion::Scheme& raw() const { return raw_; }

 private:
  // EncodeToVersion of an object that must not be written.
  Result<std::string> encode_read_only(const Object& obj, std::string_view destVersion) const;
  conversion::Scheme raw_;
};

}  // namespace zefra::runtime
