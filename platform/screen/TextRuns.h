// The text the graphics library wrote with OutTextXY, kept beside the framebuffer: where each
// run starts, its colour and its characters. A display with characters of its own (a
// terminal) writes a run as text wherever the framebuffer still shows it exactly as drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Framebuffer.h"

struct TextRun {
  // The top left corner of the first character, in pixels; characters are 8 pixels apart.
  int16_t X = 0;
  int16_t Y = 0;
  uint8_t Color = 0;
  // Only the characters that reach the screen, so a run is never longer than a pixel row.
  std::string Text;

  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// True when every pixel of the run's character at index is as the text drew it on a black
// screen: the glyph's set pixels in the run's colour, its other pixels black. A character that
// the screen's edge cuts is never intact, since part of it is not shown.
bool GlyphIntact(const Framebuffer& frame, const TextRun& run, size_t index);

// The runs written since graphics started, oldest first. Writing the same run again moves it
// to the end; past Capacity the oldest is forgotten, which only means it is shown as pixels.
class TextRuns {
 public:
  static constexpr size_t Capacity = 64;

  // Keeps a run of text written at (x, y), as DrawText clips it: nothing when none of its
  // pixels can reach the screen.
  void Add(int x, int y, uint8_t color, std::string_view text);
  void Clear() { runs_.clear(); }
  std::span<const TextRun> Runs() const { return runs_; }

 private:
  std::vector<TextRun> runs_;
};
