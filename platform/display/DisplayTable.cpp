// The displays in the order the automatic choice walks them: a window where one opens, else
// the terminal on standard output, else headless.
#include "DisplayTable.h"

#include <unistd.h>

#include <array>

namespace {

bool Always() { return true; }

// The picture goes to standard output, so only a terminal there can show it.
bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

constexpr std::array DisplayRows{
#ifdef WIREDEMO_HAVE_SDL
    DisplayEntry{"window", MakeWindowDisplay, Always},
#endif
    DisplayEntry{"terminal", MakeTerminalDisplay, StandardOutputIsTerminal},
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
      if (auto display = Opened(entry.Make())) return display;
    } else if (name == entry.Name) {
      return Opened(entry.Make());
    }
  }
  return nullptr;
}
