// The text-terminal display: the framebuffer drawn in braille characters on the terminal.
#include "Display.h"

std::unique_ptr<Display> MakeTerminalDisplay() { return nullptr; }
