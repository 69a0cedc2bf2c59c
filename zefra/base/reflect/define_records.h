// SPDX-License-Identifier: Apache-2.0
// Expands the record set named by ZEFRA_RECORDS (a quoted include path) into the definitions of
// what declare_records.h declared: each description, with ZEFRA_RECORDS_PACKAGE (a quoted text)
// as its package, and each record's operators. Included inside the set's namespace, in the one
// source file that compiles the set; see record.h. No include guard: once per set.

#ifndef ZEFRA_RECORDS
#error "define ZEFRA_RECORDS as the entries file to expand"
#endif
#ifndef ZEFRA_RECORDS_PACKAGE
#error "define ZEFRA_RECORDS_PACKAGE as the package of the records' display texts"
#endif

// Unused ones are fine: a set local to one source file need not use every record.
#define ZEFRA_DETAIL_DESCRIPTION(Name, ...)                                                        \
  [[maybe_unused]] const ::zefra::reflect::Type& zefra_describe(::zefra::reflect::TypeTag<Name>) { \
    static const ::zefra::reflect::Type type = ::zefra::reflect::__VA_ARGS__;                      \
    return type;                                                                                   \
  }
#define ZEFRA_DETAIL_FIELD(Member, tag, embedded) \
  ::zefra::reflect::FieldOf<&Self::Member>::make(#Member, tag, embedded),
#define ZEFRA_DETAIL_KEY_TAG(key) "json:\"" key "\" yaml:\"" key "\""

#define RECORD(Name)                                                                               \
  [[maybe_unused]] const ::zefra::reflect::Type& zefra_describe(::zefra::reflect::TypeTag<Name>) { \
    using Self [[maybe_unused]] = Name;                                                            \
    static const ::zefra::reflect::Type type =                                                 \
        ::zefra::reflect::make_record<Name>(ZEFRA_RECORDS_PACKAGE, #Name, {
#define API_OBJECT(Name) RECORD(Name)
#define END_RECORD(Name)                                               \
  });                                                                  \
  return type;                                                         \
  }                                                                    \
  [[maybe_unused]] bool operator==(const Name& a, const Name& b) {     \
    return ::zefra::reflect::deep_equal(a, b);                         \
  }                                                                    \
  [[maybe_unused]] void PrintTo(const Name& value, std::ostream* os) { \
    *os << ::zefra::reflect::go_syntax(value);                         \
  }
#define FIELD(Member, key, ...) ZEFRA_DETAIL_FIELD(Member, ZEFRA_DETAIL_KEY_TAG(key), false)
#define FIELD_TAG(Member, tag, ...) ZEFRA_DETAIL_FIELD(Member, tag, false)
#define EMBED(Member, key, ...) ZEFRA_DETAIL_FIELD(Member, ZEFRA_DETAIL_KEY_TAG(key), true)
#define EMBED_TAG(Member, tag, ...) ZEFRA_DETAIL_FIELD(Member, tag, true)
#define NAMED_STRING(Name) \
  ZEFRA_DETAIL_DESCRIPTION(Name, make_named_scalar<Name, std::string>(ZEFRA_RECORDS_PACKAGE, #Name))
#define NAMED_CONTAINER(Name, ...) \
  ZEFRA_DETAIL_DESCRIPTION(Name,   \
                           make_named_container<Name, Name::Base>(ZEFRA_RECORDS_PACKAGE, #Name))
#define NAMED_SCALAR(Name, Repr) \
  ZEFRA_DETAIL_DESCRIPTION(Name, make_named_scalar<Name, Repr>(ZEFRA_RECORDS_PACKAGE, #Name))

#include ZEFRA_RECORDS

#include "zefra/base/reflect/undef_entries.h"
#undef ZEFRA_DETAIL_DESCRIPTION
#undef ZEFRA_DETAIL_FIELD
#undef ZEFRA_DETAIL_KEY_TAG
#undef ZEFRA_RECORDS_PACKAGE
#undef ZEFRA_RECORDS
