// Work in a process of its own: its bytes come back, and whatever breaks a limit or the
// process is told, while the caller goes on.
#include "Isolated.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace {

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

}  // namespace
