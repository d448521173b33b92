// The picture a window shows of the screen: placed at the largest whole scale that fits, with
// black around it, and painted into a caller's 32-bit pixels so that only the pixels that
// changed since the last picture are written and only a few rectangles close around them need
// sending.
// Pure memory work: no window is needed, so it can be checked pixel for pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "Framebuffer.h"

// Where the screen sits in a window: the largest whole scale that fits (at least 1), centred,
// with what does not fit (a window smaller than the screen) cut off at the right and bottom.
struct PicturePlacement {
  int Scale = 1;
  int Left = 0;
  int Top = 0;
  int Columns = 0;  // how much of the screen is shown
  int Rows = 0;

  friend bool operator==(const PicturePlacement&, const PicturePlacement&) = default;
};

PicturePlacement PlaceInWindow(int width, int height);

// 32-bit pixels owned by the caller, row by row, Pitch bytes from one row to the next.
struct PictureTarget {
  unsigned char* Pixels = nullptr;
  int Pitch = 0;
  int Width = 0;
  int Height = 0;
};

// A rectangle of the target, in its pixels.
struct PictureRect {
  int X = 0;
  int Y = 0;
  int W = 0;
  int H = 0;
};

class WindowPicture {
 public:
  // Rows are compared in bands, and each band's changes are noted in cells of CellColumns
  // columns; the cells are joined into rectangles, side by side and with the band above, only
  // while a joined rectangle costs the window system less than the two apart would: at a large
  // scale a rectangle closes early, since every pixel of it is many pixels of the window.
  static constexpr int BandRows = 16;
  static constexpr int CellColumns = 8;
  // What sending a rectangle costs the window system, in the time it takes to copy a pixel of
  // the window: a request, and each of its rows (an X server with shared memory took about
  // 870 ns a request, 7 ns a row and 0.35 ns a pixel).
  static constexpr int64_t RectCost = 2500;
  static constexpr int64_t RowCost = 20;
  // Changes that would need more rectangles than this are sent in fewer, larger ones.
  static constexpr int MaxRects = 256;
  using Rects = std::array<PictureRect, MaxRects>;

  // The target's pixel for each colour number, in the target's own format; colour 0 is also
  // the black around the picture.
  void SetPixelTable(const std::array<uint32_t, 16>& pixels);

  // Takes the target to show these colour numbers without painting them (nullptr: all colour
  // 0), for a picture that is to be painted whole later.
  void Keep(const uint8_t* colors);

  // The colour numbers the target shows, as far as this picture knows.
  const uint8_t* Shown() const { return shown_.data(); }

  // The whole target in black, then the picture on it; nullptr paints the picture shown again.
  // All of the target is to be sent.
  void PaintWhole(const PictureTarget& target, const uint8_t* colors);

  // Only the pixels that differ from the picture shown, onto the target. The rectangles of the
  // target to send, which hold every pixel that changed and are cut to what the target shows,
  // go to rects; returns how many there are.
  int PaintChanges(const PictureTarget& target, const uint8_t* colors, Rects& rects);

 private:
  using Pixels = std::array<uint8_t, static_cast<size_t>(Framebuffer::Width) * Framebuffer::Height>;

  // A rectangle of the screen: its first column and row, and one past its last.
  struct Box {
    int16_t Left = 0;
    int16_t Top = 0;
    int16_t Right = 0;
    int16_t Bottom = 0;
  };
  static constexpr int Cells = Framebuffer::Width / CellColumns;
  static int64_t Cost(const Box& box, int scale);
  static Box Joined(const Box& a, const Box& b);

  void Paint(const PictureTarget& target, const PicturePlacement& place, const uint8_t* colors,
             int top, int bottom);
  template <int FixedScale>
  void PaintRows(const PictureTarget& target, const PicturePlacement& place, const uint8_t* colors,
                 int top, int bottom);
  void JoinCells(int bandTop, int scale);
  void Send(const Box& box, int bandTop, int scale);

  // The columns of a row that changed, first and one past the last.
  struct Span {
    int16_t First = 0;
    int16_t Last = 0;
  };

  Pixels shown_{};
  Pixels whole_{};                                 // the picture shown, while it is painted again
  std::array<Span, Framebuffer::Height> spans_{};  // of the rows being painted
  // What changed in each cell of the band being compared (empty: Left == Right), and the
  // first and one past the last cell that did.
  std::array<Box, Cells> cells_{};
  int firstCell_ = Cells;
  int endCell_ = 0;
  // The rectangles to send so far, in screen pixels; of them, the ones that reach the bottom
  // of the band before (open_) and of the band being joined (reaching_), which a rectangle of
  // the next band may grow.
  std::array<Box, MaxRects> boxes_{};
  int boxCount_ = 0;
  std::array<int16_t, MaxRects> open_{};
  int openCount_ = 0;
  std::array<int16_t, MaxRects> reaching_{};
  int reachingCount_ = 0;
  // Each colour number's pixel for every byte value, so that no colour number needs masking,
  // and two of each side by side for the scale of 2.
  std::array<uint32_t, 256> pixels_{};
  std::array<uint64_t, 256> pairs_{};
};
