// The window display: the framebuffer's colour numbers turned into a 32-bit picture through the
// VGA default palette and shown in an SDL2 window, scaled by whole numbers with black borders.
// This file is the only one that knows SDL: it opens the window, takes its events, toggles
// full screen and presents; the picture on the window surface is WindowPicture's.
// NEEDS: SDL2 video; a desktop session (DISPLAY or WAYLAND_DISPLAY) unless SDL_VIDEODRIVER is set.
// PATHS: the window surface (shared memory under X11), only rectangles close around what
//        changed sent; a renderer through a streaming texture where SDL_RENDER_DRIVER names
//        one, or where the window has no 32-bit surface of its own (an accelerated one, else
//        SDL's software renderer).
// CANNOT: restore anything from a crash handler (the window goes with the process).
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Display.h"
#include "Palette.h"
#include "WindowPicture.h"

namespace {

constexpr int ScreenWidth = Framebuffer::Width;
constexpr int ScreenHeight = Framebuffer::Height;

// The VGA default palette as 0xFFRRGGBB, for an RGB888 texture (the top byte unused): the
// layout of a desktop window's own pixels, so the software renderer copies them unconverted.
constexpr std::array<uint32_t, 16> TexturePalette = [] {
  std::array<uint32_t, 16> argb{};
  for (size_t i = 0; i < argb.size(); ++i) {
    const PaletteColor& c = VgaPalette[i];
    argb[i] = 0xFF000000u | uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | uint32_t{c.Blue};
  }
  return argb;
}();

// SDL's video subsystem, held for as long as a window may exist.
class SdlVideo {
 public:
  SdlVideo() : started_(SDL_Init(SDL_INIT_VIDEO) == 0) {
    // A failed SDL_Init can leave parts of SDL initialised.
    if (!started_) SDL_Quit();
  }
  ~SdlVideo() {
    if (started_) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      SDL_Quit();
    }
  }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  bool Started() const { return started_; }

 private:
  bool started_;
};

struct SdlRelease {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using WindowHandle = std::unique_ptr<SDL_Window, SdlRelease>;
using RendererHandle = std::unique_ptr<SDL_Renderer, SdlRelease>;
using TextureHandle = std::unique_ptr<SDL_Texture, SdlRelease>;

// Drivers that show nothing on a desktop (or take over the whole console). Asked for by name
// through SDL_VIDEODRIVER they are used; picked by SDL on its own they do not count as a window,
// so that a session without a desktop falls back to the terminal.
bool IsDesktopVideoDriver(const char* name) {
  if (name == nullptr) return false;
  for (const char* console : {"offscreen", "dummy", "evdev", "kmsdrm"}) {
    if (std::strcmp(name, console) == 0) return false;
  }
  return true;
}

// Whether a desktop can be reached at all. On X11 and Wayland systems a session names its
// display in the environment; without one (a console, an SSH login) SDL is not even started,
// so its backends have no chance to complain on standard error.
bool DesktopSessionHere() {
#if defined(__unix__)
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = SDL_getenv(variable);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
#else
  return true;
#endif
}

// The largest whole-number scale at which the 640 x 480 screen fits the desktop's usable area.
int FittingScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  int scale = 1;
  while (ScreenWidth * (scale + 1) <= usable.w && ScreenHeight * (scale + 1) <= usable.h) ++scale;
  return scale;
}

// Shift, Ctrl, Alt, the system keys and the lock keys change how other keys read; pressed alone
// they put no key in the keyboard buffer, so they do not stop the program either. That also
// keeps the Alt of Alt+Enter from ending the demo.
bool IsModifierKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

bool IsEnterKey(SDL_Keycode key) { return key == SDLK_RETURN || key == SDLK_KP_ENTER; }

// Whether the user has named a renderer through SDL's own setting (SDL_RENDER_DRIVER).
bool RendererNamed() {
  const char* name = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  return name != nullptr && name[0] != '\0';
}

// How long the display takes to show one picture; 60 Hz where it does not say.
uint64_t RefreshMilliseconds(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int rate = SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0
                       ? mode.refresh_rate
                       : 60;
  return static_cast<uint64_t>(1000 / rate);
}

class WindowDisplay final : public Display {
 public:
  ~WindowDisplay() override { Close(); }

  const char* Name() const override { return "window"; }

  bool Open() override {
    Close();
    const bool driverNamed = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    if (!driverNamed && !DesktopSessionHere()) return false;

    // Ctrl+C and friends belong to the program's own exit path, not to SDL's quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window surface as the window system's own shared pixels, not as a texture of an
    // OpenGL renderer that SDL would make for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Whole pixels, no blur; and no vertical sync, so the program's own pause is the only pacing.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // Sized in real pixels on a scaled desktop, so the screen is not doubled twice.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");

    auto video = std::make_unique<SdlVideo>();
    if (!video->Started()) return false;
    if (!driverNamed && !IsDesktopVideoDriver(SDL_GetCurrentVideoDriver())) return false;

    // Hidden until the renderer is set up: an accelerated renderer may have SDL make the window
    // anew, which would show as a flash.
    const int scale = FittingScale();
    WindowHandle window(SDL_CreateWindow(
        "wiredemo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ScreenWidth * scale,
        ScreenHeight * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window) return false;
    // Smaller than one pixel per pixel the picture would be cut off.
    SDL_SetWindowMinimumSize(window.get(), ScreenWidth, ScreenHeight);

    // The surface first, on any machine: the picture changes by a few lines a frame, and
    // painting and sending only those costs about the same with or without a graphics card,
    // while no accelerated renderer is had without loading a GL driver first (tens of
    // megabytes and milliseconds; without a graphics card, a software GL with a thread per
    // core that stays for the whole run).
    if (!RendererNamed() && OpenSurface(window.get())) {
      video_ = std::move(video);
      window_ = std::move(window);
      return Start();
    }
    RendererHandle renderer(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED));
    if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer) return false;
    if (SDL_RenderSetLogicalSize(renderer.get(), ScreenWidth, ScreenHeight) != 0 ||
        SDL_RenderSetIntegerScale(renderer.get(), SDL_TRUE) != 0) {
      return false;
    }
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);

    TextureHandle texture(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_RGB888,
                                            SDL_TEXTUREACCESS_STREAMING, ScreenWidth,
                                            ScreenHeight));
    if (!texture) return false;
    // Copied, not blended: the picture is opaque.
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE);

    video_ = std::move(video);
    window_ = std::move(window);
    renderer_ = std::move(renderer);
    texture_ = std::move(texture);
    return Start();
  }

  // The desktop shows one picture a refresh, so a picture that comes sooner after the last one
  // shown waits; the next picture takes its place, and one that nothing follows is shown by
  // Service a refresh later.
  void Present(const Framebuffer& frame) override {
    if (!texture_ && !onSurface_) return;
    const uint64_t now = SDL_GetTicks64();
    if (shownAt_ != 0 && now - shownAt_ + 1 < refreshMs_) {
      pictureWaiting_ = true;
      return;
    }
    shownAt_ = now;
    pictureWaiting_ = false;
    if (onSurface_) {
      DrawOnSurface(frame.Pixels.data());
      return;
    }
    Upload(frame.Pixels.data());
    Redraw();
  }

  void Service(const Framebuffer& frame) override {
    if (!window_) return;
    HandleEvents();
    if (pictureWaiting_ && SDL_GetTicks64() - shownAt_ >= 2 * refreshMs_) Present(frame);
    if (uploadWanted_) Upload(frame.Pixels.data());
    if (redrawWanted_) Redraw();
  }

  bool KeyPressed() override {
    if (!window_) return false;
    HandleEvents();
    if (redrawWanted_ && !uploadWanted_) Redraw();
    // Only key-downs are keys: each also queues a text-input event, and counting those would
    // mean turning text input off.
    return closeRequested_ ||
           SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN) > 0;
  }

  // Nothing for EmergencyRestore to do: the window goes with the process, and full screen
  // never changes the desktop's video mode.

  void Close() override {
    onSurface_ = false;
    texture_.reset();
    renderer_.reset();
    window_.reset();
    video_.reset();
  }

 private:
  // What Open does once the window has a way to show pictures.
  bool Start() {
    closeRequested_ = false;
    swallowEnterUp_ = false;
    redrawWanted_ = false;
    uploadWanted_ = false;
    pictureWaiting_ = false;
    shownAt_ = 0;
    refreshMs_ = RefreshMilliseconds(window_.get());
    pumpedAt_ = 0;
    pumpInterval_ = std::max<uint64_t>(1, SDL_GetPerformanceFrequency() * refreshMs_ / 1000);

    // Until the first picture arrives the window shows the black screen, not whatever was
    // under it.
    Upload(nullptr);
    SDL_ShowWindow(window_.get());
    redrawWanted_ = true;
    Redraw();
    return true;
  }

  // Pictures go into the window's own pixels without a renderer: only the part that changed
  // since the last picture is scaled and sent to the window system, where a renderer scales and
  // sends the whole window every time. Pixels of any size but 32 bits are left to a renderer.
  bool OpenSurface(SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->format->BytesPerPixel != 4) return false;
    onSurface_ = true;
    surface_ = nullptr;
    return true;
  }

  // Takes in what the window system has sent. Key-downs and text input stay queued for the key
  // test; everything else is this display's own business and is taken off the queue, so the
  // queue never fills up while the program only peeks at it.
  //
  // The window system is asked at most once a refresh: the frame loop services the display
  // and tests for a key at every frame, about twice a refresh, and each SDL_PumpEvents costs
  // several calls on the window system's socket. Nothing on the desktop changes faster than a
  // refresh, so a key or a window event waits no longer than a picture would.
  void HandleEvents() {
    const uint64_t now = SDL_GetPerformanceCounter();
    if (pumpedAt_ != 0 && now - pumpedAt_ < pumpInterval_) return;
    pumpedAt_ = now;
    SDL_PumpEvents();
    toggleWanted_ = false;
    SDL_FilterEvents(&WindowDisplay::TakeOwnEvent, this);
    if (toggleWanted_) ToggleFullScreen();
  }

  // Called by SDL for each queued event, with the queue locked: only notes what to do.
  // Returns 0 for the events it takes off the queue.
  static int SDLCALL TakeOwnEvent(void* self, SDL_Event* event) {
    auto& display = *static_cast<WindowDisplay*>(self);
    switch (event->type) {
      case SDL_KEYDOWN: {
        const SDL_Keysym& key = event->key.keysym;
        if (IsEnterKey(key.sym) && (key.mod & KMOD_ALT) != 0) {
          // Alt+Enter is the window's own shortcut; a held key's repeats do not toggle again.
          if (event->key.repeat == 0) display.toggleWanted_ = !display.toggleWanted_;
          display.swallowEnterUp_ = true;
          return 0;
        }
        return IsModifierKey(key.sym) ? 0 : 1;
      }
      case SDL_KEYUP:
        if (IsEnterKey(event->key.keysym.sym)) display.swallowEnterUp_ = false;
        return 0;
      case SDL_TEXTINPUT:
        // The Enter of Alt+Enter may come with a line-end character of its own.
        if (display.swallowEnterUp_ && (std::strcmp(event->text.text, "\r") == 0 ||
                                        std::strcmp(event->text.text, "\n") == 0)) {
          return 0;
        }
        return 1;
      case SDL_TEXTEDITING:
        return 1;
      case SDL_QUIT:
        display.closeRequested_ = true;
        return 0;
      case SDL_WINDOWEVENT:
        switch (event->window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            display.closeRequested_ = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            display.redrawWanted_ = true;
            break;
          default:
            break;
        }
        return 0;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // The texture may have lost its pixels: they come again from the next framebuffer.
        display.uploadWanted_ = true;
        display.redrawWanted_ = true;
        return 0;
      default:
        return 0;
    }
  }

  // Full screen at the desktop's own resolution, and back to the window size it had before.
  void ToggleFullScreen() {
    if ((SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) == 0) {
      SDL_GetWindowSize(window_.get(), &windowedWidth_, &windowedHeight_);
      SDL_SetWindowFullscreen(window_.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else if (SDL_SetWindowFullscreen(window_.get(), 0) == 0) {
      SDL_SetWindowSize(window_.get(), windowedWidth_, windowedHeight_);
    }
    redrawWanted_ = true;
  }

  // The colour numbers of a whole screen into the texture, or without a renderer into the
  // picture the surface is to show; nullptr stands for colour 0 throughout.
  void Upload(const uint8_t* colors) {
    if (onSurface_) {
      picture_.Keep(colors);
      uploadWanted_ = false;
      return;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) != 0) return;
    auto* rows = static_cast<unsigned char*>(pixels);
    for (int y = 0; y < ScreenHeight; ++y) {
      auto* out = reinterpret_cast<uint32_t*>(rows + static_cast<ptrdiff_t>(y) * pitch);
      if (colors == nullptr) {
        std::fill_n(out, ScreenWidth, TexturePalette[0]);
        continue;
      }
      const uint8_t* in = colors + static_cast<size_t>(y) * ScreenWidth;
      for (int x = 0; x < ScreenWidth; ++x) out[x] = TexturePalette[in[x] & 0x0F];
    }
    SDL_UnlockTexture(texture_.get());
    uploadWanted_ = false;
  }

  void Redraw() {
    if (onSurface_) {
      DrawOnSurface(nullptr);
      return;
    }
    SDL_RenderClear(renderer_.get());
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
    SDL_RenderPresent(renderer_.get());
    redrawWanted_ = false;
  }

  // A picture onto the window surface, or with nullptr the one shown last again: the whole
  // window when it was resized, uncovered or made anew, otherwise only the rectangles around
  // what changed since the picture shown last.
  void DrawOnSurface(const uint8_t* colors) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    const bool whole =
        colors == nullptr || redrawWanted_ || surface != surface_ ||
        (surface != nullptr && (surface->w != surfaceWidth_ || surface->h != surfaceHeight_));
    if (surface == nullptr || (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)) {
      // Shown whole once the surface is back.
      if (colors != nullptr) Upload(colors);
      redrawWanted_ = true;
      surface_ = nullptr;
      return;
    }
    const PictureTarget target{static_cast<unsigned char*>(surface->pixels), surface->pitch,
                               surface->w, surface->h};
    int sent = 0;
    if (whole) {
      // The pixel table follows the surface's own format, which a new surface may change.
      std::array<uint32_t, 16> pixels{};
      for (size_t i = 0; i < pixels.size(); ++i) {
        const PaletteColor& c = VgaPalette[i];
        pixels[i] = SDL_MapRGB(surface->format, c.Red, c.Green, c.Blue);
      }
      picture_.SetPixelTable(pixels);
      picture_.PaintWhole(target, colors);
    } else {
      sent = picture_.PaintChanges(target, colors, rects_);
      for (int i = 0; i < sent; ++i) {
        const PictureRect& r = rects_[static_cast<size_t>(i)];
        sentRects_[static_cast<size_t>(i)] = SDL_Rect{r.X, r.Y, r.W, r.H};
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

    const int result = whole ? SDL_UpdateWindowSurface(window_.get())
                       : sent > 0
                           ? SDL_UpdateWindowSurfaceRects(window_.get(), sentRects_.data(), sent)
                           : 0;
    if (result != 0) {
      // A surface lost on the way: the picture is drawn whole on the next one.
      redrawWanted_ = true;
      surface_ = nullptr;
      return;
    }
    surface_ = surface;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    redrawWanted_ = false;
  }

  std::unique_ptr<SdlVideo> video_;
  WindowHandle window_;
  RendererHandle renderer_;
  TextureHandle texture_;

  // Without a renderer: the picture the window surface shows, the rectangles to send, and the
  // surface it was drawn on (owned by the window).
  bool onSurface_ = false;
  WindowPicture picture_;
  WindowPicture::Rects rects_{};
  std::array<SDL_Rect, WindowPicture::MaxRects> sentRects_{};
  const SDL_Surface* surface_ = nullptr;
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;

  bool closeRequested_ = false;
  bool toggleWanted_ = false;
  bool swallowEnterUp_ = false;
  bool redrawWanted_ = false;
  bool uploadWanted_ = false;
  bool pictureWaiting_ = false;
  uint64_t shownAt_ = 0;  // SDL ticks of the last picture shown, 0 before the first
  uint64_t refreshMs_ = 16;
  // When the window system was last asked for events (SDL's performance counter), and how
  // long until it is asked again.
  uint64_t pumpedAt_ = 0;
  uint64_t pumpInterval_ = 1;
  int windowedWidth_ = ScreenWidth;
  int windowedHeight_ = ScreenHeight;
};

}  // namespace

std::unique_ptr<Display> MakeWindowDisplay() { return std::make_unique<WindowDisplay>(); }
