// The image record an engine reports for an inspected image, and the reading of its exposed
// ports. Every listed member is decoded and type-checked, although only the configuration's
// exposed ports are used.
#pragma once

#include <string>
#include <string_view>

#include "zefra/base/error/error.h"
#include "zefra/base/reflect/record.h"
#include "zefra/contrib/zefra/manifest.h"
#include "zefra/pkg/util/time_description.h"

namespace zefra::cmd::docker {

namespace self = ::zefra::cmd::docker;
using reflect::Int64;
using reflect::List;
using reflect::Map;
using reflect::Ptr;

inline constexpr std::string_view kPackage = "docker";

// Member values of "ExposedPorts" and "Volumes" are objects whose content is ignored.
ZEFRA_EMPTY_RECORD(Empty)

#define ZEFRA_DOCKER_CONFIG_FIELDS(FIELD, EMBED)         \
  FIELD(Hostname, "", std::string)                       \
  FIELD(Domainname, "", std::string)                     \
  FIELD(User, "", std::string)                           \
  FIELD(Memory, "", Int64)                               \
  FIELD(MemorySwap, "", Int64)                           \
  FIELD(CpuShares, "", Int64)                            \
  FIELD(AttachStdin, "", bool)                           \
  FIELD(AttachStdout, "", bool)                          \
  FIELD(AttachStderr, "", bool)                          \
  FIELD(PortSpecs, "", List<std::string>)                \
  FIELD(ExposedPorts, "", Map<std::string, self::Empty>) \
  FIELD(Tty, "", bool)                                   \
  FIELD(OpenStdin, "", bool)                             \
  FIELD(StdinOnce, "", bool)                             \
  FIELD(Env, "", List<std::string>)                      \
  FIELD(Cmd, "", List<std::string>)                      \
  FIELD(Dns, "", List<std::string>)                      \
  FIELD(Image, "", std::string)                          \
  FIELD(Volumes, "", Map<std::string, self::Empty>)      \
  FIELD(VolumesFrom, "", std::string)                    \
  FIELD(WorkingDir, "", std::string)                     \
  FIELD(Entrypoint, "", List<std::string>)               \
  FIELD(NetworkDisabled, "", bool)
ZEFRA_RECORD(Config, ZEFRA_DOCKER_CONFIG_FIELDS)

#define ZEFRA_DOCKER_IMAGE_FIELDS(FIELD, EMBED) \
  FIELD(Id, "", std::string)                    \
  FIELD(Parent, "", std::string)                \
  FIELD(Comment, "", std::string)               \
  FIELD(Created, "", time::Time)                \
  FIELD(Container, "", std::string)             \
  FIELD(ContainerConfig, "", self::Config)      \
  FIELD(DockerVersion, "", std::string)         \
  FIELD(Author, "", std::string)                \
  FIELD(Config, "", Ptr<self::Config>)          \
  FIELD(Architecture, "", std::string)          \
  FIELD(Size, "", Int64)
ZEFRA_RECORD(Image, ZEFRA_DOCKER_IMAGE_FIELDS)

// Decodes an image record; the error is the JSON reader's own text.
Result<Image> decode_image(std::string_view body);

// The exposed-port set of an image. An image without a configuration exposes no ports.
ExposedPorts exposed_ports(const Image& image);

}  // namespace zefra::cmd::docker
