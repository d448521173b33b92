// The bare X11 peer of the window display: the demo's own frames in a window of plain Xlib
// with MIT-SHM, at the largest whole scale that fits the screen, each picture sent as the
// bands of 16 rows that changed since the last one, at most one picture a 60 Hz refresh as the
// demo shows them. What it costs is the floor of this machine's X path: the window figures of
// the demo are measured against it (bench/demo_process.py).
// With --sync-only it sends no pixels after the first picture, only the round trip that ends
// each picture (as the window display's does): what its X server then costs is the part of a
// picture's cost that no covering of the changes can take away.
// A key press in the window ends it with 0; a display it cannot open ends it with 1.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "PeerScene.h"
#include "SleepUntil.h"

namespace {

constexpr int Width = Framebuffer::Width;
constexpr int Height = Framebuffer::Height;
constexpr int BandRows = 16;
constexpr int64_t RefreshNanoseconds = 15'000'000;  // the demo's "one refresh less a tick"

int FittingScale(int screenWidth, int screenHeight) {
  int scale = 1;
  while (Width * (scale + 1) <= screenWidth && Height * (scale + 1) <= screenHeight) ++scale;
  return scale;
}

struct Picture {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  int scale = 1;
  std::array<uint8_t, Width * Height> shown{};
  std::array<uint32_t, 16> pixels{};

  void Paint(int x, int y, uint8_t color) {
    const uint32_t pixel = pixels[color & 0x0F];
    if (scale == 2) {
      const uint64_t pair = uint64_t{pixel} << 32 | pixel;
      char* at = image->data + y * 2 * image->bytes_per_line + x * 8;
      std::memcpy(at, &pair, sizeof pair);
      std::memcpy(at + image->bytes_per_line, &pair, sizeof pair);
      return;
    }
    for (int row = 0; row < scale; ++row) {
      auto* out =
          reinterpret_cast<uint32_t*>(image->data + (y * scale + row) * image->bytes_per_line) +
          x * scale;
      std::fill_n(out, scale, pixel);
    }
  }

  void Send(int left, int top, int right, int bottom) {
    XShmPutImage(display, window, gc, image, left * scale, top * scale, left * scale, top * scale,
                 static_cast<unsigned>((right - left) * scale),
                 static_cast<unsigned>((bottom - top) * scale), False);
  }

  // The first and one past the last column in which a row changed, compared eight columns at
  // a time; an empty span for a row that did not.
  static std::pair<int, int> ChangedColumns(const uint8_t* before, const uint8_t* after) {
    auto word = [](const uint8_t* at) {
      uint64_t w = 0;
      std::memcpy(&w, at, sizeof w);
      return w;
    };
    if (std::memcmp(before, after, Width) == 0) return {0, 0};
    int left = 0;
    while (word(before + left) == word(after + left)) left += 8;
    while (before[left] == after[left]) ++left;
    int right = Width;
    while (word(before + right - 8) == word(after + right - 8)) right -= 8;
    while (before[right - 1] == after[right - 1]) --right;
    return {left, right};
  }

  // The changed pixels of each band painted, and the band's rectangle sent; with syncOnly
  // nothing but the round trip.
  void Show(const Framebuffer& frame, bool whole, bool syncOnly = false) {
    for (int band = 0; band < Height && !syncOnly; band += BandRows) {
      int top = -1, bottom = 0, left = Width, right = 0;
      for (int y = band; y < band + BandRows; ++y) {
        uint8_t* before = shown.data() + y * Width;
        const uint8_t* after = frame.Pixels.data() + y * Width;
        const auto [first, last] =
            whole ? std::pair<int, int>{0, Width} : ChangedColumns(before, after);
        if (first == last) continue;
        for (int x = first; x < last; ++x) {
          if (before[x] == after[x] && !whole) continue;
          before[x] = after[x];
          Paint(x, y, after[x]);
        }
        if (top < 0) top = y;
        bottom = y + 1;
        left = std::min(left, first);
        right = std::max(right, last);
      }
      if (top >= 0) Send(left, top, right, bottom);
    }
    XSync(display, False);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const bool syncOnly = argc > 1 && std::strcmp(argv[1], "--sync-only") == 0;
  Picture picture;
  picture.display = XOpenDisplay(nullptr);
  if (picture.display == nullptr) {
    std::fputs("xlib_peer: no X display\n", stderr);
    return 1;
  }
  Display* display = picture.display;
  const int screen = DefaultScreen(display);
  picture.scale = FittingScale(DisplayWidth(display, screen), DisplayHeight(display, screen));
  const int scale = picture.scale;
  Visual* visual = DefaultVisual(display, screen);
  const int depth = DefaultDepth(display, screen);
  if (!XShmQueryExtension(display) || depth < 24) {
    std::fputs("xlib_peer: no MIT-SHM or no 24-bit visual\n", stderr);
    return 1;
  }

  picture.window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                       static_cast<unsigned>(Width * scale),
                                       static_cast<unsigned>(Height * scale), 0,
                                       BlackPixel(display, screen), BlackPixel(display, screen));
  XStoreName(display, picture.window, "wiredemo");
  XSelectInput(display, picture.window, KeyPressMask | ExposureMask | StructureNotifyMask);
  picture.gc = XCreateGC(display, picture.window, 0, nullptr);

  picture.image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                                  &picture.segment, static_cast<unsigned>(Width * scale),
                                  static_cast<unsigned>(Height * scale));
  picture.segment.shmid =
      shmget(IPC_PRIVATE, static_cast<size_t>(picture.image->bytes_per_line) * Height * scale,
             IPC_CREAT | 0600);
  picture.segment.shmaddr = picture.image->data =
      static_cast<char*>(shmat(picture.segment.shmid, nullptr, 0));
  picture.segment.readOnly = False;
  XShmAttach(display, &picture.segment);
  XSync(display, False);
  shmctl(picture.segment.shmid, IPC_RMID, nullptr);  // gone once both sides detach
  for (int i = 0; i < 16; ++i)
    picture.pixels[static_cast<size_t>(i)] = PeerColor(static_cast<uint8_t>(i));

  // Shown, and black, before the first frame, as the demo's window is.
  XMapWindow(display, picture.window);
  for (XEvent event; XNextEvent(display, &event), event.type != MapNotify;) {}
  Framebuffer black;
  picture.Show(black, true);

  if (!StartPeerScene()) return 1;
  int64_t shownAt = 0;
  bool whole = false;
  while (true) {
    const Framebuffer& frame = NextPeerFrame();
    const int64_t until = BeginPeerPause();
    const int64_t now = MonotonicNanoseconds();
    if (whole || shownAt == 0 || now - shownAt >= RefreshNanoseconds) {
      picture.Show(frame, whole, syncOnly && !whole);
      shownAt = now;
      whole = false;
    }
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == KeyPress) return 0;
      if (event.type == Expose) whole = true;
    }
    EndPeerPause(until);
  }
}
