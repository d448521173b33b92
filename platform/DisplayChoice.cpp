// Choosing the display: WIREDEMO_DISPLAY forces one by name; otherwise a window where one
// opens, else the terminal on standard output, else headless.
#include "DisplayChoice.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

std::unique_ptr<Display> Opened(std::unique_ptr<Display> display) {
  if (display && display->Open()) return display;
  return nullptr;
}

std::unique_ptr<Display> MakeDisplayNamed(const char* name) {
  if (std::strcmp(name, "headless") == 0) return MakeHeadlessDisplay();
  if (std::strcmp(name, "terminal") == 0) return MakeTerminalDisplay();
  if (std::strcmp(name, "window") == 0) return MakeWindowDisplay();
  return nullptr;
}

}  // namespace

#ifndef WIREDEMO_HAVE_SDL
// Built without SDL: there is no window to open.
std::unique_ptr<Display> MakeWindowDisplay() { return nullptr; }
#endif

std::unique_ptr<Display> OpenDisplay() {
  // Set but empty counts as not set, so `WIREDEMO_DISPLAY= wiredemo` chooses as usual.
  const char* forced = std::getenv("WIREDEMO_DISPLAY");
  if (forced != nullptr && forced[0] != '\0') return Opened(MakeDisplayNamed(forced));

  if (auto window = Opened(MakeWindowDisplay())) return window;
  if (isatty(STDOUT_FILENO) == 1) {
    if (auto terminal = Opened(MakeTerminalDisplay())) return terminal;
  }
  return Opened(MakeHeadlessDisplay());
}
