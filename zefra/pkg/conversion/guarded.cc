// SPDX-License-Identifier: Apache-2.0
// The scheme's converting, encoding and decoding as callers reach them: running out of memory
// anywhere on the way, however large the data made a list or a text, is the error "out of
// memory", never an exception leaving the library.
#include "zefra/base/error/internal/out_of_memory.h"
#include "zefra/base/yaml/reader.h"
#include "zefra/pkg/conversion/scheme.h"

namespace zefra::conversion {

using reflect::Any;

VoidResult Scheme::Convert(const Any& in, const Any& out) const {
  return out_of_memory_as_error([&] { return convert(in, out); });
}

Result<std::string> Scheme::EncodeToVersion(const Any& obj, std::string_view destVersion) const {
  return out_of_memory_as_error([&] { return encode_to_version(obj, destVersion); });
}

Result<Any> Scheme::ConvertToVersion(const Any& obj, std::string_view destVersion) const {
  return out_of_memory_as_error([&] { return convert_to_version(obj, destVersion); });
}

Result<Any> Scheme::Decode(std::string_view data) const {
  return out_of_memory_as_error([&] { return decode(data); });
}

VoidResult Scheme::DecodeInto(std::string_view data, const Any& obj) const {
  if (data.empty()) return make_error("empty input");
  return out_of_memory_as_error([&] { return decode_into(yaml::Document(data), obj); });
}

VoidResult Scheme::DecodeInto(const yaml::Document& data, const Any& obj) const {
  return out_of_memory_as_error([&] { return decode_into(data, obj); });
}

}  // namespace zefra::conversion
