// SPDX-License-Identifier: Apache-2.0
// Test hooks of the YAML reader: the reader over one chosen event source, for checking that each
// source reads a text alike. Not installed.
#pragma once

#include <string_view>

#include "zefra/base/error/error.h"
#include "zefra/base/reflect/describe.h"
#include "zefra/base/reflect/dynamic.h"
#include "zefra/base/yaml/internal/reader_events.h"
#include "zefra/base/yaml/reader.h"

namespace zefra::yaml::detail {

// The reader with libyaml as its only event source, never the JSON fast path.
Result<reflect::Dynamic> parse_dynamic_with_libyaml(std::string_view text);
VoidResult unmarshal_with_libyaml(std::string_view text, const reflect::Type& type, void* value);

// The reader over events of `text` prepared in a given way.
Result<reflect::Dynamic> parse_dynamic_prepared(std::string_view text,
                                                const PreparedEvents& events);
VoidResult unmarshal_prepared(std::string_view text, const PreparedEvents& events,
                              const reflect::Type& type, void* value);

}  // namespace zefra::yaml::detail
