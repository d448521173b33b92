// Pictures of the screen in its 16 colours: indexed PNG stills through libpng and animated
// GIFs through giflib, written to an open file.
#pragma once

#include <cstdio>
#include <string>

#include "Framebuffer.h"

// Writes the screen as an 8-bit indexed PNG whose palette is the 16 VGA colours, so each
// pixel's index is its colour number. False, with the reason, when writing fails.
bool WritePng(std::FILE* out, const Framebuffer& frame, std::string& error);

struct GifFileType;

// An animated GIF of 640 x 480 frames in the 16 VGA colours that loops for ever. Every frame
// is a whole screen shown for FrameDelay hundredths of a second: 2, the shortest delay that
// browsers and viewers honour as given (they slow 0 and 1 down to a tenth of a second), so the
// animation plays at 50 frames a second.
class GifAnimation {
 public:
  static constexpr int FrameDelay = 2;

  GifAnimation() = default;
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;
  ~GifAnimation();

  // Writes the header, the palette and the loop marker.
  bool Start(std::FILE* out, std::string& error);
  bool AddFrame(const Framebuffer& frame, std::string& error);
  // Writes the trailer. Without it (a failure before) the file is not a complete GIF.
  bool Finish(std::string& error);

  int Frames() const { return frames_; }

 private:
  GifFileType* gif_ = nullptr;
  int frames_ = 0;

  bool Failed(const char* what, int code, std::string& error);
};
