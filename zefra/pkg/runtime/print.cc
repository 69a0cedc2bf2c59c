// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/runtime/print.h"

#include "zefra/base/error/internal/out_of_memory.h"
#include "zefra/base/json/json.h"
#include "zefra/base/yaml/writer.h"
#include "zefra/pkg/conversion/meta.h"

namespace zefra::runtime {
namespace {

// `write` of the object EncodeToVersion writes. The text may take several times the object's
// memory: running out of it anywhere on the way is the error, as in encoding.
template <class Write>
Result<std::string> print(const Scheme& scheme, const Object& obj, std::string_view destVersion,
                          const Write& write) {
  return out_of_memory_as_error([&]() -> Result<std::string> {
    ZEFRA_ASSIGN_OR_RETURN(auto out, scheme.raw().ConvertToVersion(obj.any(), destVersion));
    ZEFRA_ASSIGN_OR_RETURN(auto record, conversion::EnforcePtr(out));
    return write(*record.type(), record.get());
  });
}

}  // namespace

Result<std::string> encode_yaml(const Scheme& scheme, const Object& obj,
                                std::string_view destVersion) {
  return print(scheme, obj, destVersion, [](const reflect::Type& type, const void* record) {
    return yaml::marshal(type, record);
  });
}

Result<std::string> encode_indented_json(const Scheme& scheme, const Object& obj,
                                         std::string_view destVersion, std::string_view indent) {
  return print(scheme, obj, destVersion, [&](const reflect::Type& type, const void* record) {
    return json::marshal_indent(type, record, "", indent);
  });
}

}  // namespace zefra::runtime
