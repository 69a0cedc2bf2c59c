// The internal version of every API record: the form in which objects are held inside the
// system. It mirrors v1beta1 record for record (pkg/api/common_types.inc); the records that
// differ are listed here.
#pragma once

#include <string>
#include <string_view>

#include "zefra/base/reflect/record.h"
#include "zefra/pkg/api/record_macros.h"
#include "zefra/pkg/util/time.h"
#include "zefra/pkg/util/time_description.h"
#include "zefra/pkg/util/util.h"

// The descriptions of these records are compiled once, in types.cc.
#ifdef ZEFRA_DEFINE_API_DESCRIPTIONS
#define ZEFRA_REFLECT_DESCRIPTIONS DEFINE
#else
#define ZEFRA_REFLECT_DESCRIPTIONS DECLARE
#endif

namespace zefra::api {

namespace self = ::zefra::api;
using reflect::Int;
using reflect::Int64;
using reflect::List;
using reflect::Map;
using reflect::Ptr;
using reflect::Uint64;

inline constexpr std::string_view kPackage = "api";

// Common metadata, embedded inline first in every kind but ContainerManifest.
#define ZEFRA_INTERNAL_TYPE_META_FIELDS(FIELD, EMBED)                                     \
  FIELD(Kind, ZEFRA_TAG("kind,omitempty"), std::string)                                   \
  FIELD(Name, ZEFRA_TAG("name,omitempty"), std::string)                                   \
  FIELD(CreationTimestamp, ZEFRA_TAG("creationTimestamp,omitempty"), ::zefra::util::Time) \
  FIELD(SelfLink, ZEFRA_TAG("selfLink,omitempty"), std::string)                           \
  FIELD(ResourceVersion, ZEFRA_TAG("resourceVersion,omitempty"), std::string)             \
  FIELD(APIVersion, ZEFRA_TAG("apiVersion,omitempty"), std::string)                       \
  FIELD(Namespace, ZEFRA_TAG("namespace,omitempty"), std::string)                         \
  FIELD(UID, ZEFRA_TAG("uid,omitempty"), std::string)                                     \
  FIELD(Annotations, ZEFRA_TAG("annotations,omitempty"), Map<std::string, std::string>)
ZEFRA_RECORD(TypeMeta, ZEFRA_INTERNAL_TYPE_META_FIELDS)

#define ZEFRA_INTERNAL_ENV_VAR_FIELDS(FIELD, EMBED) \
  FIELD(Name, ZEFRA_TAG("name"), std::string)       \
  FIELD(Value, ZEFRA_TAG("value,omitempty"), std::string)
ZEFRA_RECORD(EnvVar, ZEFRA_INTERNAL_ENV_VAR_FIELDS)

#define ZEFRA_INTERNAL_VOLUME_MOUNT_FIELDS(FIELD, EMBED) \
  FIELD(Name, ZEFRA_TAG("name"), std::string)            \
  FIELD(ReadOnly, ZEFRA_TAG("readOnly,omitempty"), bool) \
  FIELD(MountPath, ZEFRA_TAG("mountPath,omitempty"), std::string)
ZEFRA_RECORD(VolumeMount, ZEFRA_INTERNAL_VOLUME_MOUNT_FIELDS)

#include "zefra/pkg/api/common_types.inc"

#define ZEFRA_INTERNAL_MINION_LIST_FIELDS(FIELD, EMBED) \
  EMBED(TypeMeta, ZEFRA_TAG(",inline"), self::TypeMeta) \
  FIELD(Items, ZEFRA_TAG("items,omitempty"), List<self::Minion>)
ZEFRA_API_OBJECT(MinionList, ZEFRA_INTERNAL_MINION_LIST_FIELDS)

}  // namespace zefra::api

#undef ZEFRA_REFLECT_DESCRIPTIONS
