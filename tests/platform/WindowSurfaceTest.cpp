// The window display's changed-pixel path, pixel for pixel: on SDL's dummy video driver the
// window surface is plain memory, so after every picture of an animation it must be exactly the
// framebuffer at the window's whole scale with black borders, however the changes fall on the
// bands the display sends (the last row of a band, a band's single changed row, its edges).
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Display.h"
#include "Framebuffer.h"
#include "Raster.h"

namespace {

constexpr int W = Framebuffer::Width;
constexpr int H = Framebuffer::Height;

// The VGA's 16 colours: bits 2, 1, 0 of the colour number are red, green and blue at 0xAA, bit
// 3 adds 0x55 to all three; brown (6) is the one exception, its green halved to 0x55.
std::array<uint32_t, 16> VgaRgb() {
  std::array<uint32_t, 16> rgb{};
  for (int c = 0; c < 16; ++c) {
    const int bright = c & 8 ? 0x55 : 0;
    const int r = (c & 4 ? 0xAA : 0) + bright;
    const int g = c == 6 ? 0x55 : (c & 2 ? 0xAA : 0) + bright;
    const int b = (c & 1 ? 0xAA : 0) + bright;
    rgb[c] = static_cast<uint32_t>(r << 16 | g << 8 | b);
  }
  return rgb;
}

// The window the display opened: the only one there is.
SDL_Window* OnlyWindow() {
  for (Uint32 id = 1; id < 16; ++id) {
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  }
  return nullptr;
}

// Where the surface differs from the frame at the largest whole scale that fits, centred with
// black borders; empty when it does not.
std::string Differences(SDL_Surface& surface, const Framebuffer& frame) {
  static const std::array<uint32_t, 16> rgb = VgaRgb();
  std::array<uint32_t, 16> pixel{};
  for (int c = 0; c < 16; ++c) {
    pixel[c] =
        SDL_MapRGB(surface.format, static_cast<Uint8>(rgb[c] >> 16),
                   static_cast<Uint8>(rgb[c] >> 8 & 0xFF), static_cast<Uint8>(rgb[c] & 0xFF));
  }
  const int scale = std::max(1, std::min(surface.w / W, surface.h / H));
  const int left = (surface.w - W * scale) / 2, top = (surface.h - H * scale) / 2;
  std::ostringstream out;
  int wrong = 0;
  for (int y = 0; y < surface.h; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(surface.pixels) +
                                          static_cast<ptrdiff_t>(y) * surface.pitch);
    for (int x = 0; x < surface.w; ++x) {
      const int sx = (x - left) / scale, sy = (y - top) / scale;
      const bool inside = x >= left && y >= top && sx < W && sy < H;
      const uint8_t color = inside ? frame.At(sx, sy) : 0;
      if (row[x] == pixel[color]) continue;
      if (++wrong <= 5) {
        Uint8 r, g, b;
        SDL_GetRGB(row[x], surface.format, &r, &g, &b);
        out << " window (" << x << "," << y << ")";
        if (inside) out << " = screen (" << sx << "," << sy << ", band row " << sy % 16 << ")";
        out << " shows " << std::hex << (r << 16 | g << 8 | b) << " not " << rgb[color] << std::dec
            << ";";
      }
    }
  }
  if (wrong == 0) return "";
  return std::to_string(wrong) + " window pixels wrong:" + out.str();
}

// Frames of an animation: lines that turn and change colour, erased and redrawn as the demo
// does, and each frame one change on the last row of some 16-row band, one alone in its band,
// and one at the screen's right edge.
class Animation {
 public:
  explicit Animation(uint32_t seed) : random_(seed) {}

  void Next(Framebuffer& frame) {
    for (const Mark& m : marks_) DrawLine(frame, m.x1, m.y1, m.x2, m.y2, 0);
    marks_.clear();
    for (int i = 0; i < 6; ++i) {
      const int16_t x1 = Any(W), y1 = Any(H);
      const int16_t x2 = static_cast<int16_t>(x1 + Any(200) - 100);
      const int16_t y2 = static_cast<int16_t>(y1 + Any(200) - 100);
      Add(frame, {x1, y1, x2, y2, Colour()});
    }
    const int16_t lastRow = static_cast<int16_t>(16 * Any(H / 16) + 15);
    const int16_t x = Any(W - 40);
    Add(frame, {x, lastRow, static_cast<int16_t>(x + Any(40)), lastRow, Colour()});
    const int16_t alone = static_cast<int16_t>(16 * Any(H / 16) + Any(16));
    Add(frame, {Any(W), alone, 0, 0, Colour()}, true);
    Add(frame, {W - 1, Any(H), W - 1, 0, Colour()}, true);
  }

 private:
  struct Mark {
    int16_t x1, y1, x2, y2;
    uint8_t color;
  };
  int16_t Any(int n) { return static_cast<int16_t>(random_() % static_cast<uint32_t>(n)); }
  uint8_t Colour() { return static_cast<uint8_t>(1 + random_() % 15); }
  void Add(Framebuffer& frame, Mark m, bool point = false) {
    if (point) {
      m.x2 = m.x1;
      m.y2 = m.y1;
    }
    DrawLine(frame, m.x1, m.y1, m.x2, m.y2, m.color);
    marks_.push_back(m);
  }

  std::mt19937 random_;
  std::vector<Mark> marks_;
};

class WindowSurfaceTest : public testing::TestWithParam<std::array<int, 2>> {};

TEST_P(WindowSurfaceTest, EveryPictureIsTheFramebufferScaled) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::unique_ptr<Display> display = MakeWindowDisplay();
  if (!display || !display->Open()) GTEST_SKIP() << "no window display on SDL's dummy driver";
  SDL_Window* window = OnlyWindow();
  ASSERT_NE(window, nullptr);
  SDL_SetWindowSize(window, GetParam()[0], GetParam()[1]);

  auto frame = std::make_unique<Framebuffer>();
  Animation animation(static_cast<uint32_t>(GetParam()[0]));
  for (int picture = 1; picture <= 120; ++picture) {
    SCOPED_TRACE(picture);
    animation.Next(*frame);
    // One refresh after the last picture, so this one is shown now and not held back.
    SDL_Delay(17);
    display->Present(*frame);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->w, GetParam()[0]);
    const std::string wrong = Differences(*surface, *frame);
    ASSERT_EQ(wrong, "");
  }
  display->Close();
}

// 1x, 2x (each pixel written as a pair) and 3x with black borders around it.
INSTANTIATE_TEST_SUITE_P(Scales, WindowSurfaceTest,
                         testing::Values(std::array<int, 2>{640, 480},
                                         std::array<int, 2>{1280, 960},
                                         std::array<int, 2>{1930, 1450}));

}  // namespace
