// The pixel walk Line drew with before it drew in runs: one pixel per step of the major axis,
// the error term stepped once per pixel, and on entering the screen the step and error term
// found exactly in 64 bits. The tests keep it as the judge of the runs and the benchmarks as
// the measure of what the runs gained; it calls none of the drawing code it judges.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "NearestPixel.h"

namespace line_walk {

struct Walk {
  int32_t Major0, Minor0, DMajor, DMinor, MinorStep, MajorLimit, MinorLimit;
  int64_t MajorStride, MinorStride;
};

// The walk along the major axis, clipped to 0..MajorLimit and 0..MinorLimit.
template <typename Visit>
inline void Run(const Walk& w, Visit visit) {
  const int64_t tie = w.MinorStep > 0 ? 1 : 0;
  const auto firstStepWithK = [&](int64_t kMin) {
    return -FloorDiv(-(2 * int64_t{w.DMajor} * kMin - w.DMajor + tie), 2 * int64_t{w.DMinor});
  };
  int64_t first = std::max<int64_t>(0, -int64_t{w.Major0});
  int64_t last = std::min<int64_t>(w.DMajor, int64_t{w.MajorLimit} - w.Major0);
  const int64_t kLow = w.MinorStep > 0 ? -int64_t{w.Minor0} : int64_t{w.Minor0} - w.MinorLimit;
  const int64_t kHigh = w.MinorStep > 0 ? int64_t{w.MinorLimit} - w.Minor0 : int64_t{w.Minor0};
  if (w.DMinor == 0) {
    if (kLow > 0 || kHigh < 0) return;
  } else {
    first = std::max(first, firstStepWithK(kLow));
    last = std::min(last, firstStepWithK(kHigh + 1) - 1);
  }
  if (first > last) return;
  const int64_t twoMajor = 2 * int64_t{w.DMajor};
  const int64_t numerator = 2 * int64_t{w.DMinor} * first + w.DMajor - tie;
  const int64_t k = FloorDiv(numerator, twoMajor);
  // Along the line the error term stays below 2 * DMajor, which for ends in 16 bits fits 32.
  const int32_t twoMajor32 = static_cast<int32_t>(twoMajor);
  const int32_t twoMinor = 2 * w.DMinor;
  int32_t error = static_cast<int32_t>(numerator - k * twoMajor);
  const int64_t minorDelta = w.MinorStep * w.MinorStride;
  int64_t index = (w.Major0 + first) * w.MajorStride + (w.Minor0 + w.MinorStep * k) * w.MinorStride;
  for (int64_t n = last - first + 1; n > 0; --n) {
    visit(index);
    index += w.MajorStride;
    error += twoMinor;
    if (error >= twoMajor32) {
      error -= twoMajor32;
      index += minorDelta;
    }
  }
}

}  // namespace line_walk

// Calls visit(index) for each pixel of the walked line from (x1, y1) to (x2, y2) (each in the
// 16-bit range Line takes) on a screen of width x height pixels, in order along the line; index
// is y * width + x.
template <typename Visit>
inline void WalkLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int32_t height,
                     Visit visit) {
  int32_t ax = x1, ay = y1, bx = x2, by = y2;
  const int32_t adx = ax < bx ? bx - ax : ax - bx;
  const int32_t ady = ay < by ? by - ay : ay - by;
  if (adx == 0 && ady == 0) {
    if (ax >= 0 && ax < width && ay >= 0 && ay < height) visit(int64_t{ay} * width + ax);
  } else if (adx >= ady) {
    if (bx < ax) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
    line_walk::Run({ax, ay, adx, ady, by > ay ? 1 : -1, width - 1, height - 1, 1, width}, visit);
  } else {
    if (by < ay) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
    line_walk::Run({ay, ax, ady, adx, bx > ax ? 1 : -1, height - 1, width - 1, width, 1}, visit);
  }
}
