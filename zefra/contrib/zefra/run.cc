// SPDX-License-Identifier: Apache-2.0
#include "zefra/contrib/zefra/run.h"

#include <utility>
#include <vector>

#include "zefra/base/strconv/internal/strconv.h"
#include "zefra/contrib/zefra/engine/request_path.h"
#include "zefra/contrib/zefra/manifest.h"

namespace zefra::cmd {

// Turns a command line into an Outcome. The position of a format in output_formats() is the shared
// key: it orders the choices in the usage text, the booleans that register_options adds, and the
// lookup in run. Register the options first, then call run with the same flag set, since run reads
// their values through stored pointers after parsing. From there each step returns at once on
// failure, so the engine is contacted only for a complete and valid command line.
std::string usage_line() {
  std::string choices;
  for (const OutputFormat& format : output_formats()) {
    // The first option gets a plain dash and later ones "|-", so json and yaml give "-json|-yaml".
    choices += (choices.empty() ? "-" : "|-") + std::string(format.option);
  }
  return "usage: zefra [" + choices + "] -id=ID username/image1 ... username/imageN";
}

Options register_options(flag::Set& set) {
  Options options;
  for (const OutputFormat& format : output_formats()) {
    // Entry i must stay the flag of output_formats()[i], because run maps the index straight back
    // to the format.
    options.generate.push_back(
        &set.add_bool(std::string(format.option), false, std::string(format.usage)));
  }
  options.podName = &set.add_string("id", "", "set pod name");
  return options;
}

namespace {

// Status 1 marks a failed run or wrong usage; option errors found by the parser end with status 2
// instead.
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
  // Every kind but kOk ends here, with the report in diagnostics and the fatal text left empty.
  if (parsed.kind != flag::ParseResult::Kind::kOk) {
    Outcome outcome;
    outcome.status = 2;
    outcome.diagnostics = set.report(parsed, program);
    return outcome;
  }
  const std::vector<std::string>& references = parsed.args;

  if (references.empty()) return fatal(usage_line());
  std::string podName = *options.podName;
  if (podName.empty()) {
    // Without an id the pod takes its name from the image, which works for one reference only. An
    // explicit empty -id= counts as not given.
    if (references.size() > 1) return fatal(usage_line());
    podName = parseDockerImage(references.front());
  }
  // Exactly one output format.
  const OutputFormat* format = nullptr;
  for (std::size_t i = 0; i < options.generate.size(); ++i) {
    if (!*options.generate[i]) continue;
    // A second chosen format is refused here: with -json and -yaml both set, the second pass finds
    // format already filled.
    if (format != nullptr) return fatal(usage_line());
    format = &output_formats()[i];
  }
  if (format == nullptr) return fatal(usage_line());

  std::optional<std::string> dockerHost = env.getenv("DOCKER_HOST");
  // An empty value is treated like an unset variable.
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
      // The first failing image ends the run, and the containers gathered so far are dropped.
      return fatal("failed to inspect image " + strconv::quote(imageName) + ": " +
                   ports.error().message);
    }
    auto container = assemble_container(imageName, parseDockerImage(imageName), *ports);
    // The assembly message is passed on as it is, without the prefix the other steps add.
    if (!container) return fatal(std::move(container).error().message);
    podContainers.push_back(std::move(*container));
  }

  api::v1beta1::ContainerManifest manifest = assemble_manifest(podName, std::move(podContainers));
  auto text = env.render(manifest, *format);
  if (!text) {
    return fatal("failed to render " + std::string(format->title) +
                 " container manifest: " + text.error().message);
  }
  Outcome outcome;
  // The text is set only after every step has succeeded, and status keeps its default of 0.
  outcome.standard_output = std::move(*text);
  return outcome;
}

}  // namespace zefra::cmd
