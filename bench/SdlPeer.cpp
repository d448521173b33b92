// The plain SDL peer of the window display: the demo's own frames in an SDL2 window on SDL's
// software renderer, the whole screen through a streaming texture scaled to the window, at
// most one picture a 60 Hz refresh as the demo shows them. The floor of a window with SDL, its
// start-up included: the window figures of the demo are measured against it
// (bench/demo_process.py). A key press or closing the window ends it with 0.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <cstdio>

#include "PeerScene.h"
#include "SleepUntil.h"

namespace {

constexpr int Width = Framebuffer::Width;
constexpr int Height = Framebuffer::Height;
constexpr int64_t RefreshNanoseconds = 15'000'000;  // the demo's "one refresh less a tick"

int FittingScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  int scale = 1;
  while (Width * (scale + 1) <= usable.w && Height * (scale + 1) <= usable.h) ++scale;
  return scale;
}

}  // namespace

int main() {
  // The software renderer draws on the window's surface, which SDL on X11 otherwise keeps as a
  // texture of an OpenGL renderer of its own: without a graphics card that loads the software
  // OpenGL driver and its threads, which is no floor at all.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "sdl_peer: %s\n", SDL_GetError());
    return 1;
  }
  const int scale = FittingScale();
  SDL_Window* window = SDL_CreateWindow("wiredemo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        Width * scale, Height * scale, SDL_WINDOW_SHOWN);
  SDL_Renderer* renderer =
      window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  SDL_Texture* texture = renderer != nullptr
                             ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                                 SDL_TEXTUREACCESS_STREAMING, Width, Height)
                             : nullptr;
  if (texture == nullptr) {
    std::fprintf(stderr, "sdl_peer: %s\n", SDL_GetError());
    return 1;
  }
  std::array<uint32_t, 16> pixels{};
  for (int i = 0; i < 16; ++i) {
    pixels[static_cast<size_t>(i)] = 0xFF000000u | PeerColor(static_cast<uint8_t>(i));
  }
  auto show = [&](const Framebuffer& frame) {
    void* out = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &out, &pitch) != 0) return;
    for (int y = 0; y < Height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<char*>(out) + y * pitch);
      const uint8_t* in = frame.Pixels.data() + y * Width;
      for (int x = 0; x < Width; ++x) row[x] = pixels[in[x] & 0x0F];
    }
    SDL_UnlockTexture(texture);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  };
  Framebuffer black;
  show(black);

  if (!StartPeerScene()) return 1;
  int64_t shownAt = 0;
  while (true) {
    const Framebuffer& frame = NextPeerFrame();
    const int64_t until = BeginPeerPause();
    const int64_t now = MonotonicNanoseconds();
    if (shownAt == 0 || now - shownAt >= RefreshNanoseconds) {
      show(frame);
      shownAt = now;
    }
    for (SDL_Event event; SDL_PollEvent(&event);) {
      if (event.type == SDL_KEYDOWN || event.type == SDL_QUIT) return 0;
    }
    EndPeerPause(until);
  }
}
