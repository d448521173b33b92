// Console, keyboard and pause over the process's standard streams. The pause and the key test
// are where the running display shows the screen, and where a termination signal that has
// arrived ends the process through the exit hooks.
#include "Crt.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "FrameLog.h"
#include "GraphDisplay.h"
#include "TerminationSignals.h"
#include "WriteAll.h"

void WriteText(std::string_view text) {
  // Whatever stdio still holds was written first.
  std::fflush(stdout);
  // When the console is gone there is nobody left to read the text.
  WriteAll(STDOUT_FILENO, text.data(), text.size());
}

// The pause is counted from the call: showing the screen happens within it, as video memory
// was scanned out without taking any of the program's time.
void Delay(uint16_t milliseconds) {
  NoteFrame();
  timespec until{};
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_sec += milliseconds / 1000;
  until.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  if (until.tv_nsec >= 1000000000L) {
    until.tv_nsec -= 1000000000L;
    ++until.tv_sec;
  }
  HonourTerminationSignal();
  ServiceDisplay();
  // A signal cuts the sleep short; unless it ends the process, the rest is slept.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    HonourTerminationSignal();
  }
}

bool KeyPressed() {
  HonourTerminationSignal();
  ServiceDisplay();
  if (const auto pressed = DisplayKeyPressed()) return *pressed;
  // In text mode the keyboard is standard input, tested as the headless display tests it.
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) <= 0) return false;
  return (input.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}
