// SPDX-License-Identifier: Apache-2.0
// The output formats, each declared once: its option, the option's usage text, the name its
// render failure carries, and its renderer. Registering the options, checking that exactly one
// was chosen, the usage line and rendering all read this one table.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "zefra/base/error/error.h"
#include "zefra/pkg/api/v1beta1/types.h"

namespace zefra::cmd {

struct OutputFormat {
  std::string_view option;  // the boolean option that chooses it: "json" for -json
  std::string_view usage;   // that option's usage text in the listing
  std::string_view title;   // as in "failed to render JSON container manifest: ..."
  Result<std::string> (*render)(const api::v1beta1::ContainerManifest& manifest);
};

// -json (indented JSON, empty prefix, two-space indent), then -yaml.
std::span<const OutputFormat> output_formats();

}  // namespace zefra::cmd
