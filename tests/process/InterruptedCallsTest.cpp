// Signals that do not end the demo arriving again and again while it runs: every pause and
// key test they cut short is taken up again, the demo keeps drawing frames, and a key still
// ends it with 0.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Harness.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool StillRunning(pid_t pid) {
  siginfo_t info{};
  // WNOWAIT leaves an ended program for the harness to reap.
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

// The frame log: the clock's reading at the start of every pause, in nanoseconds.
std::vector<int64_t> Readings(const fs::path& file) {
  std::ifstream in(file);
  std::vector<int64_t> readings;
  for (std::string line; std::getline(in, line);) readings.push_back(std::stoll(line));
  return readings;
}

TEST(InterruptedCallsTest, SignalsThatDoNotEndTheDemoNeitherEndNorStopItsFrames) {
  struct Case {
    const char* name;
    std::string program;
    std::vector<int> signals;  // sent in this order, again and again
  };
  const Case cases[] = {
      {"SIGUSR1 whose handler does not restart calls",
       std::string(WIREDEMO_PROBES) + "/probe_interrupted",
       {SIGUSR1}},
      {"SIGSTOP then SIGCONT", WIREDEMO_DEMO, {SIGSTOP, SIGCONT}},
      {"SIGWINCH, SIGCHLD and SIGURG", WIREDEMO_DEMO, {SIGWINCH, SIGCHLD, SIGURG}},
  };
  constexpr int Rounds = 300;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    for (const char* name : {"OBJ1.3DD", "OBJ2.3DD"}) {
      fs::copy_file(fs::path(WIREDEMO_DATA) / name, dir.Path() / name);
    }
    RunOptions options;
    options.Args = {c.program};
    options.Env = {{"WIREDEMO_DISPLAY", "headless"},
                   {"WIREDEMO_FRAME_LOG", (dir.Path() / "frames").string()}};
    options.Directory = dir.Path();
    options.Stdin = Input::OpenPipe;
    ChildProcess child(options);

    std::this_thread::sleep_for(100ms);
    for (int round = 0; round < Rounds; ++round) {
      for (const int signal : c.signals) ASSERT_EQ(::kill(child.Pid(), signal), 0);
      std::this_thread::sleep_for(1ms);
    }
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(StillRunning(child.Pid())) << child.Wait().Describe();

    child.WriteInput("x");
    const RunResult result = child.Wait();
    EXPECT_EQ(result.ShellStatus(), 0) << result.Describe();
    // About 400 ms passed, at 8 ms a frame; a stopped demo draws nothing while stopped.
    const std::vector<int64_t> readings = Readings(dir.Path() / "frames");
    EXPECT_GT(readings.size(), 10u);
    // However often a signal cut a pause short, it was slept to its end: the readings are at
    // least 8 ms apart.
    size_t shortPauses = 0;
    for (size_t i = 1; i < readings.size(); ++i) {
      if (readings[i] - readings[i - 1] < 8'000'000) ++shortPauses;
    }
    EXPECT_EQ(shortPauses, 0u) << "of " << readings.size() - 1 << " pauses";
    if (c.signals.front() == SIGUSR1) {
      int seen = 0;
      ASSERT_EQ(std::sscanf(result.Err.c_str(), "signals %d", &seen), 1) << result.Err;
      EXPECT_GT(seen, 0);
    }
  }
}

}  // namespace
