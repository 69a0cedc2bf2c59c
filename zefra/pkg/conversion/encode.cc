// Encoding an object into serialized data of a chosen version.
#include "zefra/base/json/json.h"
#include "zefra/pkg/conversion/scheme.h"

namespace zefra::conversion {

using reflect::Any;
using reflect::Type;

Result<std::string> Scheme::EncodeToVersion(const Any& in, std::string_view destVersion) const {
  auto copied = maybeCopy(in);
  if (!copied) return std::move(copied).error();
  Any obj = std::move(*copied);
  if (obj.empty()) return make_error("expected pointer, but got nil");

  const Type& type = obj.type()->elem();
  if (!typeToVersion.contains(&type)) {
    return make_error("type " + type.display +
                      " is not registered and it will be impossible to Decode it, therefore "
                      "Encode will refuse to encode it.");
  }
  auto objVersionKind = ObjectVersionAndKind(obj);
  if (!objVersionKind) return std::move(objVersionKind).error();
  const auto& [objVersion, objKind] = *objVersionKind;

  if (objVersion != destVersion) {
    auto objOut = NewObject(destVersion, objKind);
    if (!objOut) return std::move(objOut).error();
    Meta meta = generateConvertMeta(objVersion, destVersion);
    ZEFRA_TRY(converter.Convert(obj, *objOut, 0, &meta));
    obj = std::move(*objOut);
  }

  ZEFRA_TRY(SetVersionAndKind(destVersion, objKind, obj));
  auto pointee = EnforcePtr(obj);
  if (!pointee) return std::move(pointee).error();
  auto data = json::marshal(*pointee->type(), pointee->get());
  // The object leaves with empty version and kind whether or not it could be written.
  ZEFRA_TRY(SetVersionAndKind("", "", obj));
  return data;
}

}  // namespace zefra::conversion
