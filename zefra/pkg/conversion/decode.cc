// SPDX-License-Identifier: Apache-2.0
// Decoding serialized data into objects of the internal version or of a given object's version.
#include <deque>
#include <memory>
#include <vector>

#include "zefra/base/yaml/reader.h"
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
// The events are released before conversion. The lists that conversion walks are converted as
// they are read (decodeListsConverted); should anything fail on that way, the steps are taken
// again in their first order, which gives their error.
Result<Any> Scheme::decode(std::string_view data) const {
  auto document = std::make_unique<const yaml::Document>(data);
  ZEFRA_ASSIGN_OR_RETURN(auto versionKind, MetaFactory->InterpretDocument(*document));
  const auto& [version, kind] = versionKind;
  if (version.empty() && !InternalVersion.empty()) {
    return make_error("version not set in '" + std::string(data) + "'");
  }

  ZEFRA_ASSIGN_OR_RETURN(auto obj, NewObject(version, kind));
  if (version != InternalVersion) {
    if (auto objOut = NewObject(InternalVersion, kind)) {
      Meta meta = generateConvertMeta(version, InternalVersion);
      std::vector<DeferredList> lists = converter.deferrable_lists(obj, *objOut, 0, &meta);
      if (!lists.empty()) {
        if (decodeListsConverted(document, obj, *objOut, lists, meta)) return std::move(*objOut);
        ZEFRA_ASSIGN_OR_RETURN(obj, NewObject(version, kind));
        if (!document) document = std::make_unique<const yaml::Document>(data);
      }
    }
  }

  ZEFRA_TRY(fill(*document, obj));
  document.reset();
  ZEFRA_TRY(SetVersionAndKind("", "", obj));
  if (version == InternalVersion) return obj;

  ZEFRA_ASSIGN_OR_RETURN(auto objOut, NewObject(InternalVersion, kind));
  Meta meta = generateConvertMeta(version, InternalVersion);
  // The decoded object is dropped afterwards: its values move into the result.
  ZEFRA_TRY(converter.convert_consuming(obj, objOut, 0, &meta));
  return objOut;
}

// Fills `obj` with each of the lists' elements converted into `objOut` as soon as it is read, then
// converts the rest, so that a long list never exists whole in both versions.
VoidResult Scheme::decodeListsConverted(std::unique_ptr<const yaml::Document>& document,
                                        const Any& obj, const Any& objOut,
                                        const std::vector<DeferredList>& lists,
                                        const Meta& meta) const {
  // Each list's converted elements, kept aside while the rest is converted.
  struct Held {
    explicit Held(const reflect::Type& type) : list(type) {}
    reflect::Local list;
    bool begun = false;
  };
  std::deque<Held> held;
  std::vector<yaml::ListSink> sinks;
  for (const DeferredList& list : lists) {
    Held& h = held.emplace_back(list.list_type());
    const reflect::Type& type = list.list_type();
    sinks.push_back({list.source(),
                     [&h, &type](std::size_t length) {
                       type.ops.make_list(h.list.get(), 0, type.first_list_room(length));
                       h.begun = true;
                     },
                     [&h, &type, &list](void* element) {
                       return list.convert_consuming(element, type.ops.append(h.list.get()));
                     }});
  }
  ZEFRA_ASSIGN_OR_RETURN(auto pointee, EnforcePtr(obj));
  ZEFRA_TRY(yaml::unmarshal(*document, *pointee.type(), pointee.get(), sinks));
  document.reset();
  ZEFRA_TRY(SetVersionAndKind("", "", obj));
  ZEFRA_TRY(converter.convert_consuming(obj, objOut, 0, &meta));
  // A list the text gave a sequence is present and empty in `obj` now; its elements are held.
  for (std::size_t i = 0; i < lists.size(); ++i) {
    const reflect::Type& source = lists[i].source_type();
    if (!held[i].begun || source.ops.is_null(lists[i].source()) ||
        source.ops.size(lists[i].source()) != 0) {
      continue;
    }
    lists[i].list_type().ops.move(lists[i].list(), held[i].list.get());
  }
  return {};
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
  ZEFRA_TRY(converter.convert_consuming(*external, obj, 0, &meta));
  return SetVersionAndKind("", "", obj);
}

}  // namespace zefra::conversion
