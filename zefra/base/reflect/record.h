// SPDX-License-Identifier: Apache-2.0
// Declaring described records. A record set is written once, as an entries file in the form of
// LLVM's .def tables, and expanded twice: into the structs where its header includes it, and
// into their descriptions in the one source file that compiles them.
//
// The entries (types come last, so that types holding a comma need no parentheses):
//
//   RECORD(Port)                                      a record: struct Port
//     FIELD(Name, "name,omitempty", std::string)      json:"name,omitempty" yaml:"name,omitempty"
//     FIELD_TAG(Items, "json:\"items\"", List<Pod>)   a raw tag text, for differing or no tags
//     EMBED(TypeMeta, ",inline", TypeMeta)            an embedded record, named after its type
//     EMBED_TAG(Meta, "", Meta)
//   END_RECORD(Port)
//   API_OBJECT(Pod) ... END_RECORD(Pod)               an API kind (carries IsAnAPIObject); any
//                                                     arguments after the name are the set's own,
//                                                     for its own expansions (a list of kinds)
//   NAMED_STRING(Protocol)                            a text type with a name of its own
//   NAMED_CONTAINER(ResourceList, Map<K, V>)          a list or map type with a name of its own
//   NAMED_SCALAR(IntstrKind, long long)               describes a scalar type declared by hand
//
// Types are written as in the enclosing namespace (`Port`, `List<Port>`, `util::Time`); a member
// may share its type's name. The header expands the set inside its namespace:
//
//   namespace zefra::api {
//   using namespace reflect::prelude;
//   #define ZEFRA_RECORDS "zefra/pkg/api/types.def"
//   #include "zefra/base/reflect/declare_records.h"
//   }
//
// which declares each record's struct, its description `zefra_describe(TypeTag<Port>)` (found by
// argument-dependent lookup), deep equality `operator==`, a readable form `PrintTo` for tests, and
// makes `os << record` (its YAML form, with zefra/base/yaml/stream.h) found where the records are.
// The one source file defines them, giving the package that qualifies the display texts:
//
//   namespace zefra::api {
//   #define ZEFRA_RECORDS "zefra/pkg/api/types.def"
//   #define ZEFRA_RECORDS_PACKAGE "api"
//   #include "zefra/base/reflect/define_records.h"
//   }
//
// Both expanders undefine every macro they use, ZEFRA_RECORDS included. A value type with
// behaviour of its own is a hand-written struct described with make_record and FieldOf, and
// brings its serialisation hooks as free functions (describe.h).
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "zefra/base/reflect/describe.h"
#include "zefra/base/reflect/values.h"

namespace zefra::reflect {

// The names record sets use for their field types: `using namespace reflect::prelude;`.
namespace prelude {
using reflect::Bytes;
using reflect::Float64;
using reflect::Int;
using reflect::Int64;
using reflect::List;
using reflect::Map;
using reflect::Ptr;
using reflect::Uint64;
}  // namespace prelude

// A record declared by the record macros: its struct names its field types. Hand-written value
// types (Time, IntOrString) and named texts and containers are not.
template <class T>
concept DeclaredRecord = requires {
  typename T::zefra_types;
};

// How a declared record is written to a stream. Defined by zefra/base/yaml/stream.h (the record's
// YAML form), which every program that prints records includes; the API's types.h do.
template <class T>
struct RecordStream;

namespace detail {
template <class T>
concept complete_type = requires {
  sizeof(T);
};
}  // namespace detail

// `os << record` for every declared record. declare_records.h names it in each record set's
// namespace, so that argument-dependent lookup finds it for the records of that set.
template <DeclaredRecord T>
std::ostream& operator<<(std::ostream& os, const T& value) {
  static_assert(detail::complete_type<RecordStream<T>>,
                "printing a record needs #include \"zefra/base/yaml/stream.h\"");
  return RecordStream<T>::write(os, value);
}

}  // namespace zefra::reflect
