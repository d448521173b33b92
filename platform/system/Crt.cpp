// Console, keyboard and pause over the process's standard streams. The pause and the key test
// are where the running display shows the screen, and where a termination signal that has
// arrived ends the process through the exit hooks.
#include "Crt.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>

#include "ExitProc.h"
#include "FrameLog.h"
#include "SleepUntil.h"
#include "WriteAll.h"

namespace {

ConsoleDisplay console;

void ServiceDisplay() {
  if (console.Service != nullptr) console.Service();
}

}  // namespace

void SetConsoleDisplay(const ConsoleDisplay& display) { console = display; }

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
  const int64_t until = MonotonicNanoseconds() + int64_t{milliseconds} * 1000000;
  HonourTerminationSignal();
  ServiceDisplay();
  // A signal cuts the sleep short; unless it ends the process, the rest is slept.
  while (!SleepUntil(until)) HonourTerminationSignal();
}

bool KeyPressed() {
  HonourTerminationSignal();
  ServiceDisplay();
  if (console.KeyPressed != nullptr) {
    if (const auto pressed = console.KeyPressed()) return *pressed;
  }
  // In text mode the keyboard is standard input, tested as the headless display tests it.
  return InputWaiting(STDIN_FILENO);
}

bool InputWaiting(int fd) {
  pollfd input{fd, POLLIN, 0};
  if (poll(&input, 1, 0) <= 0) return false;
  return (input.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}
