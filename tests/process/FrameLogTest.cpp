// The frame log of the demo run headless: one CLOCK_MONOTONIC reading a line for every pause,
// complete at exit or after a signal when WIREDEMO_FRAME_LOG names a file, nothing at all
// otherwise.
#include <signal.h>
#include <string.h>
#include <time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Harness.h"

namespace {

using namespace std::chrono_literals;

int64_t MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

std::string Shipped(const std::string& name) {
  std::ifstream in(std::string(WIREDEMO_DATA) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

RunOptions Demo(const TempDirectory& dir) {
  dir.WriteFile("OBJ1.3DD", Shipped("OBJ1.3DD"));
  dir.WriteFile("OBJ2.3DD", Shipped("OBJ2.3DD"));
  RunOptions options;
  options.Args = {WIREDEMO_DEMO};
  options.Env = {{"WIREDEMO_DISPLAY", "headless"}};
  options.Unset = {"WIREDEMO_FRAME_LOG"};
  options.Directory = dir.Path();
  return options;
}

// Every line a whole number and nothing else.
std::vector<int64_t> Readings(const std::string& text) {
  std::vector<int64_t> readings;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    size_t used = 0;
    readings.push_back(std::stoll(line, &used));
    EXPECT_EQ(used, line.size()) << "line \"" << line << "\"";
  }
  EXPECT_TRUE(text.empty() || text.back() == '\n');
  return readings;
}

// A key from the start: one frame, so one reading, taken on the clock the test reads.
TEST(FrameLogTest, OneReadingAPauseOnTheMonotonicClock) {
  TempDirectory dir;
  RunOptions options = Demo(dir);
  const std::string log = (dir.Path() / "frames.log").string();
  options.Env.emplace_back("WIREDEMO_FRAME_LOG", log);
  const int64_t before = MonotonicNow();
  const RunResult result = RunProgram(options);
  const int64_t after = MonotonicNow();
  ASSERT_EQ(result.ShellStatus(), 0) << result.Describe();
  EXPECT_EQ(result.Out, "");
  const std::vector<int64_t> readings = Readings(dir.ReadFile("frames.log"));
  ASSERT_EQ(readings.size(), 1u);
  EXPECT_GT(readings[0], before);
  EXPECT_LT(readings[0], after);
}

// The pause lasts 8 ms from its call, so readings are at least that far apart: never more
// than 125 frames a second. A frame's own work and the wake-up from the pause come on top of
// it, more of them on a loaded machine, but not in every frame of a second and more: the
// closest two readings are within half a millisecond of the pause, so a longer pause (9 ms,
// 111 frames a second) is seen whatever the load.
TEST(FrameLogTest, ReadingsOfARunningDemoComeInOrderAPauseApart) {
  TempDirectory dir;
  RunOptions options = Demo(dir);
  options.Env.emplace_back("WIREDEMO_FRAME_LOG", (dir.Path() / "frames.log").string());
  options.Stdin = Input::OpenPipe;
  ChildProcess demo(options);
  EXPECT_FALSE(demo.WaitForOutput("\n", 1200ms));
  demo.WriteInput("k");
  const RunResult result = demo.Wait();
  ASSERT_EQ(result.ShellStatus(), 0) << result.Describe();
  const std::vector<int64_t> readings = Readings(dir.ReadFile("frames.log"));
  ASSERT_GE(readings.size(), 100u);
  int64_t closest = INT64_MAX;
  for (size_t i = 1; i < readings.size(); ++i) {
    EXPECT_GE(readings[i] - readings[i - 1], 8'000'000) << "reading " << i;
    closest = std::min(closest, readings[i] - readings[i - 1]);
  }
  EXPECT_LT(closest, 8'500'000);
}

// A run ended by a signal leaves its readings too: SIGTERM through the exit-hook chain at the
// next pause, SIGUSR1 from within its handler, the way a crash ends the demo.
TEST(FrameLogTest, ASignalThatEndsTheDemoLeavesTheReadings) {
  for (const int signal : {SIGTERM, SIGUSR1}) {
    SCOPED_TRACE(strsignal(signal));
    TempDirectory dir;
    RunOptions options = Demo(dir);
    options.Env.emplace_back("WIREDEMO_FRAME_LOG", (dir.Path() / "frames.log").string());
    options.Stdin = Input::OpenPipe;
    ChildProcess demo(options);
    EXPECT_FALSE(demo.WaitForOutput("\n", 200ms));
    const int64_t signalled = MonotonicNow();
    demo.Signal(signal);
    const RunResult result = demo.Wait();
    ASSERT_EQ(result.Signal, signal) << result.Describe();
    const std::vector<int64_t> readings = Readings(dir.ReadFile("frames.log"));
    // Over 200 ms, about 24 frames, all written though none was a full batch.
    ASSERT_GE(readings.size(), 10u);
    for (size_t i = 1; i < readings.size(); ++i) EXPECT_GT(readings[i], readings[i - 1]);
    EXPECT_LT(signalled - readings.back(), 100'000'000) << "the last readings are missing";
  }
}

// Unset or empty, the demo writes nothing: its folder holds just the models afterwards.
TEST(FrameLogTest, NothingIsWrittenWithoutAFileName) {
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty" : "unset");
    TempDirectory dir;
    RunOptions options = Demo(dir);
    if (empty) options.Env.emplace_back("WIREDEMO_FRAME_LOG", "");
    const RunResult result = RunProgram(options);
    ASSERT_EQ(result.ShellStatus(), 0) << result.Describe();
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      ++entries;
    }
    EXPECT_EQ(entries, 2);
  }
}

}  // namespace
