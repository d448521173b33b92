// The one write loop on real descriptors: everything written, and otherwise the platform's
// error code with the bytes that did go: a device that takes nothing, a pipe that stays full,
// a pipe nobody reads, a descriptor that is not open.
#include "WriteAll.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "TempDirectory.h"

namespace {

struct Pipe {
  int Read = -1, Write = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    Read = fds[0];
    Write = fds[1];
  }
  ~Pipe() {
    if (Read >= 0) ::close(Read);
    if (Write >= 0) ::close(Write);
  }
};

TEST(WriteAllTest, EverythingIsWrittenOrTheErrorCodeIsGiven) {
  const std::string bytes(100000, 'x');
  size_t written = 1;

  // More than a pipe holds at once, read as it goes.
  {
    Pipe pipe;
    size_t received = 0;
    std::thread reader([&] {
      char buffer[4096];
      ssize_t n;
      while ((n = ::read(pipe.Read, buffer, sizeof buffer)) > 0) received += static_cast<size_t>(n);
    });
    EXPECT_EQ(WriteAllOrError(pipe.Write, bytes.data(), bytes.size(), -1, written), 0);
    EXPECT_EQ(written, bytes.size());
    ::close(pipe.Write);
    pipe.Write = -1;
    reader.join();
    EXPECT_EQ(received, bytes.size());
  }

  // A non-blocking pipe that nobody empties: what fits goes, then the wait runs out.
  {
    Pipe pipe;
    ASSERT_EQ(::fcntl(pipe.Write, F_SETFL, O_NONBLOCK), 0);
    const int capacity = ::fcntl(pipe.Write, F_GETPIPE_SZ);
    EXPECT_EQ(WriteAllOrError(pipe.Write, bytes.data(), bytes.size(), 10, written), EAGAIN);
    EXPECT_EQ(written, static_cast<size_t>(capacity));
    EXPECT_FALSE(WriteAll(pipe.Write, bytes.data(), 1, 0));
  }

  // Nobody reads: the write fails with EPIPE (SIGPIPE ignored here, as the programs do not).
  {
    Pipe pipe;
    ::close(pipe.Read);
    pipe.Read = -1;
    struct sigaction ignore {
    }, saved{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &saved);
    EXPECT_EQ(WriteAllOrError(pipe.Write, "abc", 3, -1, written), EPIPE);
    ::sigaction(SIGPIPE, &saved, nullptr);
    EXPECT_EQ(written, 0u);
  }

  EXPECT_EQ(WriteAllOrError(-1, "abc", 3, -1, written), EBADF);
  EXPECT_FALSE(WriteAll(-1, "abc", 3));
  EXPECT_EQ(WriteAllOrError(-1, "", 0, -1, written), 0);
  EXPECT_EQ(written, 0u);
}

// The full device is made here with the numbers of the machine's; the machine's own is never
// written.
TEST(WriteAllTest, AFullDeviceGivesENOSPC) {
  TempDirectory dir;
  const std::string path = (dir.Path() / "full").string();
  if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "no device nodes can be made here";
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  size_t written = 1;
  EXPECT_EQ(WriteAllOrError(fd, "abc", 3, -1, written), ENOSPC);
  EXPECT_EQ(written, 0u);
  ::close(fd);
}

}  // namespace
