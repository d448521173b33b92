// The pause as each target makes it: a process on POSIX sleeps on the monotonic clock; a
// target that cannot block (a browser) yields to its host until the moment has come.
#pragma once

#include <cstdint>

// The monotonic clock, in nanoseconds: the clock that pauses are counted on.
int64_t MonotonicNanoseconds();

// Sleeps until the monotonic clock reaches deadline. False when a signal cut the sleep short,
// so that the caller can honour it and sleep the rest.
bool SleepUntil(int64_t deadline);
