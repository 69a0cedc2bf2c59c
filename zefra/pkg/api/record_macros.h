// Declaring API kinds that hold a field named like the kind itself (Status.Status,
// Endpoints.Endpoints). Inside such a struct the bare name means the field, so the operators
// name the type through the version's `self` namespace instead.
#pragma once

#include <ostream>

#include "zefra/base/reflect/record.h"

#define ZEFRA_API_OBJECT_NAMED_LIKE_ITS_FIELD(Name, LIST)                               \
  ZEFRA_DECLARE_DESCRIPTION(Name)                                                       \
  struct Name {                                                                         \
    ZEFRA_FIELDS(LIST)                                                                  \
    void IsAnAPIObject() {}                                                             \
    [[maybe_unused]] friend bool operator==(const self::Name& a, const self::Name& b) { \
      return ::zefra::reflect::deep_equal(a, b);                                        \
    }                                                                                   \
    [[maybe_unused]] friend void PrintTo(const self::Name& v, std::ostream* os) {       \
      *os << ::zefra::reflect::go_syntax(v);                                            \
    }                                                                                   \
  };                                                                                    \
  ZEFRA_DESCRIBE(Name, LIST)
