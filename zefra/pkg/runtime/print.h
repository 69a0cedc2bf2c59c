// SPDX-License-Identifier: Apache-2.0
// An object's versioned encoding in the forms people read: YAML, and JSON laid out with one
// member or element per line. Both hold what Scheme::EncodeToVersion writes, in its order, with
// "apiVersion" and "kind" first among the envelope's members; the indented JSON is exactly
// EncodeToVersion's text laid out. The YAML writes the members the records' yaml marks name,
// which are the JSON ones but for PodList's "items", left out of the YAML when it has no items.
// The object is only read.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "zefra/base/error/error.h"
#include "zefra/pkg/runtime/interfaces.h"
#include "zefra/pkg/runtime/scheme.h"

namespace zefra::runtime {

// The object in `destVersion` as one YAML document ending with a line feed. Errors are
// EncodeToVersion's and the YAML writer's.
Result<std::string> encode_yaml(const Scheme& scheme, const Object& obj,
                                std::string_view destVersion);

// The object in `destVersion` as JSON, each level indented by `indent`, without a final line
// feed. Errors are EncodeToVersion's.
Result<std::string> encode_indented_json(const Scheme& scheme, const Object& obj,
                                         std::string_view destVersion,
                                         std::string_view indent = "  ");

template <APIObject T>
  requires(!std::is_same_v<T, Object>)
Result<std::string> encode_yaml(const Scheme& scheme, const T& obj, std::string_view destVersion) {
  return encode_yaml(scheme, Object::ref(const_cast<T&>(obj)), destVersion);
}

template <APIObject T>
  requires(!std::is_same_v<T, Object>)
Result<std::string> encode_indented_json(const Scheme& scheme, const T& obj,
                                         std::string_view destVersion,
                                         std::string_view indent = "  ") {
  return encode_indented_json(scheme, Object::ref(const_cast<T&>(obj)), destVersion, indent);
}

}  // namespace zefra::runtime
