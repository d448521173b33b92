// The frame log: readings kept in a table of fixed size, so that taking one never allocates
// or writes, and written out once at exit.
#include "FrameLog.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "WriteAll.h"

namespace {

// Room for a quarter of an hour at 125 frames a second; later frames are not noted. The table
// lies in zero-filled memory, so only the pages that readings reach are ever touched.
constexpr size_t Capacity = size_t{1} << 17;

enum class LogState { Unknown, Off, On };

struct Log {
  LogState state = LogState::Unknown;
  std::string path;
  size_t count = 0;
  std::array<int64_t, Capacity> readings;
};
Log frameLog;

// A log that cannot be written is lost: the program itself never depends on it.
void WriteLog() {
  const int fd = open(frameLog.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::array<char, 8192> buffer;
  size_t used = 0;
  for (size_t i = 0; i < frameLog.count; ++i) {
    if (buffer.size() - used < 24) {
      if (!WriteAll(fd, buffer.data(), used)) break;
      used = 0;
    }
    used += static_cast<size_t>(std::snprintf(buffer.data() + used, buffer.size() - used, "%lld\n",
                                              static_cast<long long>(frameLog.readings[i])));
  }
  WriteAll(fd, buffer.data(), used);
  close(fd);
}

}  // namespace

void SetFrameLog(std::string_view path) {
  if (frameLog.state == LogState::Unknown) frameLog.path = path;
}

void NoteFrame() {
  if (frameLog.state == LogState::Off) return;
  if (frameLog.state == LogState::Unknown) {
    if (frameLog.path.empty() || std::atexit(WriteLog) != 0) {
      frameLog.state = LogState::Off;
      return;
    }
    frameLog.state = LogState::On;
  }
  if (frameLog.count == Capacity) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  frameLog.readings[frameLog.count++] = int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}
