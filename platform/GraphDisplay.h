// The graphics library's side of its running display, for the pause, the key test and the
// exit path in platform/: the display shows the screen while the program waits.
#pragma once

#include <optional>

// Presents the screen on the running display when it has changed since it was last shown,
// then lets the display service itself. Does nothing in text mode.
void ServiceDisplay();

// The running display's key test; std::nullopt in text mode, where the console answers.
std::optional<bool> DisplayKeyPressed();

// Gives the screen back from a signal handler: only async-signal-safe calls.
void EmergencyRestoreDisplay() noexcept;
