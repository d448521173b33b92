// The nearest-pixel rule of lines in exact integers, for the tests' own references of what a
// line draws. It stands on its own and calls none of the drawing code it judges.
#pragma once

#include <cstdint>

// a / b rounded down, for b > 0.
inline int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

// The minor coordinate nearest to minor1 + (minor2 - minor1) * (t - major1) / (major2 - major1),
// an exact half going to the smaller one: ceil(value - 1/2). The ends' major coordinates differ.
inline int Nearest(int major1, int minor1, int major2, int minor2, int t) {
  int64_t d = int64_t{major2} - major1;
  int64_t n = int64_t{minor1} * d + (int64_t{minor2} - minor1) * (int64_t{t} - major1);
  if (d < 0) {
    d = -d;
    n = -n;
  }
  return static_cast<int>(-FloorDiv(d - 2 * n, 2 * d));
}
