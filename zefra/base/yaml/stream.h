// SPDX-License-Identifier: Apache-2.0
// Records on a std::ostream: `std::cout << container` writes the record's YAML form, the text
// yaml::marshal gives, without its last line feed (so `<< '\n'` ends the line as for any value).
// Every record the record macros declare prints so, the API's and a program's own. A record the
// writer refuses leaves nothing on the stream and sets its failbit; an exception while writing
// (memory running out) leaves nothing and sets its badbit, and reaches the caller only when the
// stream asks for exceptions on badbit, as with the standard inserters.
#pragma once

#include <exception>
#include <ostream>
#include <string_view>

#include "zefra/base/reflect/record.h"
#include "zefra/base/yaml/writer.h"

namespace zefra::reflect {

template <class T>
struct RecordStream {
  static std::ostream& write(std::ostream& os, const T& value) {
    try {
      auto text = yaml::marshal(value);
      if (!text) {
        os.setstate(std::ios_base::failbit);
        return os;
      }
      std::string_view written = *text;
      if (written.ends_with('\n')) written.remove_suffix(1);
      return os << written;
    } catch (const std::exception&) {
      if ((os.exceptions() & std::ios_base::badbit) == 0) {
        os.setstate(std::ios_base::badbit);
        return os;
      }
      try {
        os.setstate(std::ios_base::badbit);
      } catch (const std::ios_base::failure&) {
      }
      throw;
    }
  }
};

}  // namespace zefra::reflect
