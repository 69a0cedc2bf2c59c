// The records and kinds of the external API version "v1beta1". The records it shares with the
// internal version come from pkg/api/common_types.inc; the ones that differ are listed here.
#pragma once

#include <string>
#include <string_view>

#include "base/reflect/record.h"
#include "pkg/util/util.h"

namespace zefra::api::v1beta1 {

namespace self = ::zefra::api::v1beta1;
using reflect::Int;
using reflect::Int64;
using reflect::List;
using reflect::Map;
using reflect::Ptr;
using reflect::Uint64;

inline constexpr std::string_view kPackage = "v1beta1";

// Key carries the variable name a second time; the conversions fill and read it.
#define ZEFRA_V1BETA1_ENV_VAR_FIELDS(FIELD, EMBED)    \
  FIELD(Name, ZEFRA_TAG("name"), std::string)         \
  FIELD(Key, ZEFRA_TAG("key,omitempty"), std::string) \
  FIELD(Value, ZEFRA_TAG("value,omitempty"), std::string)
ZEFRA_RECORD(EnvVar, ZEFRA_V1BETA1_ENV_VAR_FIELDS)

// Path carries the mount path a second time; MountType is carried without interpretation.
#define ZEFRA_V1BETA1_VOLUME_MOUNT_FIELDS(FIELD, EMBED)           \
  FIELD(Name, ZEFRA_TAG("name"), std::string)                     \
  FIELD(ReadOnly, ZEFRA_TAG("readOnly,omitempty"), bool)          \
  FIELD(MountPath, ZEFRA_TAG("mountPath,omitempty"), std::string) \
  FIELD(Path, ZEFRA_TAG("path,omitempty"), std::string)           \
  FIELD(MountType, ZEFRA_TAG("mountType,omitempty"), std::string)
ZEFRA_RECORD(VolumeMount, ZEFRA_V1BETA1_VOLUME_MOUNT_FIELDS)

#include "pkg/api/common_types.inc"

}  // namespace zefra::api::v1beta1
