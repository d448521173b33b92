// The displays in the order the automatic choice walks them: a window where one opens, else
// the terminal, else headless, which says so; in a web page, the page's canvas.
#include "DisplayTable.h"

#include <unistd.h>

#include <array>
#include <string_view>

#include "WriteAll.h"

namespace {

bool Always() { return true; }

#ifndef __EMSCRIPTEN__
// The picture goes to the terminal on standard output, or to the keyboard's terminal where
// standard output is a pipe or a file.
bool TerminalAtHand() { return isatty(STDOUT_FILENO) == 1 || isatty(STDIN_FILENO) == 1; }
#endif

// Chosen for want of anything better, headless would leave a person before a blank screen,
// wondering how to stop it.
constexpr std::string_view HeadlessNotice =
    "no display: running headless; press Enter or Ctrl+D to stop\n";

constexpr std::array DisplayRows{
#ifdef __EMSCRIPTEN__
    // In the page, standard output is its text panel: no terminal to draw in.
    DisplayEntry{"web", MakeWebDisplay, Always},
#else
#ifdef WIREDEMO_HAVE_SDL
    DisplayEntry{"window", MakeWindowDisplay, Always},
#endif
    DisplayEntry{"terminal", MakeTerminalDisplay, TerminalAtHand},
#endif
    DisplayEntry{"headless", MakeHeadlessDisplay, Always},
};

std::unique_ptr<Display> Opened(std::unique_ptr<Display> display) {
  if (display && display->Open()) return display;
  return nullptr;
}

}  // namespace

std::span<const DisplayEntry> Displays() { return DisplayRows; }

std::unique_ptr<Display> OpenDisplay(std::string_view name) {
  for (const DisplayEntry& entry : DisplayRows) {
    if (name.empty()) {
      if (!entry.CanRunHere()) continue;
      auto display = Opened(entry.Make());
      if (!display) continue;
      if (std::string_view(display->Name()) == "headless") {
        WriteAll(STDERR_FILENO, HeadlessNotice.data(), HeadlessNotice.size());
      }
      return display;
    } else if (name == entry.Name) {
      return Opened(entry.Make());
    }
  }
  return nullptr;
}
