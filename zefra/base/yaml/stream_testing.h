// SPDX-License-Identifier: Apache-2.0
// For tests of records written with <<. Not installed.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

// Outside zefra's namespaces, so that `os << value` finds the record's inserter as a user's code
// finds it: by argument-dependent lookup.
namespace stream_testing {

// What `os << value` writes; the stream must not fail.
template <class T>
std::string printed(const T& value) {
  std::ostringstream os;
  os << value;
  EXPECT_FALSE(os.fail());
  return os.str();
}

}  // namespace stream_testing
