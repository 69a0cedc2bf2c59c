// Small described records for the JSON tests and the fuzz target: every kind, the tag options,
// embedding with its clash rules, values that write and read themselves, and a recursive record.
#pragma once

#include <string>
#include <string_view>

#include "zefra/base/reflect/record.h"

namespace jsample {
namespace self = ::jsample;
using zefra::reflect::Bytes;
using zefra::reflect::Float64;
using zefra::reflect::Int;
using zefra::reflect::Int64;
using zefra::reflect::List;
using zefra::reflect::Map;
using zefra::reflect::Ptr;
using zefra::reflect::Uint64;

inline constexpr std::string_view kPackage = "sample";

ZEFRA_NAMED_STRING(Protocol)
ZEFRA_EMPTY_RECORD(Always)

#define JSAMPLE_SCALARS_FIELDS(FIELD, EMBED) \
  FIELD(B, ZEFRA_TAG("b"), bool)             \
  FIELD(I, ZEFRA_TAG("i"), Int)              \
  FIELD(I64, ZEFRA_TAG("i64"), Int64)        \
  FIELD(I32, ZEFRA_TAG("i32"), int)          \
  FIELD(U, ZEFRA_TAG("u"), Uint64)           \
  FIELD(F, ZEFRA_TAG("f"), Float64)          \
  FIELD(S, ZEFRA_TAG("s"), std::string)      \
  FIELD(Raw, ZEFRA_TAG("raw"), Bytes)        \
  FIELD(P, ZEFRA_TAG("p"), self::Protocol)
ZEFRA_RECORD(Scalars, JSAMPLE_SCALARS_FIELDS)

// Every kind with the omit-when-empty mark; a record never counts as empty.
#define JSAMPLE_OMIT_FIELDS(FIELD, EMBED)                   \
  FIELD(B, ZEFRA_TAG("b,omitempty"), bool)                  \
  FIELD(I, ZEFRA_TAG("i,omitempty"), Int)                   \
  FIELD(U, ZEFRA_TAG("u,omitempty"), Uint64)                \
  FIELD(F, ZEFRA_TAG("f,omitempty"), Float64)               \
  FIELD(S, ZEFRA_TAG("s,omitempty"), std::string)           \
  FIELD(Raw, ZEFRA_TAG("raw,omitempty"), Bytes)             \
  FIELD(P, ZEFRA_TAG("p,omitempty"), self::Protocol)        \
  FIELD(L, ZEFRA_TAG("l,omitempty"), List<std::string>)     \
  FIELD(M, ZEFRA_TAG("m,omitempty"), Map<std::string, Int>) \
  FIELD(Ref, ZEFRA_TAG("ref,omitempty"), Ptr<self::Always>) \
  FIELD(Rec, ZEFRA_TAG("rec,omitempty"), self::Always)
ZEFRA_RECORD(Omit, JSAMPLE_OMIT_FIELDS)

// Keys from tags, from declared names, "-" skipped, "-," naming the key "-".
#define JSAMPLE_KEYS_FIELDS(FIELD, EMBED)          \
  FIELD(Named, ZEFRA_TAG("named"), Int)            \
  FIELD(Untagged, "", Int)                         \
  FIELD(OptionsOnly, ZEFRA_TAG(",omitempty"), Int) \
  FIELD(Skipped, ZEFRA_TAG("-"), Int)              \
  FIELD(Dash, ZEFRA_TAG("-,"), Int)                \
  FIELD(BadKey, "json:\"a\\\\b\"", Int)            \
  FIELD(YamlOnly, "yaml:\"other\"", Int)
ZEFRA_RECORD(Keys, JSAMPLE_KEYS_FIELDS)

#define JSAMPLE_META_FIELDS(FIELD, EMBED)               \
  FIELD(Kind, ZEFRA_TAG("kind,omitempty"), std::string) \
  FIELD(ID, ZEFRA_TAG("id"), std::string)
ZEFRA_RECORD(Meta, JSAMPLE_META_FIELDS)

// Promotion: Meta's members appear in Meta's place; Own's own "id" wins over the promoted one.
#define JSAMPLE_OUTER_FIELDS(FIELD, EMBED)      \
  FIELD(First, ZEFRA_TAG("first"), Int)         \
  EMBED(Meta, ZEFRA_TAG(",inline"), self::Meta) \
  FIELD(Last, ZEFRA_TAG("last"), Int)
ZEFRA_RECORD(Outer, JSAMPLE_OUTER_FIELDS)

#define JSAMPLE_SHADOW_FIELDS(FIELD, EMBED) \
  EMBED(Meta, "", self::Meta)               \
  FIELD(Own, ZEFRA_TAG("id"), std::string)
ZEFRA_RECORD(Shadow, JSAMPLE_SHADOW_FIELDS)

// Embedded by reference: members left out while the reference is null.
#define JSAMPLE_BYREF_FIELDS(FIELD, EMBED) \
  EMBED(Meta, "", Ptr<self::Meta>)         \
  FIELD(N, ZEFRA_TAG("n"), Int)
ZEFRA_RECORD(ByRef, JSAMPLE_BYREF_FIELDS)

// Clashes at one depth: A and B both carry an untagged "Name" (they cancel), a tagged "tag"
// (they cancel), while "Mixed" is tagged in A only (A's wins).
#define JSAMPLE_A_FIELDS(FIELD, EMBED)          \
  FIELD(Name, "", std::string)                  \
  FIELD(Tag, ZEFRA_TAG("tag"), std::string)     \
  FIELD(Mixed, ZEFRA_TAG("Mixed"), std::string) \
  FIELD(OnlyA, "", std::string)
ZEFRA_RECORD(A, JSAMPLE_A_FIELDS)
#define JSAMPLE_B_FIELDS(FIELD, EMBED)      \
  FIELD(Name, "", std::string)              \
  FIELD(Tag, ZEFRA_TAG("tag"), std::string) \
  FIELD(Mixed, "", std::string)
ZEFRA_RECORD(B, JSAMPLE_B_FIELDS)
#define JSAMPLE_CLASH_FIELDS(FIELD, EMBED) \
  EMBED(A, "", self::A)                    \
  EMBED(B, "", self::B)
ZEFRA_RECORD(Clash, JSAMPLE_CLASH_FIELDS)
// An embedded record with a name in its tag is an ordinary member.
#define JSAMPLE_NAMED_EMBED_FIELDS(FIELD, EMBED) EMBED(Meta, ZEFRA_TAG("meta"), self::Meta)
ZEFRA_RECORD(NamedEmbed, JSAMPLE_NAMED_EMBED_FIELDS)

// A value that writes itself with whatever text (or error) it holds.
struct Raw {
  std::string text;
  std::string error;
  zefra::Result<std::string> MarshalJSON() const {
    if (!error.empty()) return zefra::make_error(error);
    return text;
  }
  friend bool operator==(const Raw&, const Raw&) = default;
  friend void PrintTo(const Raw& r, std::ostream* os) { *os << "Raw{" << r.text << "}"; }
};
inline const zefra::reflect::Type& zefra_describe(zefra::reflect::TypeTag<Raw>) {
  static const zefra::reflect::Type type = zefra::reflect::make_record<Raw>(kPackage, "Raw", {});
  return type;
}

// A value that reads itself: keeps the raw bytes it is given; "\"bad\"" is refused.
struct Sink {
  std::string seen;
  zefra::VoidResult UnmarshalJSON(std::string_view json) {
    if (json == "\"bad\"") return zefra::make_error("sink refuses bad");
    seen = std::string(json);
    return {};
  }
  friend bool operator==(const Sink&, const Sink&) = default;
  friend void PrintTo(const Sink& s, std::ostream* os) { *os << "Sink{" << s.seen << "}"; }
};
inline const zefra::reflect::Type& zefra_describe(zefra::reflect::TypeTag<Sink>) {
  static const zefra::reflect::Type type = zefra::reflect::make_record<Sink>(kPackage, "Sink", {});
  return type;
}

#define JSAMPLE_CONTAINERS_FIELDS(FIELD, EMBED)                  \
  FIELD(Strings, ZEFRA_TAG("strings"), List<std::string>)        \
  FIELD(Ports, ZEFRA_TAG("ports"), List<self::Scalars>)          \
  FIELD(Counts, ZEFRA_TAG("counts"), Map<std::string, Int>)      \
  FIELD(ByProto, ZEFRA_TAG("byProto"), Map<self::Protocol, Int>) \
  FIELD(ByNumber, ZEFRA_TAG("byNumber"), Map<Int, std::string>)  \
  FIELD(ByUnsigned, ZEFRA_TAG("byUnsigned"), Map<Uint64, bool>)  \
  FIELD(Ref, ZEFRA_TAG("ref"), Ptr<self::Scalars>)               \
  FIELD(Raws, ZEFRA_TAG("raws"), List<self::Raw>)                \
  FIELD(RawRef, ZEFRA_TAG("rawRef"), Ptr<self::Raw>)             \
  FIELD(Sinks, ZEFRA_TAG("sinks"), Map<std::string, self::Sink>) \
  FIELD(SinkRef, ZEFRA_TAG("sinkRef"), Ptr<self::Sink>)          \
  FIELD(Sink, ZEFRA_TAG("sink"), self::Sink)
ZEFRA_RECORD(Containers, JSAMPLE_CONTAINERS_FIELDS)

#define JSAMPLE_NODE_FIELDS(FIELD, EMBED)                   \
  FIELD(V, ZEFRA_TAG("v,omitempty"), Int)                   \
  FIELD(Next, ZEFRA_TAG("next,omitempty"), Ptr<self::Node>) \
  FIELD(Kids, ZEFRA_TAG("kids,omitempty"), List<self::Node>)
ZEFRA_RECORD(Node, JSAMPLE_NODE_FIELDS)

#define JSAMPLE_BADKEY_FIELDS(FIELD, EMBED) FIELD(M, ZEFRA_TAG("m"), Map<bool, Int>)
ZEFRA_RECORD(BadKeyMap, JSAMPLE_BADKEY_FIELDS)

// Everything at once, for the fuzz target.
#define JSAMPLE_RICH_FIELDS(FIELD, EMBED)                           \
  EMBED(Meta, ZEFRA_TAG(",inline"), Ptr<self::Meta>)                \
  FIELD(Scalars, ZEFRA_TAG("scalars"), self::Scalars)               \
  FIELD(Omit, ZEFRA_TAG("omit"), List<self::Omit>)                  \
  FIELD(Containers, ZEFRA_TAG("containers"), Ptr<self::Containers>) \
  FIELD(Clash, ZEFRA_TAG("clash"), self::Clash)                     \
  FIELD(Keys, ZEFRA_TAG("keys"), self::Keys)                        \
  FIELD(Node, ZEFRA_TAG("node"), self::Node)                        \
  FIELD(Nested, ZEFRA_TAG("nested"), Map<std::string, List<List<Int>>>)
ZEFRA_RECORD(Rich, JSAMPLE_RICH_FIELDS)

}  // namespace jsample
