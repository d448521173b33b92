// Pictures of the screen in its 16 colours, written to an open file: indexed PNG stills
// through libpng, and animated GIFs.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Framebuffer.h"

// Writes the screen as an 8-bit indexed PNG whose palette is the 16 VGA colours, so each
// pixel's index is its colour number. False, with the reason, when writing fails.
bool WritePng(std::FILE* out, const Framebuffer& frame, std::string& error);
// The same for a picture of any size in the 16 colours, rows from the top.
bool WritePng(std::FILE* out, const std::vector<uint8_t>& pixels, int width, int height,
              std::string& error);

// An animated GIF of 640 x 480 frames in the 16 VGA colours that loops for ever. The first
// frame is the whole screen; each later one only the rectangle around the pixels that changed
// since the frame before, with the unchanged pixels inside it transparent (a colour the
// rectangle does not use), so only what moved is stored. Each frame is shown for FrameDelay
// hundredths of a second: 2, the shortest delay that browsers and viewers honour as given
// (they slow 0 and 1 down to a tenth of a second), so the animation plays at 50 frames a
// second. The file is written here, LZW coder included, so that the coder can keep its full
// table for long runs of background instead of starting over.
class GifAnimation {
 public:
  static constexpr int FrameDelay = 2;

  GifAnimation();
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;
  ~GifAnimation();

  // Writes the header, the palette and the loop marker.
  bool Start(std::FILE* out, std::string& error);
  // The frame, shown for `delay` hundredths of a second.
  bool AddFrame(const Framebuffer& frame, std::string& error, int delay = FrameDelay);
  // Writes the trailer. Without it (a failure before) the file is not a complete GIF.
  bool Finish(std::string& error);

  int Frames() const { return frames_; }

 private:
  std::FILE* out_ = nullptr;
  int frames_ = 0;
  // The screen as the frames so far leave it; nullptr before the first frame.
  std::unique_ptr<Framebuffer> shown_;

  bool Put(const std::vector<uint8_t>& bytes, std::string& error);
};
