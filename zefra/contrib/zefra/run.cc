// SPDX-License-Identifier: Apache-2.0
#include "zefra/contrib/zefra/run.h"

#include <utility>
#include <vector>

#include "zefra/base/strconv/strconv.h"
#include "zefra/contrib/zefra/engine/request_path.h"
#include "zefra/contrib/zefra/manifest.h"

namespace zefra::cmd {

Options register_options(flag::Set& set) {
  Options options;
  options.generateJSON = &set.add_bool("json", false, "generate json manifest");
  options.generateYAML = &set.add_bool("yaml", false, "generate yaml manifest");
  options.podName = &set.add_string("id", "", "set pod name");
  return options;
}

namespace {

Outcome fatal(std::string message) {
  Outcome outcome;
  outcome.status = 1;
  outcome.fatal = std::move(message);
  return outcome;
}

}  // namespace

Outcome run(flag::Set& set, const Options& options, std::string_view program,
            std::span<const std::string> args, const Environment& env) {
  flag::ParseResult parsed = set.parse(args);
  if (parsed.kind != flag::ParseResult::Kind::kOk) {
    Outcome outcome;
    outcome.status = 2;
    outcome.diagnostics = set.report(parsed, program);
    return outcome;
  }
  const std::vector<std::string>& references = parsed.args;

  if (references.empty()) return fatal(std::string(kUsage));
  std::string podName = *options.podName;
  if (podName.empty()) {
    if (references.size() > 1) return fatal(std::string(kUsage));
    podName = parseDockerImage(references.front());
  }
  if (*options.generateJSON == *options.generateYAML) return fatal(std::string(kUsage));

  std::optional<std::string> dockerHost = env.getenv("DOCKER_HOST");
  if (!dockerHost || dockerHost->empty()) return fatal("DOCKER_HOST is not set");

  auto engine = env.connect(*dockerHost, env.getenv);
  if (!engine) {
    return fatal("failed to connect to " + strconv::quote(*dockerHost) + ": " +
                 engine.error().message);
  }

  // Every reference is checked before the first request, so a refused one anywhere on the
  // command line means no request reaches the engine at all.
  for (const std::string& imageName : references) {
    if (auto checked = engine::check_reference(imageName); !checked) {
      return fatal("failed to inspect image " + strconv::quote(imageName) + ": " +
                   checked.error().message);
    }
  }

  std::vector<api::v1beta1::Container> podContainers;
  podContainers.reserve(references.size());
  for (const std::string& imageName : references) {
    auto ports = (*engine)->inspect(imageName);
    if (!ports) {
      return fatal("failed to inspect image " + strconv::quote(imageName) + ": " +
                   ports.error().message);
    }
    auto container = assemble_container(imageName, parseDockerImage(imageName), *ports);
    if (!container) return fatal(std::move(container).error().message);
    podContainers.push_back(std::move(*container));
  }

  api::v1beta1::ContainerManifest manifest = assemble_manifest(podName, std::move(podContainers));
  Format format = *options.generateJSON ? Format::kJson : Format::kYaml;
  auto text = env.render(manifest, format);
  if (!text) {
    return fatal(std::string(format == Format::kJson
                                 ? "failed to render JSON container manifest: "
                                 : "failed to render YAML container manifest: ") +
                 text.error().message);
  }
  Outcome outcome;
  outcome.standard_output = std::move(*text);
  return outcome;
}

}  // namespace zefra::cmd
