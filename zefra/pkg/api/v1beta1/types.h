// The records and kinds of the external API version "v1beta1". The records it shares with the
// internal version come from pkg/api/common_types.inc; the ones that differ are listed here.
#pragma once

#include <string>
#include <string_view>

#include "zefra/base/reflect/record.h"
#include "zefra/pkg/api/record_macros.h"
#include "zefra/pkg/util/time.h"
#include "zefra/pkg/util/time_description.h"
#include "zefra/pkg/util/util.h"

// The descriptions of these records are compiled once, in types.cc.
#ifdef ZEFRA_DEFINE_V1BETA1_DESCRIPTIONS
#define ZEFRA_REFLECT_DESCRIPTIONS DEFINE
#else
#define ZEFRA_REFLECT_DESCRIPTIONS DECLARE
#endif

namespace zefra::api::v1beta1 {

namespace self = ::zefra::api::v1beta1;
using reflect::Int;
using reflect::Int64;
using reflect::List;
using reflect::Map;
using reflect::Ptr;
using reflect::Uint64;

inline constexpr std::string_view kPackage = "v1beta1";

// Common metadata, embedded inline first in every kind but ContainerManifest. The name is ID
// ("id"), the resource version a number, and UID follows ID.
#define ZEFRA_V1BETA1_TYPE_META_FIELDS(FIELD, EMBED)                                      \
  FIELD(Kind, ZEFRA_TAG("kind,omitempty"), std::string)                                   \
  FIELD(ID, ZEFRA_TAG("id,omitempty"), std::string)                                       \
  FIELD(UID, ZEFRA_TAG("uid,omitempty"), std::string)                                     \
  FIELD(CreationTimestamp, ZEFRA_TAG("creationTimestamp,omitempty"), ::zefra::util::Time) \
  FIELD(SelfLink, ZEFRA_TAG("selfLink,omitempty"), std::string)                           \
  FIELD(ResourceVersion, ZEFRA_TAG("resourceVersion,omitempty"), Uint64)                  \
  FIELD(APIVersion, ZEFRA_TAG("apiVersion,omitempty"), std::string)                       \
  FIELD(Namespace, ZEFRA_TAG("namespace,omitempty"), std::string)                         \
  FIELD(Annotations, ZEFRA_TAG("annotations,omitempty"), Map<std::string, std::string>)
ZEFRA_RECORD(TypeMeta, ZEFRA_V1BETA1_TYPE_META_FIELDS)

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

#include "zefra/pkg/api/common_types.inc"

// Carries its minions in two fields; the conversions fill and reconcile them.
#define ZEFRA_V1BETA1_MINION_LIST_FIELDS(FIELD, EMBED)               \
  EMBED(TypeMeta, ZEFRA_TAG(",inline"), self::TypeMeta)              \
  FIELD(Minions, ZEFRA_TAG("minions,omitempty"), List<self::Minion>) \
  FIELD(Items, ZEFRA_TAG("items,omitempty"), List<self::Minion>)
ZEFRA_API_OBJECT(MinionList, ZEFRA_V1BETA1_MINION_LIST_FIELDS)

}  // namespace zefra::api::v1beta1

#undef ZEFRA_REFLECT_DESCRIPTIONS
