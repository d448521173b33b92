// The pause in a web page, which must not block: the program's stack is unwound to the browser
// (Asyncify), which runs its events and paints until a timer takes the program up again.
#include <emscripten.h>

#include "SleepUntil.h"

namespace {

// A browser's timers fire up to a millisecond or so late, more when the page is busy; so the
// timer is set that much early, and the rest is waited out on the clock.
constexpr int64_t TimerEarlyNanoseconds = 1000000;

}  // namespace

// The page's clock (performance.now), whose readings are in milliseconds.
int64_t MonotonicNanoseconds() { return static_cast<int64_t>(emscripten_get_now() * 1e6); }

bool SleepUntil(int64_t deadline) {
  // The browser is given its turn even when no time is left, or a program whose frames take
  // longer than the pause would never let the page paint or hear a key.
  const int64_t early = deadline - MonotonicNanoseconds() - TimerEarlyNanoseconds;
  emscripten_sleep(early > 0 ? static_cast<unsigned>(early / 1000000) : 0);
  while (MonotonicNanoseconds() < deadline) {}
  return true;
}
