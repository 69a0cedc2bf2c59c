// SPDX-License-Identifier: Apache-2.0
// Drives the engine client alone: one client from DOCKER_HOST, one inspection per argument, each
// raw image record on standard output. Measures the transport without the rest of the command.
//   DOCKER_HOST=... engine_fetch REFERENCE...
#include <cstdio>
#include <cstdlib>

#include "zefra/contrib/zefra/engine/client.h"

int main(int argc, char** argv) {
  const char* host = std::getenv("DOCKER_HOST");
  auto client = zefra::engine::Client::create(host != nullptr ? host : "");
  if (!client) {
    std::fprintf(stderr, "%s\n", client.error().message.c_str());
    return 1;
  }
  for (int i = 1; i < argc; ++i) {
    auto record = client->fetch_image_record(argv[i]);
    if (!record) {
      std::fprintf(stderr, "%s: %s\n", argv[i], record.error().message.c_str());
      return 1;
    }
    std::fwrite(record->data(), 1, record->size(), stdout);
  }
  return 0;
}
