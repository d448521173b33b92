// The floor of the demo's pause on this machine: nothing but 8 ms sleeps on the monotonic clock,
// each to a moment counted from its start, as the demo's pause is, with no graphics, no key
// test and no other system call between them. Its processor time is what the machine charges
// for waking a process 125 times a second, which no frame loop can go below
// (bench/demo_process.py). The moment of every sleep is kept in memory and written to the file
// named by WIREDEMO_FRAME_LOG, one reading a line, when SIGTERM ends the loop.
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int64_t PauseNanoseconds = 8000000;
constexpr int64_t NanosecondsPerSecond = 1000000000;

// Room for a quarter of an hour of readings, in zero-filled memory that is only touched as
// they come.
std::array<int64_t, size_t{1} << 17> readings;

volatile sig_atomic_t stopped = 0;

void Stop(int) { stopped = 1; }

int64_t Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * NanosecondsPerSecond + now.tv_nsec;
}

bool WriteLog(const char* path, size_t count) {
  FILE* log = std::fopen(path, "w");
  if (log == nullptr) return false;
  for (size_t i = 0; i < count; ++i)
    std::fprintf(log, "%lld\n", static_cast<long long>(readings[i]));
  return std::fclose(log) == 0;
}

}  // namespace

int main() {
  struct sigaction action {};
  action.sa_handler = Stop;
  sigaction(SIGTERM, &action, nullptr);
  size_t count = 0;
  while (stopped == 0) {
    const int64_t until = Now() + PauseNanoseconds;
    if (count < readings.size()) readings[count++] = until - PauseNanoseconds;
    timespec deadline{};
    deadline.tv_sec = static_cast<time_t>(until / NanosecondsPerSecond);
    deadline.tv_nsec = static_cast<long>(until % NanosecondsPerSecond);
    while (stopped == 0 &&
           clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {}
  }
  const char* path = std::getenv("WIREDEMO_FRAME_LOG");
  if (path != nullptr && *path != '\0' && !WriteLog(path, count)) return 1;
  return 0;
}
