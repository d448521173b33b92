// The pacing of pictures on a terminal's link.
//
// A terminal tells a writer nothing of its reader until its queue is full (a pty's holds about
// 22 KB, a second at 20 KB/s), so the link is measured then: while it stays full, what it
// takes is what its reader drains. After that the queue is kept to what the link carries in
// 20 ms at four fifths of the measured rate, so it is almost always empty: a key is answered
// with a prompt at once, and the picture that goes out is the latest. A link that fills again
// has slowed and is measured again. One that speeds up again keeps the slower rate: nothing
// tells a writer that a link could take more without filling it, which is what the pacing
// avoids. A reader that takes nothing for a while has stalled rather than slowed: the
// measurement waits for it and starts again once it reads.
#include "TerminalPacing.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr double Share = 0.8;
constexpr int64_t SliceTime = 20'000;
constexpr size_t SmallestSlice = 256;
// A measurement lasts at least 0.3 s and ends after 32 KB or 2 s.
constexpr int64_t ShortestMeasure = 300'000;
constexpr int64_t LongestMeasure = 2'000'000;
constexpr size_t MeasureBytes = 32 * 1024;
constexpr int64_t StallTime = 500'000;
constexpr double SlowestRate = 256;
// What no flush reaches: the reader's own input buffer, 4 KB on Linux.
constexpr double Unflushable = 4096;

}  // namespace

double TerminalPacing::Queued(int64_t now) const {
  if (rate_ <= 0) return 0;
  const double drained = rate_ * Share * static_cast<double>(now - queuedAt_) / 1e6;
  return std::max(0.0, queued_ - drained);
}

size_t TerminalPacing::Slice() const {
  return std::max(SmallestSlice, static_cast<size_t>(rate_ * Share * SliceTime / 1e6));
}

size_t TerminalPacing::Allowance(int64_t now) const {
  if (rate_ <= 0 || measuring_) return SIZE_MAX;
  const double room = static_cast<double>(Slice()) - Queued(now);
  return room > 0 ? static_cast<size_t>(room) : 0;
}

bool TerminalPacing::PictureDue(int64_t now) const {
  return now - lastPicture_ >= PictureInterval && Allowance(now) > 0;
}

void TerminalPacing::Took(int64_t now, size_t taken, bool full) {
  queued_ = Queued(now) + static_cast<double>(taken);
  queuedAt_ = now;
  if (!measuring_) {
    if (full) {
      measuring_ = true;
      measureStart_ = now;
      lastTaken_ = now;
      measured_ = 0;
    }
    return;
  }
  if (taken > 0) {
    if (now - lastTaken_ >= StallTime) {
      measureStart_ = now;
      measured_ = 0;
    } else {
      measured_ += taken;
    }
    lastTaken_ = now;
  }
  const int64_t elapsed = now - measureStart_;
  if (now - lastTaken_ < StallTime && elapsed >= ShortestMeasure &&
      (measured_ >= MeasureBytes || elapsed >= LongestMeasure)) {
    rate_ =
        std::max(SlowestRate, static_cast<double>(measured_) * 1e6 / static_cast<double>(elapsed));
    measuring_ = false;
    flushDue_ = true;
  }
}

void TerminalPacing::Flushed(int64_t now) {
  flushDue_ = false;
  // The link was full: what no flush reaches is still to go.
  queued_ = Unflushable;
  queuedAt_ = now;
}
