// The pacing of pictures on a terminal's link, against a simulated link: a queue of fixed size
// that its reader drains at a fixed rate, fed by the demo's frames every 8.2 ms.
#include "TerminalPacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int64_t Frame = 8200;         // microseconds
constexpr double Capacity = 22 * 1024;  // a pty's queue
constexpr double Unflushable = 4096;    // what a flush leaves in it

struct Figures {
  double picturesPerSecond = 0;
  double bytesPerSecond = 0;
  double longestQueue = 0;  // bytes
};

// Runs the link for `seconds`, the reader draining `rate(t)` bytes a second, pictures of
// `pictureBytes`; the figures are taken over the time after `settle` seconds.
template <typename Rate>
Figures Simulate(TerminalPacing& pacing, Rate rate, double pictureBytes, double seconds,
                 double settle) {
  Figures figures;
  double queue = 0;
  double pending = 0;
  int pictures = 0;
  double bytes = 0;
  for (int64_t now = 0; now < static_cast<int64_t>(seconds * 1e6); now += Frame) {
    const bool counted = now >= static_cast<int64_t>(settle * 1e6);
    queue = std::max(0.0, queue - rate(now) * Frame / 1e6);
    if (pacing.FlushDue()) {
      queue = std::min(queue, Unflushable);
      pending = 0;
      pacing.Flushed(now);
    }
    if (pending == 0 && pacing.PictureDue(now)) {
      pending = pictureBytes;
      pacing.PictureStarted(now);
      pictures += counted;
    }
    if (pending > 0) {
      const double offer =
          std::min(pending, static_cast<double>(std::min<size_t>(pacing.Allowance(now), 1 << 30)));
      if (offer > 0) {
        const double taken = std::floor(std::min(offer, Capacity - queue));
        queue += taken;
        pending -= taken;
        bytes += counted ? taken : 0;
        pacing.Took(now, static_cast<size_t>(taken), taken < offer);
      }
    }
    if (counted) figures.longestQueue = std::max(figures.longestQueue, queue);
  }
  figures.picturesPerSecond = pictures / (seconds - settle);
  figures.bytesPerSecond = bytes / (seconds - settle);
  return figures;
}

TEST(TerminalPacingTest, PicturesFitTheLinkAndItsQueueStaysShort) {
  struct Case {
    const char* name;
    double rate;  // the reader's bytes a second
    double pictureBytes;
    double pictures;  // a second, expected
    double bytes;     // a second, expected within a tenth
  };
  const Case cases[] = {
      // A reader that keeps up never fills the link: 62 pictures a second, nothing measured.
      {"a local terminal", 50e6, 3000, 61, 61 * 3000},
      {"big pictures, fast link", 50e6, 20000, 61, 61 * 20000},
      // Slower readers get four fifths of what they carry, in whole pictures.
      {"20 KB/s", 20480, 3000, 0.8 * 20480 / 3000, 0.8 * 20480},
      {"5 KB/s", 5120, 3000, 0.8 * 5120 / 3000, 0.8 * 5120},
      {"100 KB/s", 102400, 3000, 0.8 * 102400 / 3000, 0.8 * 102400},
      // Small pictures at 62 a second are less than the link takes: all of them go.
      {"small pictures, 200 KB/s", 204800, 1000, 61, 61 * 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalPacing pacing;
    const Figures figures = Simulate(
        pacing, [&](int64_t) { return c.rate; }, c.pictureBytes, 20, 8);
    EXPECT_LE(figures.picturesPerSecond, 62);
    EXPECT_NEAR(figures.picturesPerSecond, c.pictures, c.pictures * 0.1 + 0.5);
    EXPECT_NEAR(figures.bytesPerSecond, c.bytes, c.bytes * 0.1);
    EXPECT_LE(figures.bytesPerSecond, c.rate);
    // A key is answered within 50 ms: no more than that is ever queued ahead of the restore.
    EXPECT_LE(figures.longestQueue, std::max(c.rate * 0.05, 2.0 * c.pictureBytes));
    if (c.rate > 1e6) {
      EXPECT_EQ(pacing.Rate(), 0);
    }
    if (c.rate < 1e6 && c.bytes < 0.9 * 61 * c.pictureBytes) {
      EXPECT_NEAR(pacing.Rate(), c.rate, c.rate * 0.2);
      EXPECT_LE(figures.longestQueue, c.rate * 0.05);
    }
  }
}

TEST(TerminalPacingTest, OnAFastLinkEveryOtherFrameIsAPicture) {
  // The demo's frames are its 8 ms pause and a little work: every other one is shown, never
  // every third for a frame a hair too short, and never more than 62.5 a second.
  struct Case {
    int64_t period;
    int every;
  };
  for (const Case c :
       {Case{8010, 2}, Case{8200, 2}, Case{9500, 2}, Case{7000, 3}, Case{17000, 1}}) {
    SCOPED_TRACE(c.period);
    TerminalPacing pacing;
    int pictures = 0;
    int frames = 0;
    for (int64_t now = 0; now < 10'000'000; now += c.period, ++frames) {
      if (!pacing.PictureDue(now)) continue;
      EXPECT_EQ(frames % c.every, 0) << frames;
      pacing.PictureStarted(now);
      pacing.Took(now, 3000, false);
      ++pictures;
    }
    EXPECT_EQ(pictures, (frames + c.every - 1) / c.every);
    EXPECT_LE(pictures, 10 * 62.5 + 1);
  }
}

TEST(TerminalPacingTest, AStalledReaderIsWaitedForAndMeasuredOnceItReads) {
  // The reader takes nothing for 3 s from the first second on, then 20 KB/s.
  TerminalPacing pacing;
  const auto rate = [](int64_t now) { return now >= 1'000'000 && now < 4'000'000 ? 0.0 : 20480.0; };
  const Figures figures = Simulate(pacing, rate, 3000, 15, 8);
  EXPECT_NEAR(pacing.Rate(), 20480, 20480 * 0.2);
  EXPECT_NEAR(figures.bytesPerSecond, 0.8 * 20480, 20480 * 0.1);
  EXPECT_LE(figures.longestQueue, 20480 * 0.05);
}

TEST(TerminalPacingTest, ALinkThatSlowsIsMeasuredAgain) {
  // 40 KB/s, then 10 KB/s from 8 s on: the link fills again and is measured anew.
  TerminalPacing pacing;
  auto slows = [](int64_t now) { return now < 8'000'000 ? 40960.0 : 10240.0; };
  const Figures figures = Simulate(pacing, slows, 3000, 25, 15);
  EXPECT_NEAR(pacing.Rate(), 10240, 10240 * 0.2);
  EXPECT_NEAR(figures.bytesPerSecond, 0.8 * 10240, 10240 * 0.1);
  EXPECT_LE(figures.longestQueue, 10240 * 0.05);
}

TEST(TerminalPacingTest, OnlyAQueueAReaderHasReadFromMayBeDropped) {
  TerminalPacing pacing;
  EXPECT_FALSE(pacing.QueueDroppable());
  pacing.Took(0, 1000, false);
  EXPECT_FALSE(pacing.QueueDroppable());
  // Full before anything was read: the bytes that took the screen may still be queued.
  pacing.Took(10'000, 500, true);
  EXPECT_FALSE(pacing.QueueDroppable());
  pacing.Took(20'000, 200, true);
  EXPECT_TRUE(pacing.QueueDroppable());
}

}  // namespace
