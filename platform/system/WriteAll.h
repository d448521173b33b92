// Writing a whole buffer to a descriptor: the one loop behind the console, the terminal
// display, the frame log, record files and file replacement.
#pragma once

#include <cstddef>

// Writes all of data, retrying interrupted writes and waiting up to waitMilliseconds (-1: as
// long as it takes) whenever a non-blocking descriptor is full. 0 when everything was
// written; otherwise the platform's error code of the write or wait that failed, ENOSPC for a
// write that took nothing and EAGAIN for a descriptor that stayed full. `written` counts the
// bytes written, also when it fails. Async-signal-safe, so crash and stop handlers can use it.
int WriteAllOrError(int fd, const char* data, size_t size, int waitMilliseconds, size_t& written);

// WriteAllOrError where only success matters: false when the descriptor fails or stays full.
bool WriteAll(int fd, const char* data, size_t size, int waitMilliseconds = -1);
