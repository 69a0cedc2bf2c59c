// SPDX-License-Identifier: Apache-2.0
// Encoding an object into serialized data of a chosen version.
#include "zefra/base/json/json.h"
#include "zefra/pkg/conversion/internal/streamed_conversion.h"
#include "zefra/pkg/conversion/scheme.h"

namespace zefra::conversion {

using reflect::Any;
using reflect::Type;

Result<Scheme::Encoded> Scheme::encoded(const Any& in) const {
  ZEFRA_ASSIGN_OR_RETURN(auto copied, maybeCopy(in));
  Any obj = std::move(copied);
  if (obj.empty()) return make_error("expected pointer, but got nil");

  const Type& type = obj.type()->elem();
  if (!typeToVersion.contains(&type)) {
    return make_error("type " + type.display +
                      " is not registered and it will be impossible to Decode it, therefore "
                      "Encode will refuse to encode it.");
  }
  ZEFRA_ASSIGN_OR_RETURN(auto from, ObjectVersionAndKind(obj));
  return Encoded{std::move(obj), std::move(from)};
}

Result<std::string> Scheme::encode_to_version(const Any& in, std::string_view destVersion) const {
  ZEFRA_ASSIGN_OR_RETURN(const Encoded source, encoded(in));
  const Any& obj = source.obj;
  const auto& [objVersion, objKind] = source.from;

  if (objVersion == destVersion) {
    ZEFRA_TRY(SetVersionAndKind(destVersion, objKind, obj));
    ZEFRA_ASSIGN_OR_RETURN(auto pointee, EnforcePtr(obj));
    auto data = json::marshal(*pointee.type(), pointee.get());
    // The object leaves with empty version and kind whether or not it could be written.
    ZEFRA_TRY(SetVersionAndKind("", "", obj));
    return data;
  }
  // The converted object is the encoder's own; its lists of records are converted and written
  // one element at a time (detail::encode_converted), so that it never exists whole.
  ZEFRA_ASSIGN_OR_RETURN(auto converted, NewObject(destVersion, objKind));
  Meta meta = generateConvertMeta(objVersion, destVersion);
  const std::string_view kind = objKind;  // a structured binding is not captured
  return detail::encode_converted(converter, obj, converted, meta, [&] {
    return SetVersionAndKind(destVersion, kind, converted);
  });
}

Result<Any> Scheme::convert_to_version(const Any& in, std::string_view destVersion) const {
  ZEFRA_ASSIGN_OR_RETURN(const Encoded source, encoded(in));
  ZEFRA_ASSIGN_OR_RETURN(auto converted, NewObject(destVersion, source.from.kind));
  const Meta meta = generateConvertMeta(source.from.version, destVersion);
  ZEFRA_TRY(converter.Convert(source.obj, converted, 0, &meta));
  ZEFRA_TRY(SetVersionAndKind(destVersion, source.from.kind, converted));
  return converted;
}

}  // namespace zefra::conversion
