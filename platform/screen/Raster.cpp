// Lines and 8 x 8 text on the framebuffer, clipped to the screen in integer terms.
#include "Raster.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr int32_t MaxX = Framebuffer::Width - 1;
constexpr int32_t MaxY = Framebuffer::Height - 1;
// Lines shorter than this along their major axis are drawn a pixel at a time from a
// fixed-point slope in 32 bits, which costs less than cutting them into runs, unless they are
// so shallow that their runs of RunsFrom pixels or more take a store each.
constexpr int32_t ShortLine = 128;
constexpr int32_t RunsFrom = 8;

constexpr int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  const int64_t q = a / b;
  return (a % b < 0) ? q - 1 : q;
}

constexpr int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// A line is drawn along its major axis (the one with the larger extent), from the end with the
// smaller major coordinate: step i, from 0 to DMajor, sets the pixel at major coordinate
// Major0 + i and minor coordinate Minor0 + MinorStep * k(i), with
//   k(i) = floor((2 * DMinor * i + DMajor - Tie) / (2 * DMajor)),
// the pixel nearest the true line. An exact half goes to the smaller minor coordinate whichever
// way the line runs (Tie = 1 when the minor coordinate grows with i, 0 when it falls); with the
// fixed starting end that makes the pixels a property of the segment alone, so the two orders
// of the ends set the same pixels.
//
// The steps that share a minor coordinate k form one run along the major axis, from
//   f(k) = ceil((2 * DMajor * k - DMajor + Tie) / (2 * DMinor))
// up to f(k + 1) - 1. With DMajor = q * DMinor + r, a whole run has q or q + 1 pixels, and
// which one follows from the integer error e(k) = 2 * DMinor * f(k) - (2 * DMajor * k -
// DMajor + Tie), 0 <= e(k) < 2 * DMinor: run k is the longer one exactly when e(k) < 2 * r,
// and e(k + 1) = e(k) - 2 * r, plus 2 * DMinor after a longer run. Only the first and the last
// run can be cut short, by the line's ends or by the screen's edge.
struct Walk {
  int32_t Major0, Minor0;
  int32_t DMajor, DMinor;  // DMajor >= DMinor >= 0, DMajor >= 1
  int32_t MinorStep;       // +1 or -1
  int32_t MajorLimit, MinorLimit;
  ptrdiff_t MajorStride, MinorStride;

  int32_t Tie() const { return MinorStep > 0 ? 1 : 0; }

  // f(k): the first step at which k(i) >= kMin (k never decreases along the walk).
  int64_t FirstStepWithK(int64_t kMin) const {
    return CeilDiv(2 * int64_t{DMajor} * kMin - DMajor + Tie(), 2 * int64_t{DMinor});
  }
};

// The runs of one line that lie on the screen, ready to draw: a first run, whole runs in the
// middle and a last run. Index counts pixels from the top left and stays an integer, so that
// the step after the last pixel never forms a pointer outside the screen.
struct Runs {
  ptrdiff_t Index;           // the first pixel of the first run
  ptrdiff_t MajorStride;     // from one pixel of a run to the next
  ptrdiff_t MinorDelta;      // from the end of a run to the start of the next one
  int32_t FirstLength;       // >= 1
  int32_t MiddleRuns;        // whole runs between the first and the last
  int32_t LastLength;        // >= 1
  int32_t Error;             // e of the first whole run
  int32_t Short, Remainder;  // q and 2 * r
  int32_t TwoMinor;
};

// Stores along a run: a row of bytes, or a column with the screen's width as stride. A run of
// W to 2W pixels is W pixels from each end, which may overlap; the width is chosen once per
// line, so the runs of a line take no branch on their length. Pixels and colour are passed
// as values, never read through a reference: the pixels are bytes, which may alias anything in
// memory, and every store would have them read again.
template <bool AlongX>
constexpr ptrdiff_t MajorStep = AlongX ? 1 : Framebuffer::Width;

// W pixels from index on, W <= 16; pattern holds the colour in each of its bytes.
template <bool AlongX, int W>
inline void Block(uint8_t* pixels, ptrdiff_t index, uint64_t pattern) {
  if constexpr (AlongX && W == 16) {
    std::memcpy(pixels + index, &pattern, 8);
    std::memcpy(pixels + index + 8, &pattern, 8);
  } else if constexpr (AlongX) {
    std::memcpy(pixels + index, &pattern, W);
  } else {
    for (int j = 0; j < W; ++j)
      pixels[index + j * MajorStep<AlongX>] = static_cast<uint8_t>(pattern);
  }
}

// A run of 1 to 2W pixels.
template <bool AlongX, int W>
inline void Span(uint8_t* pixels, ptrdiff_t index, int32_t length, uint64_t pattern) {
  if constexpr (W > 1) {
    if (length < W) return Span<AlongX, W / 2>(pixels, index, length, pattern);
  }
  Block<AlongX, W>(pixels, index, pattern);
  Block<AlongX, W>(pixels, index + (length - W) * MajorStep<AlongX>, pattern);
}

// A run of any length.
template <bool AlongX>
inline void AnySpan(uint8_t* pixels, ptrdiff_t index, int32_t length, uint8_t color) {
  if constexpr (AlongX) {
    std::memset(pixels + index, color, static_cast<size_t>(length));
  } else {
    for (; length > 0; --length, index += MajorStep<AlongX>) pixels[index] = color;
  }
}

// The first or the last run of a line, 1 to q + 1 pixels.
template <bool AlongX, int W>
inline void EndRun(uint8_t* pixels, ptrdiff_t index, int32_t length, uint64_t pattern) {
  if constexpr (W == 0) {
    AnySpan<AlongX>(pixels, index, length, static_cast<uint8_t>(pattern));
  } else {
    Span<AlongX, W>(pixels, index, length, pattern);
  }
}

// The runs of a line of more than one run, whole runs of q pixels with W <= q < 2W, or of any
// length with W = 0.
template <bool AlongX, int W>
void DrawRunsOf(uint8_t* pixels, const Runs& r, uint8_t color) {
  constexpr ptrdiff_t Stride = MajorStep<AlongX>;
  const uint64_t pattern = uint64_t{color} * 0x0101010101010101u;
  const ptrdiff_t minorDelta = r.MinorDelta;
  const int32_t lastLength = r.LastLength;
  ptrdiff_t index = r.Index;
  EndRun<AlongX, W>(pixels, index, r.FirstLength, pattern);
  index += r.FirstLength * Stride + minorDelta;

  // Run k is the longer one exactly when e(k) < 2r. The loop keeps d = e(k) - 2r, whose sign
  // says it, and steps it by a select rather than a branch that lines of every slope would
  // keep mispredicting.
  int32_t d = r.Error - r.Remainder;
  const int32_t afterLonger = r.TwoMinor - r.Remainder, afterShorter = -r.Remainder;
  const int32_t q = r.Short;
  for (int32_t n = r.MiddleRuns; n > 0; --n) {
    const bool longer = d < 0;
    const int32_t length = q + longer;
    d = longer ? d + afterLonger : d + afterShorter;
    if constexpr (W == 0) {
      AnySpan<AlongX>(pixels, index, length, color);
    } else {
      Block<AlongX, W>(pixels, index, pattern);
      Block<AlongX, W>(pixels, index + (length - W) * Stride, pattern);
    }
    index += length * Stride + minorDelta;
  }
  EndRun<AlongX, W>(pixels, index, lastLength, pattern);
}

[[gnu::noinline]] void DrawRuns(Framebuffer& frame, const Runs& r, uint8_t color) {
  uint8_t* const pixels = frame.Pixels.data();
  const int32_t q = r.Short;
  if (r.MajorStride == 1) {
    return q < 2    ? DrawRunsOf<true, 1>(pixels, r, color)
           : q < 4  ? DrawRunsOf<true, 2>(pixels, r, color)
           : q < 8  ? DrawRunsOf<true, 4>(pixels, r, color)
           : q < 16 ? DrawRunsOf<true, 8>(pixels, r, color)
           : q < 32 ? DrawRunsOf<true, 16>(pixels, r, color)
                    : DrawRunsOf<true, 0>(pixels, r, color);
  }
  return q < 2   ? DrawRunsOf<false, 1>(pixels, r, color)
         : q < 4 ? DrawRunsOf<false, 2>(pixels, r, color)
         : q < 8 ? DrawRunsOf<false, 4>(pixels, r, color)
                 : DrawRunsOf<false, 0>(pixels, r, color);
}

// One run: the whole line, or all of it that is on the screen.
void DrawOneRun(Framebuffer& frame, ptrdiff_t index, ptrdiff_t majorStride, int32_t length,
                uint8_t color) {
  if (majorStride == 1) {
    AnySpan<true>(frame.Pixels.data(), index, length, color);
  } else {
    AnySpan<false>(frame.Pixels.data(), index, length, color);
  }
}

// A line with both ends on the screen, from the end with the smaller major coordinate.
struct WholeLine {
  ptrdiff_t Index;  // of the starting end
  int32_t DMajor, DMinor;
  int32_t Tie;
  ptrdiff_t MajorStride, MinorDelta;
};

// All of the line is drawn, so the first and the last run follow from q alone (f(1) =
// floor((DMajor + Tie - 1) / (2 * DMinor)) + 1, and the last run has floor((DMajor - Tie) /
// (2 * DMinor)) + 1 pixels): one division for the lot. DMinor >= 1.
Runs WholeRuns(const WholeLine& w) {
  const int32_t q = w.DMajor / w.DMinor;
  const int32_t r = w.DMajor - q * w.DMinor;
  // floor(DMajor / (2 DMinor)) = floor(q / 2); floor((DMajor - 1) / (2 DMinor)) is the same
  // unless the division is exact, when it is floor((q - 1) / 2).
  const int32_t half = q / 2;
  const int32_t halfLess = r != 0 ? half : (q - 1) / 2;
  Runs runs{};
  runs.Index = w.Index;
  runs.MajorStride = w.MajorStride;
  runs.MinorDelta = w.MinorDelta;
  runs.FirstLength = (w.Tie != 0 ? half : halfLess) + 1;
  runs.LastLength = (w.Tie != 0 ? halfLess : half) + 1;
  runs.MiddleRuns = w.DMinor - 1;
  runs.TwoMinor = 2 * w.DMinor;
  runs.Error = runs.TwoMinor * runs.FirstLength - w.DMajor - w.Tie;
  runs.Short = q;
  runs.Remainder = 2 * r;
  return runs;
}

// Lines a pixel at a time, k(i) taken from a fixed-point slope: with F fraction bits,
// u = ceil(2^F / DMajor), M = u * DMinor and C = 2^(F - 1) - Tie * floor(floor(2^F / DMajor)
// / 2), the value (i * M + C) / 2^F is never below (2 * DMinor * i + DMajor - Tie) /
// (2 * DMajor) and above it by less than (DMajor^2 + 1) / 2^F. Where that is less than
// 1 / (2 * DMajor), the smallest distance from that value up to the next integer,
// k(i) = (i * M + C) >> F exactly. No step depends on the one before, where a walk with an
// error term waits for each step's compare; that beats runs wherever they are short: on short
// lines and on lines steeper than 1 in 2, whose runs have one or two pixels. The walk sets
// four pixels a turn, each from a position of its own, which quarters the work of counting and
// stepping per pixel. The n % 4 pixels before the first turn are three stores made whatever n
// is, the third repeating the last pixel of a line of two, rather than a branch on n that
// lines of every length would keep mispredicting; the positions past the last pixel are never
// used. DMajor >= 1: a single point is a run.
//
// Along y the minor step is a column, +1 or -1, and is folded into the position: where the
// minor coordinate falls, the position runs down from 2^F - 1 - C, whose arithmetic shift is
// -k(i), so that a pixel's column takes an add and no multiplication. Along x it is a row,
// +Width or -Width, which a multiplication per pixel takes for less than a shift and an add.
template <bool AlongX, int FractionBits>
void FixedPointWalk(Framebuffer& frame, const WholeLine& w, uint64_t up, uint64_t halfDown,
                    uint8_t color) {
  constexpr ptrdiff_t MajorStride = AlongX ? 1 : Framebuffer::Width;
  constexpr uint64_t One = uint64_t{1} << FractionBits;
  uint8_t* const pixels = frame.Pixels.data();
  const uint64_t falls = !AlongX && w.MinorDelta < 0 ? ~uint64_t{0} : 0;
  const uint64_t rising = up * static_cast<uint64_t>(w.DMinor);
  const uint64_t start = One / 2 - static_cast<uint64_t>(w.Tie) * halfDown;
  const uint64_t slope = (rising ^ falls) - falls;
  uint64_t position = (start ^ falls) + (falls & One);
  const ptrdiff_t minorDelta = w.MinorDelta;
  const auto set = [=](ptrdiff_t along, uint64_t at) {
    if constexpr (AlongX) {
      pixels[along + static_cast<ptrdiff_t>(at >> FractionBits) * minorDelta] = color;
    } else {
      pixels[along + (static_cast<int64_t>(at) >> FractionBits)] = color;
    }
  };
  ptrdiff_t along = w.Index;
  const int32_t last = w.DMajor;
  const auto step = [slope](int32_t j) { return static_cast<uint64_t>(j) * slope; };
  const int32_t third = std::min(last, 2);
  set(along, position);
  set(along + MajorStride, position + slope);
  set(along + third * MajorStride, position + step(third));
  const int32_t n = last + 1;
  const int32_t lead = n % 4;
  position += step(lead);
  along += lead * MajorStride;
  for (int32_t turns = n / 4; turns > 0; --turns) {
    set(along, position);
    set(along + MajorStride, position + slope);
    set(along + 2 * MajorStride, position + step(2));
    set(along + 3 * MajorStride, position + step(3));
    position += step(4);
    along += 4 * MajorStride;
  }
}

// The walk along the line's major axis, each with its strides fixed.
template <int FractionBits>
void FixedPointWalk(Framebuffer& frame, const WholeLine& w, uint64_t up, uint64_t halfDown,
                    uint8_t color) {
  if (w.MajorStride == 1) {
    FixedPointWalk<true, FractionBits>(frame, w, up, halfDown, color);
  } else {
    FixedPointWalk<false, FractionBits>(frame, w, up, halfDown, color);
  }
}

// Short lines, their reciprocals from a table.
constexpr int ShortBits = 24;
struct ShortReciprocal {
  uint32_t Up, HalfDown;
};
constexpr std::array<ShortReciprocal, ShortLine> ShortReciprocals = [] {
  constexpr uint32_t One = uint32_t{1} << ShortBits;
  static_assert(2 * ShortLine * (ShortLine * ShortLine + 1) < One);
  std::array<ShortReciprocal, ShortLine> table{};
  for (uint32_t major = 1; major < ShortLine; ++major) {
    const uint32_t down = One / major;
    table[major] = {down + (down * major != One ? 1 : 0), down / 2};
  }
  return table;
}();

template <bool AlongX>
void ShortWalk(Framebuffer& frame, const WholeLine& w, uint8_t color) {
  const ShortReciprocal& r = ShortReciprocals[static_cast<size_t>(w.DMajor)];
  FixedPointWalk<AlongX, ShortBits>(frame, w, r.Up, r.HalfDown, color);
}

// Any line on the screen, with one division.
void SteepWalk(Framebuffer& frame, const WholeLine& w, uint8_t color) {
  constexpr int Bits = 32;
  constexpr uint64_t One = uint64_t{1} << Bits;
  static_assert(2 * uint64_t{Framebuffer::Width} *
                    (uint64_t{Framebuffer::Width} * Framebuffer::Width + 1) <
                One);
  const uint64_t major = static_cast<uint64_t>(w.DMajor);
  const uint64_t down = One / major;
  FixedPointWalk<Bits>(frame, w, down + (down * major != One ? 1 : 0), down / 2, color);
}

// Lines of ShortLine pixels or more along their major axis, and shallow lines of long runs,
// set apart so that short lines start without their registers and stack. The line comes in
// registers, as WholeLine's fields.
[[gnu::noinline]] void DrawLongWholeLine(Framebuffer& frame, ptrdiff_t index, int32_t dMajor,
                                         int32_t dMinor, int32_t tie, ptrdiff_t majorStride,
                                         ptrdiff_t minorDelta, uint8_t color) {
  const WholeLine w{index, dMajor, dMinor, tie, majorStride, minorDelta};
  if (2 * w.DMinor > w.DMajor) {
    SteepWalk(frame, w, color);
  } else if (w.DMinor > 0) {
    DrawRuns(frame, WholeRuns(w), color);
  } else {
    DrawOneRun(frame, w.Index, w.MajorStride, w.DMajor + 1, color);
  }
}

// Both ends on the screen, along the major axis: the starting end and the minor step are
// chosen by masks, not by branches, which lines of every direction would keep mispredicting;
// short lines, the most common in a wireframe, are drawn right here. From the end with the
// smaller major coordinate the minor coordinate grows exactly when dx and dy have the same
// sign; where it does not change at all, which way it would go makes no difference.
template <bool AlongX>
inline void DrawWholeLineAlong(Framebuffer& frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t dx, int32_t dy, int32_t adx, int32_t ady, uint8_t color) {
  constexpr int32_t Stride = Framebuffer::Width;
  constexpr ptrdiff_t MajorStride = AlongX ? 1 : Stride;
  constexpr ptrdiff_t MinorStride = AlongX ? Stride : 1;
  const int32_t first = y1 * Stride + x1;
  const int32_t second = y2 * Stride + x2;
  const ptrdiff_t index = (AlongX ? dx : dy) < 0 ? second : first;
  const int32_t falls = (dx ^ dy) >> 31;  // -1 where the minor coordinate falls, else 0
  const ptrdiff_t minorDelta = (MinorStride ^ falls) - falls;
  const int32_t tie = falls + 1;
  const int32_t dMajor = AlongX ? adx : ady;
  const int32_t dMinor = AlongX ? ady : adx;
  if (dMajor >= ShortLine || (AlongX && RunsFrom * dMinor <= dMajor)) {
    return DrawLongWholeLine(frame, index, dMajor, dMinor, tie, MajorStride, minorDelta, color);
  }
  ShortWalk<AlongX>(frame, WholeLine{index, dMajor, dMinor, tie, MajorStride, minorDelta}, color);
}

inline void DrawWholeLine(Framebuffer& frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          uint8_t color) {
  const int32_t dx = x2 - x1, dy = y2 - y1;
  const int32_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  if (adx >= ady) {
    DrawWholeLineAlong<true>(frame, x1, y1, x2, y2, dx, dy, adx, ady, color);
  } else {
    DrawWholeLineAlong<false>(frame, x1, y1, x2, y2, dx, dy, adx, ady, color);
  }
}

// Clipping only narrows the range of steps: the entry run and its error term are computed
// exactly in 64 bits, so the visible pixels are those of the whole line and drawing needs no
// bounds test.
void ClippedWalk(Framebuffer& frame, const Walk& w, uint8_t color) {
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
  const int64_t kFirst = FloorDiv(2 * int64_t{w.DMinor} * first + w.DMajor - w.Tie(), twoMajor);
  const int64_t kLast = FloorDiv(2 * int64_t{w.DMinor} * last + w.DMajor - w.Tie(), twoMajor);

  // On the visible span every value below fits in 32 bits.
  Runs runs{};
  runs.Index = static_cast<ptrdiff_t>(w.Major0 + first) * w.MajorStride +
               static_cast<ptrdiff_t>(w.Minor0 + w.MinorStep * kFirst) * w.MinorStride;
  runs.MajorStride = w.MajorStride;
  runs.MinorDelta = w.MinorStep * w.MinorStride;
  if (kFirst == kLast) {
    DrawOneRun(frame, runs.Index, runs.MajorStride, static_cast<int32_t>(last - first + 1), color);
    return;
  }
  const int64_t next = w.FirstStepWithK(kFirst + 1);
  const int64_t lastStart = w.FirstStepWithK(kLast);
  runs.FirstLength = static_cast<int32_t>(next - first);
  runs.LastLength = static_cast<int32_t>(last - lastStart + 1);
  runs.MiddleRuns = static_cast<int32_t>(kLast - kFirst - 1);
  runs.TwoMinor = 2 * w.DMinor;
  runs.Error = static_cast<int32_t>(2 * int64_t{w.DMinor} * next -
                                    (twoMajor * (kFirst + 1) - w.DMajor + w.Tie()));
  runs.Short = w.DMajor / w.DMinor;
  runs.Remainder = 2 * (w.DMajor - runs.Short * w.DMinor);
  DrawRuns(frame, runs, color);
}

// A line with an end off the screen, set apart so that lines on the screen start without its
// registers and stack.
[[gnu::noinline]] void DrawClippedLine(Framebuffer& frame, int32_t ax, int32_t ay, int32_t bx,
                                       int32_t by, uint8_t color) {
  const int32_t adx = ax < bx ? bx - ax : ax - bx;
  const int32_t ady = ay < by ? by - ay : ay - by;
  if (adx == 0 && ady == 0) return;  // a point off the screen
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
    ClippedWalk(frame, Walk{ax, ay, adx, ady, by > ay ? 1 : -1, MaxX, MaxY, 1, Framebuffer::Width},
                color);
  } else {
    if (by < ay) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
    ClippedWalk(frame, Walk{ay, ax, ady, adx, bx > ax ? 1 : -1, MaxY, MaxX, Framebuffer::Width, 1},
                color);
  }
}

}  // namespace

void DrawLine(Framebuffer& frame, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t color) {
  // Negative coordinates turn into large unsigned ones: one test per axis for both ends.
  const uint32_t xs = std::max(static_cast<uint32_t>(x1), static_cast<uint32_t>(x2));
  const uint32_t ys = std::max(static_cast<uint32_t>(y1), static_cast<uint32_t>(y2));
  if (static_cast<int>(xs <= uint32_t{MaxX}) & static_cast<int>(ys <= uint32_t{MaxY})) {
    DrawWholeLine(frame, x1, y1, x2, y2, color);
  } else {
    DrawClippedLine(frame, x1, y1, x2, y2, color);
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
