// SPDX-License-Identifier: Apache-2.0
#include "zefra/contrib/zefra/engine_adapter.h"

#include <utility>

#include "zefra/base/error/internal/out_of_memory.h"
#include "zefra/contrib/zefra/engine/client.h"
#include "zefra/contrib/zefra/image.h"

namespace zefra::cmd {

namespace {

class DockerEngine final : public Engine {
 public:
  explicit DockerEngine(engine::Client client) : client_(std::move(client)) {}

  Result<ExposedPorts> inspect(std::string_view reference) override {
    // The record is as large as the engine makes it; running out of memory while reading or
    // decoding it fails this inspection like any other fault (the record is released on the way
    // out, so the failure can still be reported).
    return out_of_memory_as_error([&]() -> Result<ExposedPorts> {
      ZEFRA_ASSIGN_OR_RETURN(auto body, client_.fetch_image_record(reference));
      ZEFRA_ASSIGN_OR_RETURN(auto image, docker::decode_image(body));
      return docker::exposed_ports(image);
    });
  }

 private:
  engine::Client client_;
};

}  // namespace

Result<std::unique_ptr<Engine>> connect_engine(std::string_view endpoint,
                                               const http::EnvironmentLookup& environment) {
  ZEFRA_ASSIGN_OR_RETURN(auto client, engine::Client::create(endpoint, environment));
  return std::unique_ptr<Engine>(std::make_unique<DockerEngine>(std::move(client)));
}

}  // namespace zefra::cmd
