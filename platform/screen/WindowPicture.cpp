// The window's picture of the screen: placement, the rectangles around what changed, and the
// changed pixels painted at the scale into the caller's pixels.
#include "WindowPicture.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

namespace {

constexpr int ScreenWidth = Framebuffer::Width;
constexpr int ScreenHeight = Framebuffer::Height;

uint64_t Word(const uint8_t* at) {
  uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

bool SameWord(const uint8_t* a, const uint8_t* b) { return Word(a) == Word(b); }

// Which byte of a word read from memory, counted from its low end, holds the byte at the
// given offset: the same on a little-endian machine, the other way round on a big-endian one.
constexpr int ByteInWord(int offset) {
  return std::endian::native == std::endian::little ? offset : 7 - offset;
}

// The memory offset of the first byte in which two words differ, from their difference
// (not 0).
int FirstChangedByte(uint64_t differ) {
  if constexpr (std::endian::native == std::endian::little) {
    return std::countr_zero(differ) / 8;
  } else {
    return std::countl_zero(differ) / 8;
  }
}

// The offset in memory of the last byte in which two words differ, from their difference
// (not 0).
int LastChangedByte(uint64_t differ) {
  if constexpr (std::endian::native == std::endian::little) {
    return (63 - std::countl_zero(differ)) / 8;
  } else {
    return 7 - std::countr_zero(differ) / 8;
  }
}

// The first and one past the last column in which two rows differ; an empty span when they
// are the same. Compared eight columns at a time.
std::pair<int, int> ChangedColumns(const uint8_t* before, const uint8_t* after) {
  constexpr int Step = 8;
  if (std::memcmp(before, after, ScreenWidth) == 0) return {0, 0};
  int left = 0;
  while (SameWord(before + left, after + left)) left += Step;
  while (before[left] == after[left]) ++left;
  int right = ScreenWidth;
  while (SameWord(before + right - Step, after + right - Step)) right -= Step;
  while (before[right - 1] == after[right - 1]) --right;
  return {left, right};
}

}  // namespace

PicturePlacement PlaceInWindow(int width, int height) {
  PicturePlacement place;
  place.Scale = std::max(1, std::min(width / ScreenWidth, height / ScreenHeight));
  place.Left = std::max(0, (width - ScreenWidth * place.Scale) / 2);
  place.Top = std::max(0, (height - ScreenHeight * place.Scale) / 2);
  place.Columns = std::min(ScreenWidth, (width - place.Left) / place.Scale);
  place.Rows = std::min(ScreenHeight, (height - place.Top) / place.Scale);
  return place;
}

void WindowPicture::SetPixelTable(const std::array<uint32_t, 16>& pixels) {
  for (size_t i = 0; i < pixels_.size(); ++i) {
    pixels_[i] = pixels[i & 0x0F];
    pairs_[i] = uint64_t{pixels_[i]} << 32 | pixels_[i];
  }
}

void WindowPicture::Keep(const uint8_t* colors) {
  if (colors == nullptr) {
    shown_.fill(0);
  } else {
    std::copy_n(colors, shown_.size(), shown_.begin());
  }
}

void WindowPicture::PaintWhole(const PictureTarget& target, const uint8_t* colors) {
  if (colors == nullptr) {
    whole_ = shown_;
    colors = whole_.data();
  }
  // All black, borders and screen alike, is the screen in colour 0: the picture goes on as its
  // difference from that.
  for (int y = 0; y < target.Height; ++y) {
    auto* row =
        reinterpret_cast<uint32_t*>(target.Pixels + static_cast<ptrdiff_t>(y) * target.Pitch);
    std::fill_n(row, target.Width, pixels_[0]);
  }
  shown_.fill(0);
  spans_.fill(Span{0, ScreenWidth});
  Paint(target, PlaceInWindow(target.Width, target.Height), colors, 0, ScreenHeight);
  // All of the target is sent; the cells noted on the way are not.
  std::fill(cells_.begin() + firstCell_, cells_.begin() + std::max(firstCell_, endCell_), Box{});
  firstCell_ = Cells;
  endCell_ = 0;
}

int WindowPicture::PaintChanges(const PictureTarget& target, const uint8_t* colors, Rects& rects) {
  const PicturePlacement place = PlaceInWindow(target.Width, target.Height);
  boxCount_ = 0;
  openCount_ = 0;
  for (int band = 0; band < ScreenHeight; band += BandRows) {
    int top = -1;
    int bottom = 0;
    for (int y = band; y < band + BandRows; ++y) {
      const size_t row = static_cast<size_t>(y) * ScreenWidth;
      const auto [first, last] = ChangedColumns(shown_.data() + row, colors + row);
      spans_[static_cast<size_t>(y)] =
          Span{static_cast<int16_t>(first), static_cast<int16_t>(last)};
      if (first == last) continue;
      if (top < 0) top = y;
      bottom = y + 1;
    }
    if (top < 0) {
      openCount_ = 0;
      continue;
    }
    Paint(target, place, colors, top, bottom);
    JoinCells(band, place.Scale);
  }

  // Into the target's pixels, cut to what it shows; a rectangle wholly outside is not sent.
  const int scale = place.Scale;
  int sent = 0;
  for (int i = 0; i < boxCount_; ++i) {
    const Box& box = boxes_[static_cast<size_t>(i)];
    const int right = std::min<int>(box.Right, place.Columns);
    const int bottom = std::min<int>(box.Bottom, place.Rows);
    if (right <= box.Left || bottom <= box.Top) continue;
    rects[static_cast<size_t>(sent++)] =
        PictureRect{place.Left + box.Left * scale, place.Top + box.Top * scale,
                    (right - box.Left) * scale, (bottom - box.Top) * scale};
  }
  return sent;
}

// What sending a rectangle of the screen costs at a scale, in pixels of the window.
int64_t WindowPicture::Cost(const Box& box, int scale) {
  const int64_t rows = int64_t{box.Bottom - box.Top} * scale;
  return RectCost + rows * RowCost + rows * (box.Right - box.Left) * scale;
}

WindowPicture::Box WindowPicture::Joined(const Box& a, const Box& b) {
  return Box{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
             std::max(a.Bottom, b.Bottom)};
}

// The cells of the band that begins at bandTop joined into rectangles from left to right: a
// cell joins the rectangle before it while the two together cost less to send than apart.
void WindowPicture::JoinCells(int bandTop, int scale) {
  reachingCount_ = 0;
  Box current{};
  bool holding = false;
  for (int cell = firstCell_; cell < endCell_; ++cell) {
    Box& next = cells_[static_cast<size_t>(cell)];
    if (next.Left == next.Right) continue;
    const Box box = next;
    next = Box{};
    if (!holding) {
      current = box;
      holding = true;
      continue;
    }
    const Box joined = Joined(current, box);
    if (Cost(joined, scale) <= Cost(current, scale) + Cost(box, scale)) {
      current = joined;
    } else {
      Send(current, bandTop, scale);
      current = box;
    }
  }
  if (holding) Send(current, bandTop, scale);
  firstCell_ = Cells;
  endCell_ = 0;
  std::copy_n(reaching_.begin(), reachingCount_, open_.begin());
  openCount_ = reachingCount_;
}

// A rectangle of the band that begins at bandTop among those to send: grown into one of the
// band above that it touches where the two together cost less than apart, else a new one;
// when there are MaxRects already, into the last of them.
void WindowPicture::Send(const Box& box, int bandTop, int scale) {
  const bool reachesBottom = box.Bottom == bandTop + BandRows;
  const auto note = [&](int index) {
    if (reachesBottom && reachingCount_ < MaxRects) {
      reaching_[static_cast<size_t>(reachingCount_++)] = static_cast<int16_t>(index);
    }
  };
  if (box.Top == bandTop) {
    for (int i = 0; i < openCount_; ++i) {
      Box& above = boxes_[static_cast<size_t>(open_[static_cast<size_t>(i)])];
      const Box joined = Joined(above, box);
      if (Cost(joined, scale) <= Cost(above, scale) + Cost(box, scale)) {
        above = joined;
        note(open_[static_cast<size_t>(i)]);
        return;
      }
    }
  }
  if (boxCount_ == MaxRects) {
    Box& last = boxes_[static_cast<size_t>(MaxRects - 1)];
    last = Joined(last, box);
    return;
  }
  boxes_[static_cast<size_t>(boxCount_)] = box;
  note(boxCount_);
  ++boxCount_;
}

// The pixels of the rows top to bottom that differ from the picture shown, onto the target
// and into the picture shown, and the cells they fall in noted; the rest of the target is not
// touched, so that only the lines that moved cost memory traffic. Each row is looked at only
// within its span of changed columns, a cell (eight columns) at a time.
void WindowPicture::Paint(const PictureTarget& target, const PicturePlacement& place,
                          const uint8_t* colors, int top, int bottom) {
  if (place.Scale == 1) {
    PaintRows<1>(target, place, colors, top, bottom);
  } else if (place.Scale == 2) {
    PaintRows<2>(target, place, colors, top, bottom);
  } else {
    PaintRows<0>(target, place, colors, top, bottom);
  }
}

// FixedScale 1 or 2 for those scales, where each pixel is one target pixel or two pairs of
// them; 0 for any scale.
template <int FixedScale>
void WindowPicture::PaintRows(const PictureTarget& target, const PicturePlacement& place,
                              const uint8_t* colors, int top, int bottom) {
  static_assert(CellColumns == 8 && ScreenWidth % CellColumns == 0);
  const int scale = FixedScale != 0 ? FixedScale : place.Scale;
  for (int y = top; y < bottom; ++y) {
    const Span span = spans_[static_cast<size_t>(y)];
    const int first = span.First;
    const int last = span.Last;
    if (first == last) continue;
    const size_t row = static_cast<size_t>(y) * ScreenWidth;
    uint8_t* shown = shown_.data() + row;
    const uint8_t* in = colors + row;
    // Columns the target does not show, and rows below it, are only remembered.
    const int painted = y < place.Rows ? std::min(last, place.Columns) : 0;
    unsigned char* start =
        target.Pixels + static_cast<ptrdiff_t>(place.Top + y * scale) * target.Pitch;
    const auto paint = [&](int column) {
      unsigned char* at = start + static_cast<ptrdiff_t>(place.Left + column * scale) * 4;
      if constexpr (FixedScale == 1) {
        std::memcpy(at, &pixels_[in[column]], 4);
      } else if constexpr (FixedScale == 2) {
        const uint64_t pair = pairs_[in[column]];
        std::memcpy(at, &pair, sizeof pair);
        std::memcpy(at + target.Pitch, &pair, sizeof pair);
      } else {
        for (int copy = 0; copy < scale; ++copy, at += target.Pitch) {
          std::fill_n(reinterpret_cast<uint32_t*>(at), scale, pixels_[in[column]]);
        }
      }
    };
    // A cell is a word of the row: the bytes in which the two words differ are the changed
    // pixels, found one after the other from the bits of the words' difference, so the
    // columns that stayed cost nothing one by one.
    const auto y16 = static_cast<int16_t>(y);
    for (int x = first - first % CellColumns; x < last; x += CellColumns) {
      uint64_t differ = Word(shown + x) ^ Word(in + x);
      if (differ == 0) continue;
      std::memcpy(shown + x, in + x, 8);
      const auto left = static_cast<int16_t>(x + FirstChangedByte(differ));
      const auto right = static_cast<int16_t>(x + LastChangedByte(differ) + 1);
      const int cell = x / CellColumns;
      Box& box = cells_[static_cast<size_t>(cell)];
      if (box.Left == box.Right) {
        box = Box{left, y16, right, static_cast<int16_t>(y16 + 1)};
        firstCell_ = std::min(firstCell_, cell);
        endCell_ = std::max(endCell_, cell + 1);
      } else {
        box.Left = std::min(box.Left, left);
        box.Right = std::max(box.Right, right);
        box.Bottom = static_cast<int16_t>(y16 + 1);
      }
      while (differ != 0) {
        const int byte = FirstChangedByte(differ);
        if (x + byte >= painted) break;
        paint(x + byte);
        differ &= ~(uint64_t{0xFF} << (8 * ByteInWord(byte)));
      }
    }
  }
}
