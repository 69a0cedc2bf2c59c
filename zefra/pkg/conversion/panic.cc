// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/conversion/panic.h"

#include <unistd.h>
#include <cstdlib>
#include <string>

namespace zefra::conversion {

void Panic(std::string_view message) {
  std::string line = "panic: ";
  line.append(message);
  line.push_back('\n');
  // One write, and no destructors or exit handlers: the process state is not to be trusted.
  std::size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  std::_Exit(2);
}

}  // namespace zefra::conversion
