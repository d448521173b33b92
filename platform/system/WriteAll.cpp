// The write-everything loop shared by the console, the terminal display and the frame log.
#include "WriteAll.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

bool WriteAll(int fd, const char* data, size_t size, int waitMilliseconds) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written > 0) {
      data += written;
      size -= static_cast<size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd, POLLOUT, 0};
      const int polled = poll(&ready, 1, waitMilliseconds);
      if (polled == 0 || (polled < 0 && errno != EINTR)) return false;
    } else {
      return false;
    }
  }
  return true;
}
