// The table of displays the graphics library can run, and the choice between them: the one
// asked for by name, or the first in the table that can run here and opens.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "Display.h"

struct DisplayEntry {
  // The name a program asks for it by ("headless", "terminal", "window", "web").
  const char* Name;
  // A display that has not been opened yet.
  std::unique_ptr<Display> (*Make)();
  // Whether the automatic choice tries it here; a display asked for by name is opened whatever
  // this says, and its Open has the last word either way.
  bool (*CanRunHere)();
};

// In the order the automatic choice walks them: the best picture first, headless last, which
// always opens. A display that is not built in has no row.
std::span<const DisplayEntry> Displays();

// The display with that name, already open; empty for the automatic choice. nullptr when the
// display named cannot start here or no display has that name: a choice by name never falls
// back to another.
std::unique_ptr<Display> OpenDisplay(std::string_view name);
