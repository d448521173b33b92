// The frame log: readings kept in a table of fixed size, so that taking one never allocates,
// and written to the file as they add up, at exit, and when a signal ends the process.
#include "FrameLog.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "WriteAll.h"

namespace {

// Room for a quarter of an hour at 125 frames a second; later frames are not noted. The table
// lies in zero-filled memory, so only the pages that readings reach are ever touched.
constexpr size_t Capacity = size_t{1} << 17;
// Readings are written in batches of this many, about two seconds of frames: a run that ends
// without a word (SIGKILL) loses at most that much.
constexpr size_t Batch = 256;

enum class LogState { Unknown, Off, On };

struct Log {
  LogState state = LogState::Unknown;
  std::string path;
  int fd = -1;
  // Readings before count are complete; those before written are in the file. A writer that
  // finds the log busy leaves it to the one already writing.
  size_t count = 0;
  size_t written = 0;
  volatile std::sig_atomic_t busy = 0;
  std::array<int64_t, Capacity> readings;
};
Log frameLog;

// A reading's decimal digits and a line end, without the C library's formatting, which a
// signal handler may not call. Readings of the monotonic clock are never negative.
size_t FormatReading(char* out, int64_t reading) {
  char digits[24];
  size_t n = 0;
  auto value = static_cast<uint64_t>(reading);
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  size_t used = 0;
  while (n > 0) out[used++] = digits[--n];
  out[used++] = '\n';
  return used;
}

// The readings not yet in the file, onto its end. Async-signal-safe; errno is kept. A log
// that cannot be written is lost: the program itself never depends on it.
void WritePending() noexcept {
  if (frameLog.fd < 0 || frameLog.busy != 0) return;
  frameLog.busy = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const int savedErrno = errno;
  const size_t count = frameLog.count;
  std::array<char, 4096> buffer;
  size_t used = 0;
  bool ok = true;
  for (size_t i = frameLog.written; i < count && ok; ++i) {
    if (buffer.size() - used < 24) {
      ok = WriteAll(frameLog.fd, buffer.data(), used);
      used = 0;
    }
    used += FormatReading(buffer.data() + used, frameLog.readings[i]);
  }
  if (ok) ok = WriteAll(frameLog.fd, buffer.data(), used);
  frameLog.written = count;
  if (!ok) {
    close(frameLog.fd);
    frameLog.fd = -1;
  }
  errno = savedErrno;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  frameLog.busy = 0;
}

void WriteAtExit() {
  WritePending();
  if (frameLog.fd >= 0) close(frameLog.fd);
  frameLog.fd = -1;
}

}  // namespace

void SetFrameLog(std::string_view path) {
  if (frameLog.state == LogState::Unknown) frameLog.path = path;
}

void NoteFrame() {
  if (frameLog.state == LogState::Off) return;
  if (frameLog.state == LogState::Unknown) {
    if (frameLog.path.empty() || std::atexit(WriteAtExit) != 0) {
      frameLog.state = LogState::Off;
      return;
    }
    frameLog.fd = open(frameLog.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    frameLog.state = LogState::On;
  }
  if (frameLog.count == Capacity) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  frameLog.readings[frameLog.count] = int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
  // The reading is in the table before the count says so, for a signal handler that writes.
  std::atomic_signal_fence(std::memory_order_release);
  ++frameLog.count;
  if (frameLog.count - frameLog.written >= Batch) WritePending();
}

void WriteFrameLogNow() noexcept { WritePending(); }
