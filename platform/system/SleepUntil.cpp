// The pause on POSIX: clock_nanosleep to an absolute moment, so a sleep cut short by a signal
// and taken up again still ends when it should.
#include "SleepUntil.h"

#include <time.h>

#include <cerrno>

namespace {

constexpr int64_t NanosecondsPerSecond = 1000000000;

}  // namespace

int64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * NanosecondsPerSecond + now.tv_nsec;
}

bool SleepUntil(int64_t deadline) {
  timespec until{};
  until.tv_sec = static_cast<time_t>(deadline / NanosecondsPerSecond);
  until.tv_nsec = static_cast<long>(deadline % NanosecondsPerSecond);
  return clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != EINTR;
}
