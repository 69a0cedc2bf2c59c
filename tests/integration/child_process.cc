// SPDX-License-Identifier: Apache-2.0
#include "tests/integration/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <regex>
#include <string_view>

extern char** environ;

namespace zefra::testing {
namespace {

// Reads both pipes until each is closed, so a child filling one of them never blocks.
void drain(int out_fd, int err_fd, ChildExit& exit) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&exit.out, &exit.err};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

ChildExit run_child(const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment) {
  std::vector<std::string> args = argv;
  std::vector<char*> arg_pointers;
  for (auto& a : args) arg_pointers.push_back(a.data());
  arg_pointers.push_back(nullptr);

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry(*e);
    bool replaced = false;
    for (const auto& set : environment) replaced = replaced || name_of(set) == name_of(entry);
    if (!replaced) env.emplace_back(entry);
  }
  env.insert(env.end(), environment.begin(), environment.end());
  std::vector<char*> env_pointers;
  for (auto& e : env) env_pointers.push_back(e.data());
  env_pointers.push_back(nullptr);

  ChildExit exit;
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return exit;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return exit;
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::execve(arg_pointers[0], arg_pointers.data(), env_pointers.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  drain(out[0], err[0], exit);
  int status = 0;
  ::waitpid(pid, &status, 0);
  exit.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exit;
}

std::string fatal_message(const std::string& err) {
  static const std::regex kStamp(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )");
  std::smatch stamp;
  if (!std::regex_search(err, stamp, kStamp, std::regex_constants::match_continuous) ||
      err.find('\n') != err.size() - 1) {
    return "not one fatal line: " + err;
  }
  return err.substr(stamp.length());
}

}  // namespace zefra::testing
