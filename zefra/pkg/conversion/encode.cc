// SPDX-License-Identifier: Apache-2.0
// Encoding an object into serialized data of a chosen version.
#include "zefra/base/json/json.h"
#include "zefra/pkg/conversion/scheme.h"

namespace zefra::conversion {

using reflect::Any;
using reflect::Type;

Result<std::string> Scheme::encode_to_version(const Any& in, std::string_view destVersion) const {
  ZEFRA_ASSIGN_OR_RETURN(auto copied, maybeCopy(in));
  Any obj = std::move(copied);
  if (obj.empty()) return make_error("expected pointer, but got nil");

  const Type& type = obj.type()->elem();
  if (!typeToVersion.contains(&type)) {
    return make_error("type " + type.display +
                      " is not registered and it will be impossible to Decode it, therefore "
                      "Encode will refuse to encode it.");
  }
  ZEFRA_ASSIGN_OR_RETURN(auto objVersionKind, ObjectVersionAndKind(obj));
  const auto& [objVersion, objKind] = objVersionKind;

  // A converted object is the encoder's own. Its lists of records are converted and written one
  // element at a time, so that the converted copy never exists whole; should that fail in any
  // way, the object is converted whole and written again, which gives the error the steps in
  // their first order meet. While tracing, it is converted whole at once, so that the trace
  // shows each step once and in its order.
  const bool converted = objVersion != destVersion;
  if (converted) {
    Meta meta = generateConvertMeta(objVersion, destVersion);
    if (converter.Debug == nullptr) {
      if (auto streamed = encodeConverted(obj, destVersion, objKind, meta)) return streamed;
    }
    ZEFRA_ASSIGN_OR_RETURN(auto objOut, NewObject(destVersion, objKind));
    ZEFRA_TRY(converter.Convert(obj, objOut, 0, &meta));
    obj = std::move(objOut);
  }

  ZEFRA_TRY(SetVersionAndKind(destVersion, objKind, obj));
  ZEFRA_ASSIGN_OR_RETURN(auto pointee, EnforcePtr(obj));
  // The converted copy's listed records are released as they are written.
  auto data = converted ? json::marshal_consuming(*pointee.type(), pointee.get())
                        : json::marshal(*pointee.type(), pointee.get());
  // The object leaves with empty version and kind whether or not it could be written.
  ZEFRA_TRY(SetVersionAndKind("", "", obj));
  return data;
}

Result<std::string> Scheme::encodeConverted(const Any& obj, std::string_view destVersion,
                                            std::string_view kind, const Meta& meta) const {
  ZEFRA_ASSIGN_OR_RETURN(auto objOut, NewObject(destVersion, kind));
  std::vector<DeferredList> lists;
  ZEFRA_TRY(converter.convert_deferring_lists(obj, objOut, 0, &meta, lists));
  ZEFRA_TRY(SetVersionAndKind(destVersion, kind, objOut));
  std::vector<json::ListFeed> feeds;
  feeds.reserve(lists.size());
  for (const DeferredList& list : lists) {
    feeds.push_back({list.list(), &list.element_type(), list.size(),
                     [&list](std::size_t i, void* element) { return list.convert(i, element); }});
  }
  ZEFRA_ASSIGN_OR_RETURN(auto pointee, EnforcePtr(objOut));
  return json::marshal_fed(*pointee.type(), pointee.get(), feeds);
}

}  // namespace zefra::conversion
