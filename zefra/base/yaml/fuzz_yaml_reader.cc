// Arbitrary bytes into a record that holds every kind of member the reader handles: scalars of
// each width, texts, byte strings, lists, maps, references, inline records and self-reading
// values. Any input must either read or fail with an error; never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "zefra/base/reflect/record.h"
#include "zefra/base/yaml/reader.h"

namespace fuzzsample {
namespace self = ::fuzzsample;
using zefra::reflect::Bytes;
using zefra::reflect::Dynamic;
using zefra::reflect::Float64;
using zefra::reflect::Int;
using zefra::reflect::Int64;
using zefra::reflect::List;
using zefra::reflect::Map;
using zefra::reflect::Ptr;
using zefra::reflect::Uint64;

inline constexpr std::string_view kPackage = "fuzzsample";

ZEFRA_NAMED_STRING(Name)
enum Small : signed char {};
ZEFRA_DESCRIBE_NAMED_SCALAR(Small, signed char)

#define FUZZ_EITHER_FIELDS(FIELD, EMBED) \
  FIELD(Kind, "", Int)                   \
  FIELD(IntVal, "", Int)                 \
  FIELD(StrVal, "", std::string)
ZEFRA_DECLARE_DESCRIPTION(Either)
struct Either {
  ZEFRA_FIELDS(FUZZ_EITHER_FIELDS)
  bool SetYAML(std::string_view, const Dynamic& value) {
    if (value.kind == Dynamic::Kind::Int) {
      Kind = 0;
      IntVal = value.integer;
      return true;
    }
    if (value.kind != Dynamic::Kind::String) return false;
    Kind = 1;
    StrVal = value.text;
    return true;
  }
  ZEFRA_RECORD_OPERATORS(Either)
};
ZEFRA_DESCRIBE(Either, FUZZ_EITHER_FIELDS)

#define FUZZ_META_FIELDS(FIELD, EMBED)                  \
  FIELD(Kind, ZEFRA_TAG("kind,omitempty"), std::string) \
  FIELD(Version, ZEFRA_TAG("apiVersion"), std::string)
ZEFRA_RECORD(Meta, FUZZ_META_FIELDS)

#define FUZZ_ITEM_FIELDS(FIELD, EMBED)         \
  FIELD(Name, ZEFRA_TAG("name"), self::Name)   \
  FIELD(Port, ZEFRA_TAG("port"), self::Either) \
  FIELD(Next, ZEFRA_TAG("next"), Ptr<self::Item>)
ZEFRA_DECLARE_DESCRIPTION(Item)
struct Item {
  ZEFRA_FIELDS(FUZZ_ITEM_FIELDS)
  ZEFRA_RECORD_OPERATORS(Item)
};
ZEFRA_DESCRIBE(Item, FUZZ_ITEM_FIELDS)

#define FUZZ_ROOT_FIELDS(FIELD, EMBED)                               \
  EMBED(Meta, ZEFRA_TAG(",inline"), self::Meta)                      \
  FIELD(B, ZEFRA_TAG("b"), bool)                                     \
  FIELD(I, ZEFRA_TAG("i"), Int)                                      \
  FIELD(I64, ZEFRA_TAG("i64"), Int64)                                \
  FIELD(I8, ZEFRA_TAG("i8"), self::Small)                            \
  FIELD(U, ZEFRA_TAG("u"), Uint64)                                   \
  FIELD(F, ZEFRA_TAG("f"), Float64)                                  \
  FIELD(S, ZEFRA_TAG("s"), std::string)                              \
  FIELD(Raw, ZEFRA_TAG("raw"), Bytes)                                \
  FIELD(Items, ZEFRA_TAG("items"), List<self::Item>)                 \
  FIELD(Eithers, ZEFRA_TAG("eithers"), List<self::Either>)           \
  FIELD(Labels, ZEFRA_TAG("labels"), Map<self::Name, std::string>)   \
  FIELD(Counts, ZEFRA_TAG("counts"), Map<std::string, self::Either>) \
  FIELD(Grid, ZEFRA_TAG("grid"), List<List<Int>>)                    \
  FIELD(Main, ZEFRA_TAG("main"), Ptr<self::Item>)
ZEFRA_RECORD(Root, FUZZ_ROOT_FIELDS)

}  // namespace fuzzsample

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzzsample::Root root;
  (void)zefra::yaml::unmarshal(text, root);
  (void)zefra::yaml::parse_dynamic(text);
  return 0;
}
