// Work in a process of its own: its bytes come back, and whatever breaks a limit or the
// process is told, while the caller goes on.
#include "Isolated.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <thread>

#include "ExitProc.h"
#include "TempDirectory.h"

namespace {

// The limits every reader of a hostile file runs under, as the README states them.
TEST(IsolatedTest, TheLimitsAreTwoGibibytesThirtySecondsOfWorkAndSixtyInAll) {
  const IsolationLimits limits;
  EXPECT_EQ(limits.MemoryBytes, size_t{2} << 30);
  EXPECT_EQ(limits.CpuSeconds, 30);
  EXPECT_EQ(limits.WallSeconds, 60);
}

TEST(IsolatedTest, TheWorksBytesComeBackWholeAndItsChangesStayInItsProcess) {
  int changed = 0;
  std::vector<uint8_t> big(300000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> result;
  std::string error;
  ASSERT_TRUE(RunIsolated(
      [&] {
        changed = 1;
        return big;
      },
      {}, result, error))
      << error;
  EXPECT_EQ(result, big);  // more than a pipe holds at once
  EXPECT_EQ(changed, 0);
  ASSERT_TRUE(RunIsolated([] { return std::vector<uint8_t>{}; }, {}, result, error)) << error;
  EXPECT_TRUE(result.empty());
}

TEST(IsolatedTest, WorkThatBreaksALimitOrItsProcessIsToldAndTheCallerGoesOn) {
  // Each case breaks one limit; the others are far, so that a busy machine, on which work
  // gets less than a second of the processor each second, cannot make another limit first.
  const auto limits = [](size_t memoryMiB, int cpu, int wall) {
    IsolationLimits l;
    l.MemoryBytes = memoryMiB << 20;
    l.CpuSeconds = cpu;
    l.WallSeconds = wall;
    return l;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> (*work)();
    IsolationLimits limits;
    const char* message;
  } cases[] = {
      {"memory",
       [] {
         std::vector<uint8_t> huge(size_t{1} << 30, 1);
         return std::vector<uint8_t>(huge.begin(), huge.begin() + 4);
       },
       limits(256, 30, 60), "it needed more than 256 MiB of memory"},
      {"work",
       [] {
         volatile uint64_t n = 0;
         for (;;) n = n + 1;
         return std::vector<uint8_t>{};
       },
       limits(2048, 1, 60), "it worked longer than 1 s"},
      {"waiting",
       [] {
         std::this_thread::sleep_for(std::chrono::seconds(30));
         return std::vector<uint8_t>{};
       },
       limits(2048, 30, 2), "it took longer than 2 s in all"},
      {"crash",
       [] {
         std::raise(SIGSEGV);
         return std::vector<uint8_t>{};
       },
       limits(2048, 30, 60), "it stopped on signal 11"},
      {"exit", []() -> std::vector<uint8_t> { std::_Exit(0); }, limits(2048, 30, 60),
       "it ended without its result"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer ends a process that runs out of memory with its own report.
    if (std::string_view(c.name) == "memory") continue;
#endif
    std::vector<uint8_t> result{9};
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(RunIsolated(c.work, c.limits, result, error));
    EXPECT_EQ(error, c.message);
    EXPECT_TRUE(result.empty());
    // Well before the sleeping work's own 30 seconds: the limit ended it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(25));
  }
}

// Whether the process is gone: no longer there, or a zombie that nobody has reaped yet.
bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

TEST(IsolatedTest, TheWorkHoldsNoneOfTheCallersDescriptorsButItsPipe) {
  TempDirectory folder;
  // Left open across a fork, as a descriptor of a library may be; above the pipe's number.
  const int opened = open((folder / "planted").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(opened, 0);
  const int planted = fcntl(opened, F_DUPFD, 20);
  close(opened);
  ASSERT_GE(planted, 20);
  struct stat output {};
  ASSERT_EQ(fstat(STDERR_FILENO, &output), 0);
  std::vector<uint8_t> result;
  std::string error;
  ASSERT_TRUE(RunIsolated(
      [&] {
        struct stat seen {};
        const bool sameError = fstat(STDERR_FILENO, &seen) == 0 && seen.st_dev == output.st_dev &&
                               seen.st_ino == output.st_ino;
        return std::vector<uint8_t>{static_cast<uint8_t>(fcntl(planted, F_GETFD) >= 0),
                                    static_cast<uint8_t>(sameError)};
      },
      {}, result, error))
      << error;
  close(planted);
  EXPECT_EQ(result, (std::vector<uint8_t>{0, 0}));
}

// The caller ended while its work waits on a pipe that nobody writes: by a termination signal
// its handlers honour, and by SIGKILL, which runs nothing. The work goes with it, at once.
TEST(IsolatedTest, TheWorkEndsWithItsCaller) {
  for (const int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal);
    TempDirectory folder;
    const std::string fifo = folder / "fifo", pidFile = folder / "pid";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t caller = fork();
    ASSERT_GE(caller, 0);
    if (caller == 0) {
      // The termination handlers the tool has.
      SetExitProc([] {});
      std::vector<uint8_t> result;
      std::string error;
      RunIsolated(
          [&] {
            std::ofstream(pidFile + ".new") << getpid();
            std::rename((pidFile + ".new").c_str(), pidFile.c_str());
            const int in = open(fifo.c_str(), O_RDONLY);
            return std::vector<uint8_t>{static_cast<uint8_t>(in >= 0)};
          },
          {}, result, error);
      _exit(0);
    }
    pid_t work = 0;
    for (int tries = 0; tries < 1000 && work == 0; ++tries) {
      std::ifstream(pidFile) >> work;
      if (work == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(work, 0);
    // Until the work waits in its open.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(kill(caller, signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(caller, &status, 0), caller);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!Gone(work) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(Gone(work));
    if (!Gone(work)) {
      kill(work, SIGKILL);
      const int out = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (out >= 0) close(out);
    }
  }
}

}  // namespace
