// How fast pictures go to a terminal: at most 62 a second, the next only when the last has
// been handed over, and never more in the terminal's queue than its link carries in a moment,
// so that over a slow link the picture stays current and the end is not kept waiting.
// Pure arithmetic on times and byte counts: the terminal display does the writing.
#pragma once

#include <cstddef>
#include <cstdint>

class TerminalPacing {
 public:
  // Times are in microseconds on any steady clock. Pictures are two of the demo's frames
  // apart at least, and a frame is its 8 ms pause and then some: under 62.5 a second.
  static constexpr int64_t PictureInterval = 16'000;

  // True when a new picture may be made: the interval since the last has passed and the
  // link has room for more. The caller makes one only when the last is wholly handed over.
  bool PictureDue(int64_t now) const;
  void PictureStarted(int64_t now) { lastPicture_ = now; }

  // How many bytes to offer the terminal now; SIZE_MAX while the link's rate is not known
  // (it has never been full, or it is full and being measured).
  size_t Allowance(int64_t now) const;

  // The terminal took `taken` bytes of those offered; `full` when it would take no more.
  void Took(int64_t now, size_t taken, bool full);

  // True once a measurement of the link has ended: what it queued while full is out of date,
  // so the caller drops it (and draws the whole picture again), then calls Flushed.
  bool FlushDue() const { return flushDue_; }
  void Flushed(int64_t now);

  // The bytes a second the link was found to carry; 0 while it has never been full.
  double Rate() const { return rate_; }

  // True when the link was found full and its reader has read since: the terminal's queue may
  // hold a lot, and the bytes that went before it have all gone.
  bool QueueDroppable() const { return rate_ > 0 || (measuring_ && measured_ > 0); }

 private:
  double Queued(int64_t now) const;
  size_t Slice() const;

  double rate_ = 0;
  double queued_ = 0;
  int64_t queuedAt_ = 0;
  int64_t lastPicture_ = INT64_MIN / 2;
  bool measuring_ = false;
  int64_t measureStart_ = 0;
  int64_t lastTaken_ = 0;
  size_t measured_ = 0;
  bool flushDue_ = false;
};
