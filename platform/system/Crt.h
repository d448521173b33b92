// Console, keyboard and pause: the text-mode services the program uses around graphics.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Writes to the console (standard output) at once, unbuffered.
void WriteText(std::string_view text);

// Waits the given number of milliseconds; the running display presents the screen first.
void Delay(uint16_t milliseconds);

// True when a key has been pressed. The key is never read: it stays for whoever reads next.
bool KeyPressed();

// The running display's part in the pause and the key test, installed by the graphics
// library. Service shows the screen when it has changed and keeps the display alive;
// KeyPressed is the display's key test, std::nullopt in text mode, where standard input
// answers. Either may be nullptr.
struct ConsoleDisplay {
  void (*Service)() = nullptr;
  std::optional<bool> (*KeyPressed)() = nullptr;
};
void SetConsoleDisplay(const ConsoleDisplay& display);

// True when a byte waits on the descriptor, and also when its input has ended or is not there
// at all: a run with nothing to read would otherwise never end. Nothing is read.
bool InputWaiting(int fd);
