// The 640 x 480 screen of 16-colour pixels that the graphics library owns and draws into.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct Framebuffer {
  static constexpr int Width = 640;
  static constexpr int Height = 480;

  // One colour number (0 to 15) per pixel, row by row from the top left.
  std::array<uint8_t, Width * Height> Pixels{};

  uint8_t& At(int x, int y) { return Pixels[static_cast<size_t>(y) * Width + x]; }
  uint8_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};
