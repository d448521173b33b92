// The picture a window shows of the screen: placed at the largest whole scale that fits, with
// black around it, and painted into a caller's 32-bit pixels so that only the pixels that
// changed since the last picture are written and only the bands around them need sending.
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
  // Rows are compared and sent in bands, each with its own rectangle around what changed, so
  // that what is sent follows the models' outline rather than one rectangle around them all.
  static constexpr int BandRows = 16;
  static constexpr int MaxRects = Framebuffer::Height / BandRows;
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
  // target to send, one per band that changed and cut to what the target shows, go to rects;
  // returns how many there are.
  int PaintChanges(const PictureTarget& target, const uint8_t* colors, Rects& rects);

 private:
  using Pixels = std::array<uint8_t, static_cast<size_t>(Framebuffer::Width) * Framebuffer::Height>;

  PictureRect Paint(const PictureTarget& target, const PicturePlacement& place,
                    const uint8_t* colors, int left, int top, int right, int bottom);
  template <int FixedScale>
  void PaintRows(const PictureTarget& target, const PicturePlacement& place, const uint8_t* colors,
                 int top, int bottom);

  // The columns of a row that changed, first and one past the last.
  struct Span {
    int16_t First = 0;
    int16_t Last = 0;
  };

  Pixels shown_{};
  Pixels whole_{};                                 // the picture shown, while it is painted again
  std::array<Span, Framebuffer::Height> spans_{};  // of the rows being painted
  // Each colour number's pixel for every byte value, so that no colour number needs masking,
  // and two of each side by side for the scale of 2.
  std::array<uint32_t, 256> pixels_{};
  std::array<uint64_t, 256> pairs_{};
};
