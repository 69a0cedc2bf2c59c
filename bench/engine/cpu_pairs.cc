// SPDX-License-Identifier: Apache-2.0
// CPU time of two commands run in turn, A B A B ..., as the kernel accounts each finished child
// (user + system, microseconds): the medians of A and of B, and the median of the pairwise
// ratios A/B with their 10th and 90th percentiles as the noise. Pairing keeps a ratio meaningful
// when the machine's speed drifts. Standard output of the commands is thrown away. Leading
// NAME=VALUE words of a command are set in its environment (no "env" process in the figures).
//   engine_cpu_pairs RUNS [NAME=VALUE...] COMMAND_A... -- [NAME=VALUE...] COMMAND_B...
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

struct Command {
  std::vector<char*> argv;         // null-terminated
  std::vector<char*> environment;  // the process's, with the command's own words; null-terminated
};

Command command(char** words, int count) {
  Command c;
  std::vector<char*> own;
  int i = 0;
  for (; i < count && std::strchr(words[i], '=') != nullptr && words[i][0] != '='; ++i) {
    own.push_back(words[i]);
  }
  for (; i < count; ++i) c.argv.push_back(words[i]);
  for (char** e = environ; *e != nullptr; ++e) {
    const char* equals = std::strchr(*e, '=');
    const size_t name = equals != nullptr ? static_cast<size_t>(equals - *e + 1) : 0;
    bool replaced = false;
    for (char* o : own) replaced = replaced || (name > 0 && std::strncmp(o, *e, name) == 0);
    if (!replaced) c.environment.push_back(*e);
  }
  c.environment.insert(c.environment.end(), own.begin(), own.end());
  c.argv.push_back(nullptr);
  c.environment.push_back(nullptr);
  return c;
}

// Runs the command once; its CPU seconds, or a negative value when it did not exit with 0.
double cpu_seconds(Command& c) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, c.argv[0], &actions, nullptr, c.argv.data(), c.environment.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double at(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
  int split = 2;
  while (split < argc && std::strcmp(argv[split], "--") != 0) ++split;
  const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
  Command a = command(argv + 2, std::max(split - 2, 0));
  Command b = command(argv + split + 1, std::max(argc - split - 1, 0));
  if (runs < 1 || a.argv.size() < 2 || b.argv.size() < 2) {
    std::fprintf(stderr,
                 "usage: %s RUNS [NAME=VALUE...] COMMAND_A... -- [NAME=VALUE...] "
                 "COMMAND_B...\n",
                 argv[0]);
    return 2;
  }
  std::vector<double> times_a, times_b, ratios;
  for (int i = 0; i < runs + 3; ++i) {
    const double ta = cpu_seconds(a), tb = cpu_seconds(b);
    if (ta < 0 || tb < 0) {
      std::fprintf(stderr, "%s failed\n", ta < 0 ? a.argv[0] : b.argv[0]);
      return 1;
    }
    if (i < 3 || tb <= 0) continue;  // warm-up runs, and a B below the clock's grain
    times_a.push_back(ta);
    times_b.push_back(tb);
    ratios.push_back(ta / tb);
  }
  if (ratios.empty()) return 1;
  std::printf("%.3f %.3f %.2f %.2f %.2f\n", at(times_a, 0.5) * 1e3, at(times_b, 0.5) * 1e3,
              at(ratios, 0.5), at(ratios, 0.1), at(ratios, 0.9));
  return 0;
}
