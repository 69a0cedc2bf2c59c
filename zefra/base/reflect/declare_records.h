// SPDX-License-Identifier: Apache-2.0
// Expands the record set named by ZEFRA_RECORDS (a quoted include path) into declarations: the
// structs, and the descriptions and operators that define_records.h defines. Included inside the
// set's namespace, after record.h; see record.h. Included once per set, so no include guard.
//
// Three passes over the entries: names and declarations first, so records may refer to records
// declared after them; then each record's field types, resolved outside the struct so a member
// may share its type's name (Protocol Protocol); then the structs themselves.

#ifndef ZEFRA_RECORDS
#error "define ZEFRA_RECORDS as the entries file to expand"
#endif

#define ZEFRA_DETAIL_DECLARE_DESCRIPTION(Name) \
  const ::zefra::reflect::Type& zefra_describe(::zefra::reflect::TypeTag<Name>);

// ---- Pass 1: names, descriptions, operators; named texts complete ----
#define RECORD(Name)                         \
  struct Name;                               \
  ZEFRA_DETAIL_DECLARE_DESCRIPTION(Name)     \
  bool operator==(const Name&, const Name&); \
  void PrintTo(const Name&, std::ostream*);
#define API_OBJECT(Name) RECORD(Name)
#define END_RECORD(Name)
#define FIELD(Member, key, ...)
#define FIELD_TAG(Member, tag, ...)
#define EMBED(Member, key, ...)
#define EMBED_TAG(Member, tag, ...)
#define NAMED_STRING(Name)                                                              \
  struct Name : std::string {                                                           \
    using std::string::string;                                                          \
    Name() = default;                                                                   \
    Name(std::string s) : std::string(std::move(s)) {} /* NOLINT: implicit by design */ \
  };                                                                                    \
  ZEFRA_DETAIL_DECLARE_DESCRIPTION(Name)
#define NAMED_CONTAINER(Name, ...) \
  struct Name;                     \
  ZEFRA_DETAIL_DECLARE_DESCRIPTION(Name)
#define NAMED_SCALAR(Name, Repr) ZEFRA_DETAIL_DECLARE_DESCRIPTION(Name)
#include ZEFRA_RECORDS
#include "zefra/base/reflect/undef_entries.h"

// ---- Pass 2: the field types of each record ----
template <class Record>
struct zefra_field_types;
#define RECORD(Name) \
  template <>        \
  struct zefra_field_types<Name> {
#define API_OBJECT(Name) RECORD(Name)
#define END_RECORD(Name) \
  }                      \
  ;
#define FIELD(Member, key, ...) using Member##_type = __VA_ARGS__;
#define FIELD_TAG(Member, tag, ...) using Member##_type = __VA_ARGS__;
#define EMBED(Member, key, ...) using Member##_type = __VA_ARGS__;
#define EMBED_TAG(Member, tag, ...) using Member##_type = __VA_ARGS__;
#define NAMED_STRING(Name)
#define NAMED_CONTAINER(Name, ...)
#define NAMED_SCALAR(Name, Repr)
#include ZEFRA_RECORDS
#include "zefra/base/reflect/undef_entries.h"

// ---- Pass 3: the structs, in the order of the entries ----
#define RECORD(Name) \
  struct Name {      \
    using zefra_types = zefra_field_types<Name>;
#define API_OBJECT(Name) \
  RECORD(Name)           \
  void IsAnAPIObject() {}
#define END_RECORD(Name) \
  }                      \
  ;
#define FIELD(Member, key, ...) zefra_types::Member##_type Member{};
#define FIELD_TAG(Member, tag, ...) zefra_types::Member##_type Member{};
#define EMBED(Member, key, ...) zefra_types::Member##_type Member{};
#define EMBED_TAG(Member, tag, ...) zefra_types::Member##_type Member{};
#define NAMED_STRING(Name)
#define NAMED_CONTAINER(Name, ...)                                        \
  struct Name : __VA_ARGS__ {                                             \
    using Base = __VA_ARGS__;                                             \
    using Base::Base;                                                     \
    Name() = default;                                                     \
    Name(Base b) : Base(std::move(b)) {} /* NOLINT: implicit by design */ \
  };
#define NAMED_SCALAR(Name, Repr)
#include ZEFRA_RECORDS
#include "zefra/base/reflect/undef_entries.h"

// Records print with `<<` (record.h): the operator is found where the records are.
using ::zefra::reflect::operator<<;

#undef ZEFRA_DETAIL_DECLARE_DESCRIPTION
#undef ZEFRA_RECORDS
