// Which display the graphics library runs: the one WIREDEMO_DISPLAY names, or the best one
// that opens here.
#pragma once

#include <memory>

#include "Display.h"

// The chosen display, already open. nullptr when the display WIREDEMO_DISPLAY names cannot
// start here or no display has that name: a forced choice never falls back to another.
std::unique_ptr<Display> OpenDisplay();
