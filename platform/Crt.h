// Console, keyboard and pause: the text-mode services the program uses around graphics.
#pragma once

#include <cstdint>
#include <string_view>

// Writes to the console (standard output) at once, unbuffered.
void WriteText(std::string_view text);

// Waits the given number of milliseconds; the running display presents the screen first.
void Delay(uint16_t milliseconds);

// True when a key has been pressed. The key is never read: it stays for whoever reads next.
bool KeyPressed();
