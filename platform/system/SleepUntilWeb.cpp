// The pause in a web page, which must not block: the program's stack is unwound to the browser
// (Asyncify), which runs its events and paints until a timer takes the program up again.
#include <emscripten.h>

#include "SleepUntil.h"

namespace {

constexpr int64_t NanosecondsPerMillisecond = 1000000;

// While the page holds the program (its tab hidden, or paused by the user) it is asked again
// this often; a hidden tab's timers are slower still.
constexpr unsigned HoldMilliseconds = 50;

// Where the last pause was meant to end. A browser's timers fire a millisecond or so late and
// only at whole milliseconds, and waiting out the rest on the clock would keep a processor
// busy; so each pause that follows the last promptly is counted from the end the last one was
// meant to have, and the timers' lateness does not add up: the demo keeps its rate on the
// page's clock, no timer is early by more than its own rounding, and nothing spins.
int64_t plannedEnd = 0;

}  // namespace

// The page around the program says whether it holds it; without a page (in node, say) nothing
// does.
// clang-format off
EM_JS(int, PageHolds, (), {
  const page = Module["wiredemoPage"];
  return page && page.holds && page.holds() ? 1 : 0;
});
// clang-format on

// The page's clock (performance.now), whose readings are in milliseconds.
int64_t MonotonicNanoseconds() { return static_cast<int64_t>(emscripten_get_now() * 1e6); }

bool SleepUntil(int64_t deadline) {
  // The picture stays as it is while the page holds the program, and the pause that follows
  // starts its count afresh, so the frames missed are not made up.
  while (PageHolds() != 0) {
    emscripten_sleep(HoldMilliseconds);
    plannedEnd = 0;
  }
  const int64_t now = MonotonicNanoseconds();
  // Pauses are asked for in whole milliseconds from their call; the time the display took to
  // show the frame since then is not taken off the schedule.
  const int64_t length = (deadline - now + NanosecondsPerMillisecond - 1) /
                         NanosecondsPerMillisecond * NanosecondsPerMillisecond;
  // After a stall (a hidden page, a long frame) the count starts again from now, so that the
  // frames missed are not made up in a burst.
  if (length > 0 && plannedEnd > 0 && now - plannedEnd < length) {
    plannedEnd += length;
  } else {
    plannedEnd = now + length;
  }
  // The browser is given its turn even when no time is left, or a program whose frames take
  // longer than the pause would never let the page paint or hear a key.
  const int64_t wait = plannedEnd - now;
  emscripten_sleep(wait > 0 ? static_cast<unsigned>(wait / NanosecondsPerMillisecond) : 0);
  return true;
}
