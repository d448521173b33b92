// Lines and 8 x 8 text on the framebuffer, clipped to the screen in integer terms.
#include "Raster.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  const int64_t q = a / b;
  return (a % b < 0) ? q - 1 : q;
}

constexpr int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// One line, described along its major axis (the one with the larger extent). Step i, from 0 to
// DMajor, sets the pixel at major coordinate Major0 + i and minor coordinate
// Minor0 + MinorStep * k(i), with
//   k(i) = floor((2 * DMinor * i + DMajor - Tie) / (2 * DMajor)),
// the pixel nearest the true line. An exact half goes to the smaller minor coordinate whichever
// way the line runs (Tie = 1 when the minor coordinate grows with i, 0 when it falls), and the
// walk always starts at the end with the smaller major coordinate; both make the pixels a
// property of the segment alone, so the two orders of the ends set the same pixels.
struct Walk {
  int32_t Major0, Minor0;
  int32_t DMajor, DMinor;  // DMajor >= DMinor >= 0, DMajor >= 1
  int32_t MinorStep;       // +1 or -1
  int32_t MajorLimit, MinorLimit;
  ptrdiff_t MajorStride, MinorStride;

  int32_t Tie() const { return MinorStep > 0 ? 1 : 0; }

  // The first step at which k(i) >= kMin (k never decreases along the walk).
  int64_t FirstStepWithK(int64_t kMin) const {
    return CeilDiv(2 * int64_t{DMajor} * kMin - DMajor + Tie(), 2 * int64_t{DMinor});
  }
};

// Clipping only narrows the range of steps: the entry step's k and error term are computed
// exactly in 64 bits, so the visible pixels are those of the whole line and the inner loop
// needs no bounds test.
void RunWalk(Framebuffer& frame, const Walk& w, uint8_t color) {
  int64_t first = std::max<int64_t>(0, -int64_t{w.Major0});
  int64_t last = std::min<int64_t>(w.DMajor, int64_t{w.MajorLimit} - w.Major0);

  // Steps k must keep to so that the minor coordinate stays on the screen.
  const int64_t kLow = w.MinorStep > 0 ? -int64_t{w.Minor0} : int64_t{w.Minor0} - w.MinorLimit;
  const int64_t kHigh = w.MinorStep > 0 ? int64_t{w.MinorLimit} - w.Minor0 : int64_t{w.Minor0};
  if (w.DMinor == 0) {
    if (kLow > 0 || kHigh < 0) return;
  } else {
    first = std::max(first, w.FirstStepWithK(kLow));
    last = std::min(last, w.FirstStepWithK(kHigh + 1) - 1);
  }
  if (first > last) return;

  const int64_t twoMajor = 2 * int64_t{w.DMajor};
  const int64_t numerator = 2 * int64_t{w.DMinor} * first + w.DMajor - w.Tie();
  const int64_t k = FloorDiv(numerator, twoMajor);

  // On the visible span every value below fits in 32 bits; the index stays an integer so that
  // the step after the last pixel never forms a pointer outside the screen.
  const int32_t twoMajor32 = static_cast<int32_t>(twoMajor);
  const int32_t twoMinor = 2 * w.DMinor;
  int32_t error = static_cast<int32_t>(numerator - k * twoMajor);  // 0 <= error < twoMajor
  const ptrdiff_t minorDelta = w.MinorStep * w.MinorStride;
  ptrdiff_t index = static_cast<ptrdiff_t>(w.Major0 + first) * w.MajorStride +
                    static_cast<ptrdiff_t>(w.Minor0 + w.MinorStep * k) * w.MinorStride;
  uint8_t* const pixels = frame.Pixels.data();

  for (int64_t n = last - first + 1; n > 0; --n) {
    pixels[index] = color;
    index += w.MajorStride;
    error += twoMinor;
    if (error >= twoMajor32) {
      error -= twoMajor32;
      index += minorDelta;
    }
  }
}

}  // namespace

void DrawLine(Framebuffer& frame, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t color) {
  constexpr int32_t MaxX = Framebuffer::Width - 1;
  constexpr int32_t MaxY = Framebuffer::Height - 1;
  int32_t ax = x1, ay = y1, bx = x2, by = y2;
  const int32_t adx = ax < bx ? bx - ax : ax - bx;
  const int32_t ady = ay < by ? by - ay : ay - by;

  if (adx == 0 && ady == 0) {
    if (ax >= 0 && ax <= MaxX && ay >= 0 && ay <= MaxY) frame.At(ax, ay) = color;
    return;
  }

  if (adx >= ady) {
    if (bx < ax) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
    if (ady == 0) {  // a row: one fill
      if (ay < 0 || ay > MaxY || bx < 0 || ax > MaxX) return;
      uint8_t* row = &frame.At(0, ay);
      std::fill(row + std::max(ax, 0), row + std::min(bx, MaxX) + 1, color);
      return;
    }
    RunWalk(frame, Walk{ax, ay, adx, ady, by > ay ? 1 : -1, MaxX, MaxY, 1, Framebuffer::Width},
            color);
  } else {
    if (by < ay) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
    RunWalk(frame, Walk{ay, ax, ady, adx, bx > ax ? 1 : -1, MaxY, MaxX, Framebuffer::Width, 1},
            color);
  }
}

void DrawText(Framebuffer& frame, int x, int y, std::string_view text, uint8_t color) {
  constexpr int GlyphSize = 8;
  if (y <= -GlyphSize || y >= Framebuffer::Height) return;
  const int rowFirst = std::max(0, -y);
  const int rowLast = std::min(GlyphSize - 1, Framebuffer::Height - 1 - y);

  // 64 bits, so that advancing from any int x along any text cannot overflow.
  int64_t left = x;
  for (const char c : text) {
    if (left >= Framebuffer::Width) break;
    if (left > -GlyphSize) {
      const uint8_t* rows = GlyphRows(c);  // blank for characters without a glyph
      const int colFirst = static_cast<int>(std::max<int64_t>(0, -left));
      const int colLast =
          static_cast<int>(std::min<int64_t>(GlyphSize - 1, Framebuffer::Width - 1 - left));
      const int px = static_cast<int>(left);
      for (int row = rowFirst; row <= rowLast; ++row) {
        const unsigned bits = rows[row];
        if (bits == 0) continue;
        uint8_t* line = &frame.At(0, y + row);
        for (int col = colFirst; col <= colLast; ++col) {
          if (bits & (0x80u >> col)) line[px + col] = color;
        }
      }
    }
    left += GlyphSize;
  }
}
