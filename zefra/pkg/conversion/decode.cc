// SPDX-License-Identifier: Apache-2.0
// Decoding serialized data into objects of the internal version or of a given object's version.
#include <memory>

#include "zefra/base/yaml/reader.h"
#include "zefra/pkg/conversion/internal/streamed_conversion.h"
#include "zefra/pkg/conversion/scheme.h"

namespace zefra::conversion {

using reflect::Any;

namespace {

// Fills the object `obj` points to from data with the YAML reader, which reads JSON as well.
VoidResult fill(const yaml::Document& data, const Any& obj) {
  ZEFRA_ASSIGN_OR_RETURN(auto pointee, EnforcePtr(obj));
  return yaml::unmarshal(data, *pointee.type(), pointee.get());
}

}  // namespace

// The data is tokenized once: the kind is looked up in the same events that fill the object.
// The events are released before the rest is converted; the lists that conversion walks are
// converted as they are read (detail::decode_converted).
Result<Any> Scheme::decode(std::string_view data) const {
  auto document = std::make_unique<const yaml::Document>(data);
  ZEFRA_ASSIGN_OR_RETURN(auto versionKind, MetaFactory->InterpretDocument(*document));
  const auto& [version, kind] = versionKind;
  if (version.empty() && !InternalVersion.empty()) {
    return make_error("version not set in '" + std::string(data) + "'");
  }

  ZEFRA_ASSIGN_OR_RETURN(auto obj, NewObject(version, kind));
  auto after_reading = [&]() -> VoidResult {
    document.reset();
    return SetVersionAndKind("", "", obj);
  };
  if (version == InternalVersion) {
    ZEFRA_TRY(fill(*document, obj));
    ZEFRA_TRY(after_reading());
    return obj;
  }
  auto internal = NewObject(InternalVersion, kind);
  if (!internal) {
    ZEFRA_TRY(fill(*document, obj));
    ZEFRA_TRY(after_reading());
    return internal.error();
  }
  Meta meta = generateConvertMeta(version, InternalVersion);
  ZEFRA_TRY(detail::decode_converted(converter, *document, obj, *internal, meta, after_reading));
  return std::move(*internal);
}

VoidResult Scheme::decode_into(const yaml::Document& document, const Any& obj) const {
  if (document.text().empty()) return make_error("empty input");
  ZEFRA_ASSIGN_OR_RETURN(auto dataVersionKind, MetaFactory->InterpretDocument(document));
  ZEFRA_ASSIGN_OR_RETURN(auto objVersionKind, ObjectVersionAndKind(obj));
  auto [dataVersion, dataKind] = std::move(dataVersionKind);
  const auto& [objVersion, objKind] = objVersionKind;

  if (dataKind.empty()) dataKind = objKind;
  if (dataKind != objKind) {
    return make_error("data of kind '" + dataKind + "', obj of type '" + objKind + "'");
  }
  if (dataVersion.empty()) dataVersion = objVersion;

  if (dataVersion == objVersion) {
    ZEFRA_TRY(fill(document, obj));
    return SetVersionAndKind("", "", obj);
  }
  auto external = NewObject(dataVersion, dataKind);
  if (!external) {
    return make_error("Unable to create new object of type ('" + dataVersion + "', '" + dataKind +
                      "')");
  }
  ZEFRA_TRY(fill(document, *external));
  Meta meta = generateConvertMeta(dataVersion, objVersion);
  // The external object is dropped afterwards: its values move into `obj`.
  ZEFRA_TRY(detail::convert_dropped(converter, *external, obj, meta));
  return SetVersionAndKind("", "", obj);
}

}  // namespace zefra::conversion
