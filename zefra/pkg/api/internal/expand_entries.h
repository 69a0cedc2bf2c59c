// SPDX-License-Identifier: Apache-2.0
// Expands the entries file named by ZEFRA_RECORDS (a quoted include path) into the EntryList type
// named by ZEFRA_ENTRIES: one Entry per record, in the order of the entries, kinds marked
// (kind_list.h). Included inside the records' namespace, after their
// header; undefines both macros. No include guard: once per entries file.

#ifndef ZEFRA_RECORDS
#error "define ZEFRA_RECORDS as the entries file to expand"
#endif
#ifndef ZEFRA_ENTRIES
#error "define ZEFRA_ENTRIES as the name of the entry list"
#endif

#define RECORD(Name) +::zefra::api::entry<Name, false>()
#define API_OBJECT(Name) +::zefra::api::entry<Name, true>()
#define END_RECORD(Name)
#define FIELD(Member, key, ...)
#define FIELD_TAG(Member, tag, ...)
#define EMBED(Member, key, ...)
#define EMBED_TAG(Member, tag, ...)
#define NAMED_STRING(Name)
#define NAMED_CONTAINER(Name, ...)
#define NAMED_SCALAR(Name, Repr)
using ZEFRA_ENTRIES = decltype(::zefra::api::EntryList<>{}
#include ZEFRA_RECORDS
);
#include "zefra/base/reflect/undef_entries.h"

#undef ZEFRA_ENTRIES
#undef ZEFRA_RECORDS
