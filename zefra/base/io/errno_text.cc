// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/io/errno_text.h"

#include <cctype>
#include <cstring>

namespace zefra::io {

std::string errno_description(int error_number) {
  // strerrordesc_np is locale-independent and thread-safe, unlike strerror.
  const char* description = strerrordesc_np(error_number);
  if (description == nullptr) return "errno " + std::to_string(error_number);
  return description;
}

std::string errno_text(int error_number) {
  std::string text = errno_description(error_number);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace zefra::io
