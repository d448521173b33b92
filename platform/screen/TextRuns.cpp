// Text runs kept beside the framebuffer, and whether the framebuffer still shows them.
#include "TextRuns.h"

#include <algorithm>

#include "Raster.h"

namespace {

constexpr int GlyphSize = 8;

}  // namespace

bool GlyphIntact(const Framebuffer& frame, const TextRun& run, size_t index) {
  if (index >= run.Text.size()) return false;
  const int left = run.X + GlyphSize * static_cast<int>(index);
  const int top = run.Y;
  if (left < 0 || top < 0 || left + GlyphSize > Framebuffer::Width ||
      top + GlyphSize > Framebuffer::Height) {
    return false;
  }
  const uint8_t* rows = GlyphRows(run.Text[index]);
  for (int row = 0; row < GlyphSize; ++row) {
    for (int column = 0; column < GlyphSize; ++column) {
      const bool set = (rows[row] & (0x80 >> column)) != 0;
      if (frame.At(left + column, top + row) != (set ? run.Color : 0)) return false;
    }
  }
  return true;
}

void TextRuns::Add(int x, int y, uint8_t color, std::string_view text) {
  if (y + GlyphSize <= 0 || y >= Framebuffer::Height) return;
  // The characters from the first whose right edge is on the screen to the last whose left
  // edge is; 64-bit, so no length or position can overflow.
  const int64_t count = static_cast<int64_t>(text.size());
  const int64_t first = x >= 0 ? 0 : (-int64_t{x}) / GlyphSize;
  const int64_t end =
      std::min<int64_t>(count, (Framebuffer::Width - int64_t{x} + GlyphSize - 1) / GlyphSize);
  if (first >= end) return;

  TextRun run;
  run.X = static_cast<int16_t>(x + GlyphSize * first);
  run.Y = static_cast<int16_t>(y);
  run.Color = color;
  run.Text.assign(text.substr(static_cast<size_t>(first), static_cast<size_t>(end - first)));
  std::erase(runs_, run);
  if (runs_.size() == Capacity) runs_.erase(runs_.begin());
  runs_.push_back(std::move(run));
}
