// The window's picture of the screen: placement, the bands that changed, and the changed pixels
// painted at the scale into the caller's pixels.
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
  Paint(target, PlaceInWindow(target.Width, target.Height), colors, 0, 0, ScreenWidth,
        ScreenHeight);
}

int WindowPicture::PaintChanges(const PictureTarget& target, const uint8_t* colors, Rects& rects) {
  const PicturePlacement place = PlaceInWindow(target.Width, target.Height);
  int sent = 0;
  for (int band = 0; band < ScreenHeight; band += BandRows) {
    int top = -1;
    int bottom = 0;
    int left = ScreenWidth;
    int right = 0;
    for (int y = band; y < band + BandRows; ++y) {
      const size_t row = static_cast<size_t>(y) * ScreenWidth;
      const auto [first, last] = ChangedColumns(shown_.data() + row, colors + row);
      spans_[static_cast<size_t>(y)] =
          Span{static_cast<int16_t>(first), static_cast<int16_t>(last)};
      if (first == last) continue;
      if (top < 0) top = y;
      bottom = y + 1;
      left = std::min(left, first);
      right = std::max(right, last);
    }
    if (top < 0) continue;
    const PictureRect area = Paint(target, place, colors, left, top, right, bottom);
    if (area.W > 0 && area.H > 0) rects[static_cast<size_t>(sent++)] = area;
  }
  return sent;
}

// The pixels of one rectangle of the screen that differ from the picture shown, onto the
// target and into the picture shown; the rest of the target is not touched, so that only the
// lines that moved cost memory traffic. Each row is looked at only within its span of changed
// columns, eight columns at a time where they are the same. Returns the target's rectangle to
// send, cut to what the target shows.
PictureRect WindowPicture::Paint(const PictureTarget& target, const PicturePlacement& place,
                                 const uint8_t* colors, int left, int top, int right, int bottom) {
  if (place.Scale == 2) {
    PaintRows<2>(target, place, colors, top, bottom);
  } else {
    PaintRows<0>(target, place, colors, top, bottom);
  }
  const int scale = place.Scale;
  const int shownRight = std::min(right, place.Columns);
  const int shownBottom = std::min(bottom, place.Rows);
  if (shownRight <= left || shownBottom <= top) return PictureRect{};
  return PictureRect{place.Left + left * scale, place.Top + top * scale,
                     (shownRight - left) * scale, (shownBottom - top) * scale};
}

// FixedScale 2 for the scale of 2, where each pixel is two pairs of target pixels; 0 for any
// scale.
template <int FixedScale>
void WindowPicture::PaintRows(const PictureTarget& target, const PicturePlacement& place,
                              const uint8_t* colors, int top, int bottom) {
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
    const int painted = y < place.Rows ? std::min(last, place.Columns) : first;
    unsigned char* start =
        target.Pixels + static_cast<ptrdiff_t>(place.Top + y * scale) * target.Pitch;
    const auto paint = [&](int column) {
      unsigned char* at = start + static_cast<ptrdiff_t>(place.Left + column * scale) * 4;
      if constexpr (FixedScale == 2) {
        const uint64_t pair = pairs_[in[column]];
        std::memcpy(at, &pair, sizeof pair);
        std::memcpy(at + target.Pitch, &pair, sizeof pair);
      } else {
        for (int copy = 0; copy < scale; ++copy, at += target.Pitch) {
          std::fill_n(reinterpret_cast<uint32_t*>(at), scale, pixels_[in[column]]);
        }
      }
    };
    // Eight columns at a time: the bytes in which the two words differ are the changed pixels,
    // found one after the other from the bits of the words' difference, so the columns that
    // stayed cost nothing one by one.
    int x = first;
    for (; x + 8 <= painted; x += 8) {
      uint64_t differ = Word(shown + x) ^ Word(in + x);
      if (differ == 0) continue;
      std::memcpy(shown + x, in + x, 8);
      do {
        const int byte = FirstChangedByte(differ);
        paint(x + byte);
        differ &= ~(uint64_t{0xFF} << (8 * ByteInWord(byte)));
      } while (differ != 0);
    }
    for (; x < painted; ++x) {
      if (shown[x] != in[x]) {
        shown[x] = in[x];
        paint(x);
      }
    }
    if (x < last) std::copy(in + x, in + last, shown + x);
  }
}
