// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/runtime/print.h"

#include "zefra/base/json/json.h"
#include "zefra/base/yaml/writer.h"
#include "zefra/pkg/conversion/meta.h"

namespace zefra::runtime {
namespace {

// A new object of `destVersion` converted from `obj` (which is only read), with the version and
// kind set as the encoder sets them.
Result<Object> versioned(const Scheme& scheme, const Object& obj, std::string_view destVersion) {
  auto versionKind = scheme.ObjectVersionAndKind(obj);
  if (!versionKind) {
    // No object, or one of an unregistered type: EncodeToVersion refuses it before reading it,
    // with the error this gives too.
    ZEFRA_TRY(scheme.EncodeToVersion(obj, destVersion));
    return std::move(versionKind).error();
  }
  ZEFRA_ASSIGN_OR_RETURN(auto out, scheme.New(destVersion, versionKind->kind));
  ZEFRA_TRY(scheme.Convert(obj, out));
  ZEFRA_TRY(scheme.raw().SetVersionAndKind(destVersion, versionKind->kind, out.any()));
  return out;
}

}  // namespace

Result<std::string> encode_yaml(const Scheme& scheme, const Object& obj,
                                std::string_view destVersion) {
  ZEFRA_ASSIGN_OR_RETURN(auto out, versioned(scheme, obj, destVersion));
  ZEFRA_ASSIGN_OR_RETURN(auto record, conversion::EnforcePtr(out.any()));
  return yaml::marshal(*record.type(), record.get());
}

Result<std::string> encode_indented_json(const Scheme& scheme, const Object& obj,
                                         std::string_view destVersion, std::string_view indent) {
  ZEFRA_ASSIGN_OR_RETURN(auto out, versioned(scheme, obj, destVersion));
  ZEFRA_ASSIGN_OR_RETURN(auto record, conversion::EnforcePtr(out.any()));
  return json::marshal_indent(*record.type(), record.get(), "", indent);
}

}  // namespace zefra::runtime
