// What the window display sends its window system for the demo's own pictures of the shipped
// models, at the scales of 1 to 4: rectangles per picture, window pixels sent per pixel that
// changed, and the X server's time for them by the costs measured on Xvfb (870 ns a request,
// 7 ns a row, 0.35 ns a pixel), beside one rectangle a band of 16 rows (what the Xlib peer
// sends) and beside an exact covering, one rectangle for each run of changed pixels (merged
// down the rows where the run stays in the same columns), which sends nothing that did not
// change; and the time to paint a picture's changes. The floor of the X server's time that
// no covering goes below, copying the changed pixels alone, is a counter of each (pixels_us).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <array>
#include <optional>
#include <vector>

#include "Graph.h"
#include "Scene.h"
#include "ShippedScene.h"
#include "WindowPicture.h"

namespace {

constexpr int W = Framebuffer::Width;
constexpr int H = Framebuffer::Height;
// The pictures of half a turn: at 125 frames a second and a 60 Hz desktop, every other frame.
constexpr int Pictures = 90;
constexpr int FramesAPicture = 2;

const std::vector<Framebuffer>& DemoPictures() {
  static const std::vector<Framebuffer> pictures = [] {
    std::vector<Framebuffer> taken;
    std::optional<DemoScene> scene;
    if (!StartShippedScene(scene)) return taken;
    taken.push_back(*GraphFramebuffer());
    for (int i = 0; i < Pictures; ++i) {
      for (int frame = 0; frame < FramesAPicture; ++frame) scene->Frame();
      taken.push_back(*GraphFramebuffer());
    }
    CloseGraph();
    return taken;
  }();
  return pictures;
}

int64_t ChangedPixels(const Framebuffer& before, const Framebuffer& after) {
  int64_t changed = 0;
  for (size_t i = 0; i < before.Pixels.size(); ++i) changed += before.Pixels[i] != after.Pixels[i];
  return changed;
}

// The X server's time for one rectangle of the window, in nanoseconds.
double ServerTime(int64_t width, int64_t height) {
  return 870 + 7.0 * static_cast<double>(height) + 0.35 * static_cast<double>(width * height);
}

// The rectangles of the window, one around the changes of each band of 16 rows: their number
// and pixels into rects and pixels, their X server time into serverTime.
void Bands(const Framebuffer& before, const Framebuffer& after, int scale, int64_t& rects,
           int64_t& pixels, double& serverTime) {
  for (int band = 0; band < H; band += 16) {
    int top = H, bottom = -1, left = W, right = -1;
    for (int y = band; y < band + 16; ++y) {
      for (int x = 0; x < W; ++x) {
        if (before.At(x, y) == after.At(x, y)) continue;
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
    }
    if (bottom < 0) continue;
    const int64_t width = int64_t{right - left + 1} * scale,
                  height = int64_t{bottom - top + 1} * scale;
    ++rects;
    pixels += width * height;
    serverTime += ServerTime(width, height);
  }
}

// The rectangles of the window that hold exactly the pixels that changed: each run of changed
// pixels in a row, grown down while the next row has the same run.
void Exact(const Framebuffer& before, const Framebuffer& after, int scale, int64_t& rects,
           int64_t& pixels, double& serverTime) {
  struct Run {
    int Left, Right, Top;
  };
  std::vector<Run> open, next;
  const auto close = [&](const Run& run, int bottom) {
    const int64_t width = int64_t{run.Right - run.Left} * scale,
                  height = int64_t{bottom - run.Top} * scale;
    ++rects;
    pixels += width * height;
    serverTime += ServerTime(width, height);
  };
  for (int y = 0; y <= H; ++y) {
    next.clear();
    for (int x = 0; y < H && x < W; ++x) {
      if (before.At(x, y) == after.At(x, y)) continue;
      const int left = x;
      while (x < W && before.At(x, y) != after.At(x, y)) ++x;
      next.push_back(Run{left, x, y});
    }
    // A run of the row above goes on where this row has the same one, else it ends there.
    for (const Run& run : open) {
      const auto same = std::find_if(next.begin(), next.end(), [&](const Run& r) {
        return r.Left == run.Left && r.Right == run.Right;
      });
      if (same != next.end()) {
        same->Top = run.Top;
      } else {
        close(run, y);
      }
    }
    open.swap(next);
  }
}

enum class Covering { Rectangles, Bands, Exact };

// A window's pixels at a scale, painted by a picture with a grey for each colour.
struct ScaledWindow {
  explicit ScaledWindow(int scale)
      : Pixels(static_cast<size_t>(W) * scale * H * scale),
        Target{reinterpret_cast<unsigned char*>(Pixels.data()), W * scale * 4, W * scale,
               H * scale} {
    std::array<uint32_t, 16> table{};
    for (uint32_t i = 0; i < table.size(); ++i) table[i] = 0xFF000000u + i * 0x00111111u;
    Picture.SetPixelTable(table);
  }
  ScaledWindow(const ScaledWindow&) = delete;  // the target points into its own pixels
  ScaledWindow& operator=(const ScaledWindow&) = delete;

  std::vector<uint32_t> Pixels;
  PictureTarget Target;
  WindowPicture Picture;
};

void WindowPictures(benchmark::State& state, Covering covering) {
  const int scale = static_cast<int>(state.range(0));
  const std::vector<Framebuffer>& pictures = DemoPictures();
  if (pictures.size() < 2) {
    state.SkipWithError("the shipped models do not load");
    return;
  }
  ScaledWindow window(scale);
  WindowPicture& picture = window.Picture;
  const PictureTarget& target = window.Target;
  WindowPicture::Rects rects{};
  double sent = 0, changed = 0, sentRects = 0, shown = 0, serverTime = 0, pixelTime = 0;
  size_t next = 1;
  picture.PaintWhole(target, pictures[0].Pixels.data());
  for (auto _ : state) {
    const Framebuffer& before = pictures[next - 1];
    const Framebuffer& after = pictures[next];
    const int count = picture.PaintChanges(target, after.Pixels.data(), rects);
    benchmark::DoNotOptimize(window.Pixels.data());
    state.PauseTiming();
    int64_t area = 0, sentCount = count;
    if (covering == Covering::Bands) {
      sentCount = 0;
      Bands(before, after, scale, sentCount, area, serverTime);
    } else if (covering == Covering::Exact) {
      sentCount = 0;
      Exact(before, after, scale, sentCount, area, serverTime);
    } else {
      for (int i = 0; i < count; ++i) {
        const PictureRect& rect = rects[static_cast<size_t>(i)];
        area += int64_t{rect.W} * rect.H;
        serverTime += ServerTime(rect.W, rect.H);
      }
    }
    sent += static_cast<double>(area);
    sentRects += static_cast<double>(sentCount);
    const auto changedHere = static_cast<double>(ChangedPixels(before, after) * scale * scale);
    changed += changedHere;
    pixelTime += 0.35 * changedHere;
    shown += 1;
    if (++next == pictures.size()) {
      next = 1;
      picture.PaintWhole(target, pictures[0].Pixels.data());
    }
    state.ResumeTiming();
  }
  state.counters["rects"] = sentRects / shown;
  state.counters["server_us"] = serverTime / shown / 1000;
  state.counters["sent_per_changed"] = sent / changed;
  state.counters["pixels_us"] = pixelTime / shown / 1000;
}

void WindowRectangles(benchmark::State& state) { WindowPictures(state, Covering::Rectangles); }
void WindowBands(benchmark::State& state) { WindowPictures(state, Covering::Bands); }
void WindowExact(benchmark::State& state) { WindowPictures(state, Covering::Exact); }

// The time to paint and cover a picture's changes alone, the pictures taken in turn: two of
// them, which stay in the processor's caches, or all of half a turn, which do not.
void WindowPaint(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const std::vector<Framebuffer>& pictures = DemoPictures();
  if (pictures.size() < 2) {
    state.SkipWithError("the shipped models do not load");
    return;
  }
  ScaledWindow window(scale);
  WindowPicture& picture = window.Picture;
  const PictureTarget& target = window.Target;
  WindowPicture::Rects rects{};
  picture.PaintWhole(target, pictures[0].Pixels.data());
  size_t next = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(picture.PaintChanges(target, pictures[next].Pixels.data(), rects));
    benchmark::DoNotOptimize(window.Pixels.data());
    if (++next == static_cast<size_t>(state.range(1))) next = 0;
  }
}

BENCHMARK(WindowPaint)->ArgNames({"scale", "pictures"})->ArgsProduct({{1, 4}, {2, Pictures + 1}});
BENCHMARK(WindowRectangles)->ArgName("scale")->DenseRange(1, 4)->Iterations(Pictures * 4);
BENCHMARK(WindowBands)->ArgName("scale")->DenseRange(1, 4)->Iterations(Pictures);
BENCHMARK(WindowExact)->ArgName("scale")->DenseRange(1, 4)->Iterations(Pictures);

}  // namespace

BENCHMARK_MAIN();
