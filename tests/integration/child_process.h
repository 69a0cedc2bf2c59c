// SPDX-License-Identifier: Apache-2.0
// Runs a program as a child process, as a user would from a shell, and collects its standard
// output, standard error and exit status.
#pragma once

#include <string>
#include <vector>

namespace zefra::testing {

struct ChildExit {
  int status = -1;  // the exit status, or 128 + the signal that ended the process
  std::string out;
  std::string err;
};

// Runs argv[0] (a path) with the test's environment, in which each "NAME=value" of `environment`
// replaces any entry of that name; standard input is /dev/null. Waits for the child to end.
ChildExit run_child(const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment);

// The message of standard error text that is one fatal log line (the "YYYY/MM/DD HH:MM:SS "
// stamp, the message, one line feed), with its line feed; or, when it is not one such line, a
// text starting "not one fatal line: " that shows it.
std::string fatal_message(const std::string& err);

}  // namespace zefra::testing
