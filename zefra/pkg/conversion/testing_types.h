// Two small versions of a sample API, "ext" and "internal", for the converter and registry tests.
// They differ the way real versions do: a renamed field, a field of another type, named texts of
// the same name in each version.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "zefra/base/reflect/record.h"
#include "zefra/pkg/conversion/converter.h"

namespace ext {
namespace self = ::ext;
using zefra::reflect::Int;
using zefra::reflect::Int64;
using zefra::reflect::List;
using zefra::reflect::Map;
using zefra::reflect::Ptr;
using zefra::reflect::Uint64;

inline constexpr std::string_view kPackage = "ext";

ZEFRA_NAMED_STRING(Protocol)

#define EXT_META_FIELDS(FIELD, EMBED)                                    \
  FIELD(Kind, ZEFRA_TAG("kind,omitempty"), std::string)                  \
  FIELD(ID, ZEFRA_TAG("id,omitempty"), std::string)                      \
  FIELD(ResourceVersion, ZEFRA_TAG("resourceVersion,omitempty"), Uint64) \
  FIELD(APIVersion, ZEFRA_TAG("apiVersion,omitempty"), std::string)
ZEFRA_RECORD(Meta, EXT_META_FIELDS)

#define EXT_PORT_FIELDS(FIELD, EMBED)                   \
  FIELD(Name, ZEFRA_TAG("name,omitempty"), std::string) \
  FIELD(Number, ZEFRA_TAG("number"), Int)               \
  FIELD(Protocol, ZEFRA_TAG("protocol,omitempty"), self::Protocol)
ZEFRA_RECORD(Port, EXT_PORT_FIELDS)

// The same fields, names, types and tags as internal::Dir: converted as a whole value.
#define EXT_DIR_FIELDS(FIELD, EMBED) FIELD(Path, ZEFRA_TAG("path"), std::string)
ZEFRA_RECORD(Dir, EXT_DIR_FIELDS)

#define EXT_ITEM_FIELDS(FIELD, EMBED)                                         \
  EMBED(Meta, ZEFRA_TAG(",inline"), self::Meta)                               \
  FIELD(Main, "yaml:\"main\" json:\"main\"", self::Port)                      \
  FIELD(Ports, ZEFRA_TAG("ports,omitempty"), List<self::Port>)                \
  FIELD(Ref, ZEFRA_TAG("ref,omitempty"), Ptr<self::Port>)                     \
  FIELD(Labels, ZEFRA_TAG("labels,omitempty"), Map<std::string, std::string>) \
  FIELD(ByName, ZEFRA_TAG("byName,omitempty"), Map<std::string, self::Port>)  \
  FIELD(Dir, ZEFRA_TAG("dir"), self::Dir)                                     \
  FIELD(Count, ZEFRA_TAG("count"), Int)
ZEFRA_API_OBJECT(Item, EXT_ITEM_FIELDS)

// Four fields whose third one has another type in the other version.
#define EXT_TRIPLE_FIELDS(FIELD, EMBED) \
  FIELD(A, ZEFRA_TAG("a"), std::string) \
  FIELD(B, ZEFRA_TAG("b"), Int)         \
  FIELD(C, ZEFRA_TAG("c"), List<Int>)   \
  FIELD(D, ZEFRA_TAG("d"), std::string)
ZEFRA_RECORD(Triple, EXT_TRIPLE_FIELDS)

#define EXT_FLAT_FIELDS(FIELD, EMBED)   \
  FIELD(Count, ZEFRA_TAG("count"), Int) \
  FIELD(Only, ZEFRA_TAG("only"), Int)
ZEFRA_RECORD(Flat, EXT_FLAT_FIELDS)

#define EXT_NUMBERS_FIELDS(FIELD, EMBED) \
  FIELD(Small, ZEFRA_TAG("small"), Int)  \
  FIELD(Big, ZEFRA_TAG("big"), Int64)    \
  FIELD(Text, ZEFRA_TAG("text"), std::string)
ZEFRA_RECORD(Numbers, EXT_NUMBERS_FIELDS)

// A kind field without a version field.
#define EXT_NOTE_FIELDS(FIELD, EMBED)                   \
  FIELD(Kind, ZEFRA_TAG("kind,omitempty"), std::string) \
  FIELD(Text, ZEFRA_TAG("text,omitempty"), std::string)
ZEFRA_RECORD(Note, EXT_NOTE_FIELDS)

#define EXT_LIST_FIELDS(FIELD, EMBED)           \
  EMBED(Meta, ZEFRA_TAG(",inline"), self::Meta) \
  FIELD(Items, ZEFRA_TAG("items"), List<self::Item>)
ZEFRA_API_OBJECT(ItemList, EXT_LIST_FIELDS)
}  // namespace ext

namespace internal {
namespace self = ::internal;
using zefra::reflect::Int;
using zefra::reflect::Int64;
using zefra::reflect::List;
using zefra::reflect::Map;
using zefra::reflect::Ptr;

inline constexpr std::string_view kPackage = "internal";

ZEFRA_NAMED_STRING(Protocol)

#define INTERNAL_META_FIELDS(FIELD, EMBED)                                    \
  FIELD(Kind, ZEFRA_TAG("kind,omitempty"), std::string)                       \
  FIELD(Name, ZEFRA_TAG("name,omitempty"), std::string)                       \
  FIELD(ResourceVersion, ZEFRA_TAG("resourceVersion,omitempty"), std::string) \
  FIELD(APIVersion, ZEFRA_TAG("apiVersion,omitempty"), std::string)
ZEFRA_RECORD(Meta, INTERNAL_META_FIELDS)

#define INTERNAL_PORT_FIELDS(FIELD, EMBED)              \
  FIELD(Name, ZEFRA_TAG("name,omitempty"), std::string) \
  FIELD(Number, ZEFRA_TAG("number"), Int)               \
  FIELD(Protocol, ZEFRA_TAG("protocol,omitempty"), self::Protocol)
ZEFRA_RECORD(Port, INTERNAL_PORT_FIELDS)

#define INTERNAL_DIR_FIELDS(FIELD, EMBED) FIELD(Path, ZEFRA_TAG("path"), std::string)
ZEFRA_RECORD(Dir, INTERNAL_DIR_FIELDS)

// Declares its fields in another order than ext::Item.
#define INTERNAL_ITEM_FIELDS(FIELD, EMBED)                                    \
  EMBED(Meta, ZEFRA_TAG(",inline"), self::Meta)                               \
  FIELD(Count, ZEFRA_TAG("count"), Int)                                       \
  FIELD(Main, "json:\"main\"", self::Port)                                    \
  FIELD(Ports, ZEFRA_TAG("ports,omitempty"), List<self::Port>)                \
  FIELD(Ref, ZEFRA_TAG("ref,omitempty"), Ptr<self::Port>)                     \
  FIELD(Labels, ZEFRA_TAG("labels,omitempty"), Map<std::string, std::string>) \
  FIELD(ByName, ZEFRA_TAG("byName,omitempty"), Map<std::string, self::Port>)  \
  FIELD(Dir, ZEFRA_TAG("dir"), self::Dir)
ZEFRA_API_OBJECT(Item, INTERNAL_ITEM_FIELDS)

#define INTERNAL_TRIPLE_FIELDS(FIELD, EMBED)  \
  FIELD(A, ZEFRA_TAG("a"), std::string)       \
  FIELD(B, ZEFRA_TAG("b"), Int)               \
  FIELD(C, ZEFRA_TAG("c"), List<std::string>) \
  FIELD(D, ZEFRA_TAG("d"), std::string)
ZEFRA_RECORD(Triple, INTERNAL_TRIPLE_FIELDS)

#define INTERNAL_BASE_FIELDS(FIELD, EMBED) FIELD(Count, ZEFRA_TAG("count"), Int)
ZEFRA_RECORD(Base, INTERNAL_BASE_FIELDS)

// Count exists only as a field promoted from Base.
#define INTERNAL_FLAT_FIELDS(FIELD, EMBED)      \
  EMBED(Base, ZEFRA_TAG(",inline"), self::Base) \
  FIELD(Only, ZEFRA_TAG("only"), Int)
ZEFRA_RECORD(Flat, INTERNAL_FLAT_FIELDS)

#define INTERNAL_NUMBERS_FIELDS(FIELD, EMBED) \
  FIELD(Small, ZEFRA_TAG("small"), Int64)     \
  FIELD(Big, ZEFRA_TAG("big"), Int)           \
  FIELD(Text, ZEFRA_TAG("text"), self::Protocol)
ZEFRA_RECORD(Numbers, INTERNAL_NUMBERS_FIELDS)

#define INTERNAL_LIST_FIELDS(FIELD, EMBED)      \
  EMBED(Meta, ZEFRA_TAG(",inline"), self::Meta) \
  FIELD(Items, ZEFRA_TAG("items"), List<self::Item>)
ZEFRA_API_OBJECT(ItemList, INTERNAL_LIST_FIELDS)
}  // namespace internal

namespace zefra::conversion::testing {

// Collects trace lines.
class RecordingLogger : public DebugLogger {
 public:
  void Logf(const char* format, ...) override __attribute__((format(printf, 2, 3))) {
    char buf[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    lines.emplace_back(buf);
  }
  std::vector<std::string> lines;
};

// The two Meta functions, as a version package would register them.
inline ConversionFunc ext_meta_to_internal() {
  return Func([](const ext::Meta* in, internal::Meta* out, Scope&) -> VoidResult {
    out->Kind = in->Kind;
    out->Name = in->ID;
    out->APIVersion = in->APIVersion;
    if (in->ResourceVersion != 0) out->ResourceVersion = std::to_string(in->ResourceVersion);
    return {};
  });
}
inline ConversionFunc internal_meta_to_ext() {
  return Func([](const internal::Meta* in, ext::Meta* out, Scope&) -> VoidResult {
    out->Kind = in->Kind;
    out->ID = in->Name;
    out->APIVersion = in->APIVersion;
    if (!in->ResourceVersion.empty()) out->ResourceVersion = std::stoull(in->ResourceVersion);
    return {};
  });
}

}  // namespace zefra::conversion::testing
