// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/io/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace zefra::io {
namespace {

// A non-blocking pipe holds 64 KiB: one write of more returns short, the next ones fail with
// EAGAIN until the (slow) reader makes room. Every byte must arrive, in order.
TEST(WriteAll, NonBlockingPipeWithASlowReaderGetsEveryByte) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
  std::string bytes(1 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
  std::string received;
  std::thread reader([&] {
    char buffer[16384];
    for (;;) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
      if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
      if (n == 0) break;
    }
  });
  const VoidResult written = write_all(fds[1], bytes);
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  ASSERT_TRUE(written.ok()) << written.error().message;
  EXPECT_EQ(received.size(), bytes.size());
  EXPECT_TRUE(received == bytes);
}

// Library callers install handlers without SA_RESTART, so a write blocked on a full pipe comes
// back with EINTR, or short once some bytes went in. Either way the writing goes on.
std::atomic<int> interruptions{0};

TEST(WriteAll, WriteInterruptedBySignalGoesOn) {
  struct sigaction action {};
  action.sa_handler = [](int) { interruptions.fetch_add(1); };
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  // Filled up front, so that the writer blocks from its first call until the reader starts.
  const int capacity = ::fcntl(fds[1], F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  const std::string filler(static_cast<std::size_t>(capacity), '-');
  ASSERT_EQ(::fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
  ASSERT_EQ(::write(fds[1], filler.data(), filler.size()), capacity);
  ASSERT_EQ(::fcntl(fds[1], F_SETFL, 0), 0);

  std::string bytes(4 * static_cast<std::size_t>(capacity), '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
  VoidResult written;
  std::thread writer([&] {
    written = write_all(fds[1], bytes);
    ::close(fds[1]);
  });
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ::pthread_kill(writer.native_handle(), SIGUSR1);
  }
  std::string received;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
    if (n == 0 || (n < 0 && errno != EINTR)) break;
    // Interruptions while the pipe drains, which make some writes return short.
    if (received.size() % (4 * sizeof buffer) == 0) ::pthread_kill(writer.native_handle(), SIGUSR1);
  }
  writer.join();
  ::close(fds[0]);
  ::sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_GT(interruptions.load(), 0);
  ASSERT_TRUE(written.ok()) << written.error().message;
  EXPECT_EQ(received.size(), filler.size() + bytes.size());
  EXPECT_TRUE(received == filler + bytes);
}

TEST(WriteAll, FailuresCarryTheCauseAndItsNumber) {
  // A reader that went away must come back as EPIPE, not end the test program.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  int closed_pipe[2];
  ASSERT_EQ(::pipe2(closed_pipe, O_CLOEXEC), 0);
  ::close(closed_pipe[0]);
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  struct Case {
    const char* what;
    int fd;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"full device", full, ENOSPC, "no space left on device"},
      {"reader gone", closed_pipe[1], EPIPE, "broken pipe"},
      {"no descriptor", -1, EBADF, "bad file descriptor"},
  };
  for (const Case& c : cases) {
    const VoidResult written = write_all(c.fd, std::string(100000, 'x'));
    ASSERT_FALSE(written.ok()) << c.what;
    EXPECT_EQ(written.error().code, c.code) << c.what;
    EXPECT_EQ(written.error().message, c.message) << c.what;
  }
  ::close(full);
  ::close(closed_pipe[1]);
  std::signal(SIGPIPE, previous);
}

TEST(WriteAll, NothingToWriteSucceedsWithoutTouchingTheDescriptor) {
  EXPECT_TRUE(write_all(-1, "").ok());
}

}  // namespace
}  // namespace zefra::io
