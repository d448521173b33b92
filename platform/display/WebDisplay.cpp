// The web display: the framebuffer shown in the canvas of the page around the program, through
// the palette; the page paints it at most once per refresh of the browser.
// NEEDS: the Emscripten build, run by the page (web/), which hands the program its screen.
// PATHS: the changed rows turned into RGBA in the program's memory, read by the page from there.
// CANNOT: run outside that page; restore anything from a crash (the page outlives the program).
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "Display.h"
#include "Palette.h"

// The page's side (web/page.js). Without the page around the program (in node, say) the
// screen does not open.
// clang-format off
EM_JS(int, PageOpenScreen, (const uint32_t* pixels, int width, int height), {
  const page = Module["wiredemoPage"];
  return page && page.openScreen(HEAPU8.buffer, pixels, width, height) ? 1 : 0;
});
EM_JS(void, PageShowRows, (int firstRow, int endRow), {
  Module["wiredemoPage"].showRows(firstRow, endRow);
});
EM_JS(int, PageKeyPressed, (), {
  return Module["wiredemoPage"].keyPressed() ? 1 : 0;
});
EM_JS(void, PageCloseScreen, (), {
  Module["wiredemoPage"].closeScreen();
});
// clang-format on

namespace {

// Pixels compared at a time: a 64-bit word of the framebuffer.
constexpr size_t ChunkPixels = sizeof(uint64_t);

constexpr uint32_t Rgba(PaletteColor color) {
  // Canvas pixels are bytes R, G, B, A in memory; wasm is little-endian.
  return uint32_t{color.Red} | uint32_t{color.Green} << 8 | uint32_t{color.Blue} << 16 |
         uint32_t{0xFF} << 24;
}

constexpr std::array<uint32_t, 16> RgbaPalette = [] {
  std::array<uint32_t, 16> colors{};
  for (size_t i = 0; i < colors.size(); ++i) colors[i] = Rgba(VgaPalette[i]);
  return colors;
}();

class WebDisplay final : public Display {
 public:
  const char* Name() const override { return "web"; }

  bool Open() override {
    open_ = false;
    // Until the first picture the screen is black, as the framebuffer starts.
    shown_.Pixels.fill(0);
    rgba_.fill(RgbaPalette[0]);
    if (PageOpenScreen(rgba_.data(), Framebuffer::Width, Framebuffer::Height) == 0) return false;
    open_ = true;
    return true;
  }

  // Only pixels that differ from the last picture are turned into RGBA, eight at a time, and
  // the page is told which rows changed: a frame of the demo changes a few thousand pixels of
  // the screen's 307,200.
  void Present(const Framebuffer& frame) override {
    if (!open_) return;
    static_assert(Framebuffer::Width % ChunkPixels == 0);
    int firstRow = Framebuffer::Height;
    int endRow = 0;
    for (int y = 0; y < Framebuffer::Height; ++y) {
      const size_t start = static_cast<size_t>(y) * Framebuffer::Width;
      const uint8_t* row = frame.Pixels.data() + start;
      uint8_t* shownRow = shown_.Pixels.data() + start;
      if (std::memcmp(row, shownRow, Framebuffer::Width) == 0) continue;
      for (size_t x = 0; x < Framebuffer::Width; x += ChunkPixels) {
        uint64_t now = 0;
        uint64_t before = 0;
        std::memcpy(&now, row + x, ChunkPixels);
        std::memcpy(&before, shownRow + x, ChunkPixels);
        if (now == before) continue;
        std::memcpy(shownRow + x, row + x, ChunkPixels);
        for (size_t i = x; i < x + ChunkPixels; ++i) {
          rgba_[start + i] = RgbaPalette[row[i] & 0x0F];
        }
      }
      firstRow = std::min(firstRow, y);
      endRow = y + 1;
    }
    if (firstRow < endRow) PageShowRows(firstRow, endRow);
  }

  bool KeyPressed() override { return open_ && PageKeyPressed() != 0; }

  void Close() override {
    if (!open_) return;
    open_ = false;
    PageCloseScreen();
  }

 private:
  bool open_ = false;
  Framebuffer shown_;
  std::array<uint32_t, Framebuffer::Width * Framebuffer::Height> rgba_{};
};

}  // namespace

std::unique_ptr<Display> MakeWebDisplay() { return std::make_unique<WebDisplay>(); }
