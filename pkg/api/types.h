// The internal version of every API record: the form in which objects are held inside the
// system. It mirrors v1beta1 record for record (pkg/api/common_types.inc); the records that
// differ are listed here.
#pragma once

#include <string>
#include <string_view>

#include "base/reflect/record.h"
#include "pkg/util/util.h"

namespace zefra::api {

namespace self = ::zefra::api;
using reflect::Int;
using reflect::Int64;
using reflect::List;
using reflect::Map;
using reflect::Ptr;
using reflect::Uint64;

inline constexpr std::string_view kPackage = "api";

#define ZEFRA_INTERNAL_ENV_VAR_FIELDS(FIELD, EMBED) \
  FIELD(Name, ZEFRA_TAG("name"), std::string)       \
  FIELD(Value, ZEFRA_TAG("value,omitempty"), std::string)
ZEFRA_RECORD(EnvVar, ZEFRA_INTERNAL_ENV_VAR_FIELDS)

#define ZEFRA_INTERNAL_VOLUME_MOUNT_FIELDS(FIELD, EMBED) \
  FIELD(Name, ZEFRA_TAG("name"), std::string)            \
  FIELD(ReadOnly, ZEFRA_TAG("readOnly,omitempty"), bool) \
  FIELD(MountPath, ZEFRA_TAG("mountPath,omitempty"), std::string)
ZEFRA_RECORD(VolumeMount, ZEFRA_INTERNAL_VOLUME_MOUNT_FIELDS)

#include "pkg/api/common_types.inc"

}  // namespace zefra::api
