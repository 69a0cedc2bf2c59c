// SPDX-License-Identifier: Apache-2.0
#include "tests/integration/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <regex>
#include <string_view>

// Starts one child with its output on two pipes, reads both to their end and only then reaps it: a
// child blocked on a full pipe would never exit for waitpid. Arguments and environment are built
// before the fork, because allocating memory in the child is not async-signal-safe.
extern char** environ;

namespace zefra::testing {
namespace {

// Reads both pipes until each is closed, so a child filling one of them never blocks; `slow`
// makes a writer to standard output find its pipe full time and again.
void drain(int out_fd, int err_fd, ChildExit& exit, bool slow) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&exit.out, &exit.err};
  // A descriptor of -1 counts as closed from the start, so without an output pipe the loop ends
  // with standard error alone.
  int open = (out_fd >= 0) + (err_fd >= 0);
  char buffer[4096];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, since a closed pipe may report POLLHUP without POLLIN.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      if (slow && i == 0) ::usleep(500);
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll skips negative descriptors, so the entry can stay in the array.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

std::vector<std::string> child_environment(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry(*e);
    bool changed = false;
    for (const auto& change : changes) changed = changed || name_of(change) == name_of(entry);
    if (!changed) env.emplace_back(entry);
  }
  for (const auto& change : changes) {
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  return env;
}

// The result points into `strings`, which must stay alive and unchanged until execve; the null
// ends the array.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (auto& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

ChildExit run_child(const ChildLaunch& launch) {
  std::vector<std::string> args = launch.argv;
  std::vector<std::string> env = child_environment(launch.environment);
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);

  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return {};
  }
  if (launch.broken_stdout || launch.stdout_file != nullptr) {
    ::close(out[0]);  // before the fork, so no reader exists anywhere
    out[0] = -1;
  }
  if (launch.stdout_file != nullptr) {
    ::close(out[1]);
    out[1] = ::open(launch.stdout_file, O_WRONLY | O_CLOEXEC);
  }
  // The flag belongs to the open file description, so the child's dup2 copy shares it.
  if (launch.nonblocking_stdout) ::fcntl(out[1], F_SETFL, ::fcntl(out[1], F_GETFL) | O_NONBLOCK);
  pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec: the test process may have threads.
    if (launch.address_space != 0) {
      rlimit limit{launch.address_space, launch.address_space};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  // The parent's write ends are closed by now; while one stayed open, drain would never see end of
  // file.
  ChildExit exit;
  drain(out[0], err[0], exit, launch.nonblocking_stdout);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by SIGKILL (9) gives 137.
  exit.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exit;
}

std::string fatal_message(const std::string& err) {
  static const std::regex kStamp(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )");
  std::smatch stamp;
  // Empty text fails the stamp match first, so size() - 1 is not reached; the first line feed must
  // also be the last character.
  if (!std::regex_search(err, stamp, kStamp, std::regex_constants::match_continuous) ||
      err.find('\n') != err.size() - 1) {
    return "not one fatal line: " + err;
  }
  return err.substr(stamp.length());
}

}  // namespace zefra::testing
