// SPDX-License-Identifier: Apache-2.0
// Runs a program as a child process, as a user would from a shell, and collects its standard
// output, standard error and exit status; optionally under the faults only a whole process shows
// (an address-space limit, a standard output nobody reads or that does not block).
#pragma once

#include <sys/resource.h>

#include <string>
#include <vector>

namespace zefra::testing {

struct ChildExit {
  int status = -1;  // the exit status, or 128 + the signal that ended the process
  std::string out;
  std::string err;
};

struct ChildLaunch {
  std::vector<std::string> argv;  // argv[0] is the program's path
  // Changes to the test's environment: "NAME=value" replaces any entry of that name, a bare
  // "NAME" removes it.
  std::vector<std::string> environment;
  rlim_t address_space = 0;           // RLIMIT_AS for the child; 0 leaves it alone
  bool broken_stdout = false;         // standard output is a pipe that nobody reads
  bool nonblocking_stdout = false;    // O_NONBLOCK on standard output's pipe, read slowly
  const char* stdout_file = nullptr;  // standard output is this file instead of a pipe
};

// Runs the launch with standard input /dev/null and waits for the child to end.
ChildExit run_child(const ChildLaunch& launch);

// The message of standard error text that is one fatal log line (the "YYYY/MM/DD HH:MM:SS "
// stamp, the message, one line feed), with its line feed; or, when it is not one such line, a
// text starting "not one fatal line: " that shows it.
std::string fatal_message(const std::string& err);

}  // namespace zefra::testing
