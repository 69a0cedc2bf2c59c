// Declaring described records and named types. A record's field list is written once, as an
// X-macro list, and expanded both into the struct's members and into its description:
//
//   inline constexpr std::string_view kPackage = "v1beta1";   // once per namespace
//
//   #define ZEFRA_PORT_FIELDS(FIELD, EMBED)   (continued on each line)
//     FIELD(Name, ZEFRA_TAG("name,omitempty"), std::string)
//     FIELD(ContainerPort, ZEFRA_TAG("containerPort"), Int)
//   ZEFRA_RECORD(Port, ZEFRA_PORT_FIELDS)
//
// Each entry is (member, raw tag text, type...); the type comes last so that types holding a
// comma need no parentheses. EMBED marks an embedded record, named after its type. Record types
// used as field types should be written qualified (self::TypeMeta, with `namespace self = ...`)
// so a member may share its type's name, as Go's embedded fields do.
//
// A record with behaviour of its own (hooks) declares its members with ZEFRA_FIELDS inside a
// hand-written struct and its description with ZEFRA_DESCRIBE after it.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "zefra/base/reflect/describe.h"
#include "zefra/base/reflect/values.h"

// The raw tag text of a field whose JSON and YAML tags are the same, e.g.
// ZEFRA_TAG("name,omitempty") is json:"name,omitempty" yaml:"name,omitempty".
#define ZEFRA_TAG(key) "json:\"" key "\" yaml:\"" key "\""

// Where descriptions are compiled. Building a description instantiates a good deal of template
// code, so a header with many records can keep them out of line: before its records it defines
// ZEFRA_REFLECT_DESCRIPTIONS as DECLARE, or as DEFINE in the one source file that compiles them
// (that file defines a switch of its own before including the header), and undefines it after
// them. Left undefined, descriptions are inline where the records are declared.
#define ZEFRA_DETAIL_CAT(a, b) ZEFRA_DETAIL_CAT_I(a, b)
#define ZEFRA_DETAIL_CAT_I(a, b) a##b
#define ZEFRA_DETAIL_LINKAGE ZEFRA_DETAIL_CAT(ZEFRA_DETAIL_LINKAGE_, ZEFRA_REFLECT_DESCRIPTIONS)
#define ZEFRA_DETAIL_LINKAGE_ZEFRA_REFLECT_DESCRIPTIONS inline
#define ZEFRA_DETAIL_LINKAGE_DECLARE
#define ZEFRA_DETAIL_LINKAGE_DEFINE
#define ZEFRA_DETAIL_BODY ZEFRA_DETAIL_CAT(ZEFRA_DETAIL_BODY_, ZEFRA_REFLECT_DESCRIPTIONS)
#define ZEFRA_DETAIL_BODY_ZEFRA_REFLECT_DESCRIPTIONS(...) \
  { __VA_ARGS__ }
#define ZEFRA_DETAIL_BODY_DEFINE(...) \
  { __VA_ARGS__ }
#define ZEFRA_DETAIL_BODY_DECLARE(...) ;
#define ZEFRA_DETAIL_SIGNATURE(Name) \
  ZEFRA_DETAIL_LINKAGE const ::zefra::reflect::Type& zefra_describe(::zefra::reflect::TypeTag<Name>)

#define ZEFRA_DETAIL_MEMBER(name, tag, ...) __VA_ARGS__ name{};
#define ZEFRA_DETAIL_FIELD(name, tag, ...) \
  ::zefra::reflect::FieldOf<&Self::name>::make(#name, tag, false),
#define ZEFRA_DETAIL_EMBED(name, tag, ...) \
  ::zefra::reflect::FieldOf<&Self::name>::make(#name, tag, true),

// Deep equality and a readable form for tests, from the description.
#define ZEFRA_RECORD_OPERATORS(Name)                                      \
  [[maybe_unused]] friend bool operator==(const Name& a, const Name& b) { \
    return ::zefra::reflect::deep_equal(a, b);                            \
  }                                                                       \
  [[maybe_unused]] friend void PrintTo(const Name& v, std::ostream* os) { \
    *os << ::zefra::reflect::go_syntax(v);                                \
  }

#define ZEFRA_FIELDS(LIST) LIST(ZEFRA_DETAIL_MEMBER, ZEFRA_DETAIL_MEMBER)

#define ZEFRA_DESCRIBE(Name, LIST)                                                            \
  ZEFRA_DETAIL_SIGNATURE(Name)                                                                \
  ZEFRA_DETAIL_BODY(using Self = Name;                                                        \
                    static const ::zefra::reflect::Type type =                                \
                        ::zefra::reflect::make_record<Name>(                                  \
                            kPackage, #Name, {LIST(ZEFRA_DETAIL_FIELD, ZEFRA_DETAIL_EMBED)}); \
                    return type;)

// Declared ahead so descriptions used inside the record's own operators can be found.
#define ZEFRA_DECLARE_DESCRIPTION(Name) \
  struct Name;                          \
  ZEFRA_DETAIL_SIGNATURE(Name);

#define ZEFRA_RECORD(Name, LIST)  \
  ZEFRA_DECLARE_DESCRIPTION(Name) \
  struct Name {                   \
    ZEFRA_FIELDS(LIST)            \
    ZEFRA_RECORD_OPERATORS(Name)  \
  };                              \
  ZEFRA_DESCRIBE(Name, LIST)

// An API kind: a record that also carries the marker operation IsAnAPIObject.
#define ZEFRA_API_OBJECT(Name, LIST) \
  ZEFRA_DECLARE_DESCRIPTION(Name)    \
  struct Name {                      \
    ZEFRA_FIELDS(LIST)               \
    void IsAnAPIObject() {}          \
    ZEFRA_RECORD_OPERATORS(Name)     \
  };                                 \
  ZEFRA_DESCRIBE(Name, LIST)

// A record without fields, such as RestartPolicyAlways.
#define ZEFRA_EMPTY_RECORD(Name)                                                               \
  ZEFRA_DECLARE_DESCRIPTION(Name)                                                              \
  struct Name {                                                                                \
    [[maybe_unused]] friend bool operator==(const Name&, const Name&) { return true; }         \
    [[maybe_unused]] friend void PrintTo(const Name&, std::ostream* os) { *os << #Name "{}"; } \
  };                                                                                           \
  ZEFRA_DETAIL_SIGNATURE(Name)                                                                 \
  ZEFRA_DETAIL_BODY(static const ::zefra::reflect::Type type =                                 \
                        ::zefra::reflect::make_record<Name>(kPackage, #Name, {});              \
                    return type;)

// A named text type: holds any text, has a name of its own (e.g. Protocol).
#define ZEFRA_NAMED_STRING(Name)                                                                 \
  struct Name : std::string {                                                                    \
    using std::string::string;                                                                   \
    Name() = default;                                                                            \
    Name(std::string s) : std::string(std::move(s)) {} /* NOLINT: implicit by design */          \
  };                                                                                             \
  ZEFRA_DETAIL_SIGNATURE(Name)                                                                   \
  ZEFRA_DETAIL_BODY(static const ::zefra::reflect::Type type =                                   \
                        ::zefra::reflect::make_named_scalar<Name, std::string>(kPackage, #Name); \
                    return type;)

// A named list or map type (e.g. ResourceList, a map from ResourceName to IntOrString).
#define ZEFRA_NAMED_CONTAINER(Name, ...)                                                           \
  struct Name : __VA_ARGS__ {                                                                      \
    using Base = __VA_ARGS__;                                                                      \
    using Base::Base;                                                                              \
    Name() = default;                                                                              \
    Name(Base b) : Base(std::move(b)) {} /* NOLINT: implicit by design */                          \
  };                                                                                               \
  ZEFRA_DETAIL_SIGNATURE(Name)                                                                     \
  ZEFRA_DETAIL_BODY(static const ::zefra::reflect::Type type =                                     \
                        ::zefra::reflect::make_named_container<Name, Name::Base>(kPackage, #Name); \
                    return type;)

// Describes an already declared named scalar (an integer enum such as IntstrKind).
#define ZEFRA_DESCRIBE_NAMED_SCALAR(Name, Repr)                                           \
  ZEFRA_DETAIL_SIGNATURE(Name)                                                            \
  ZEFRA_DETAIL_BODY(static const ::zefra::reflect::Type type =                            \
                        ::zefra::reflect::make_named_scalar<Name, Repr>(kPackage, #Name); \
                    return type;)
