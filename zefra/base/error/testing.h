// For tests: a result's error text, and printing of results and errors, so that a failed
// expectation shows the message rather than bytes.
#pragma once

#include <ostream>
#include <string>

#include "zefra/base/error/error.h"

namespace zefra {

// The error's message, or "<ok>" for a result that holds a value.
template <class T>
std::string error_text(const Result<T>& result) {
  return result.ok() ? "<ok>" : result.error().message;
}

inline void PrintTo(const Error& error, std::ostream* os) {
  *os << "Error{\"" << error.message << "\"";
  if (error.code != 0) *os << ", code " << error.code;
  *os << "}";
}

// A result prints as its error, or as "<ok>" (the value is left to the test to show).
template <class T>
void PrintTo(const Result<T>& result, std::ostream* os) {
  if (result.ok()) {
    *os << "<ok>";
  } else {
    PrintTo(result.error(), os);
  }
}

}  // namespace zefra
