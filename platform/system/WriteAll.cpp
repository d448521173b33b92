// The write-everything loop.
#include "WriteAll.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

int WriteAllOrError(int fd, const char* data, size_t size, int waitMilliseconds, size_t& written) {
  written = 0;
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n > 0) {
      // A write may take only part: of 10 bytes with 6 taken, the next pass offers the last 4.
      data += n;
      size -= static_cast<size_t>(n);
      written += static_cast<size_t>(n);
    } else if (n == 0) {
      // Returning here keeps a descriptor that takes nothing from looping for ever.
      return ENOSPC;
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd ready{fd, POLLOUT, 0};
      const int polled = poll(&ready, 1, waitMilliseconds);
      if (polled == 0) return EAGAIN;
      // An interrupted wait goes back to the write, and a further wait gets the full
      // waitMilliseconds again.
      if (polled < 0 && errno != EINTR) return errno;
    } else {
      return errno;
    }
  }
  return 0;
}

bool WriteAll(int fd, const char* data, size_t size, int waitMilliseconds) {
  size_t written = 0;
  return WriteAllOrError(fd, data, size, waitMilliseconds, written) == 0;
}
