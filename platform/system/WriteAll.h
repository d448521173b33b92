// Writing a whole buffer to a descriptor, as the console, the terminal display and the frame
// log need it.
#pragma once

#include <cstddef>

// Writes all of data, retrying interrupted writes and waiting up to waitMilliseconds (-1: as
// long as it takes) whenever a non-blocking descriptor is full. False when the descriptor
// fails or stays full. Async-signal-safe, so crash and stop handlers can use it.
bool WriteAll(int fd, const char* data, size_t size, int waitMilliseconds = -1);
