// SPDX-License-Identifier: Apache-2.0
// A made-up environment for the proxy variables, so that a test never depends on (or changes)
// the variables of the process it runs in.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "zefra/base/http/proxy.h"

namespace zefra::testing {

inline http::EnvironmentLookup environment(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
    auto it = variables.find(std::string(name));
    if (it == variables.end()) return std::nullopt;
    return it->second;
  };
}

}  // namespace zefra::testing
