// Line throughput in pixels per second over a fixed set of random segments across the screen,
// beside SDL2's own software renderer drawing the same segments into a 640 x 480 8-bit surface,
// beside memset writing as many bytes, the ceiling of any way of setting pixels, and beside the
// pixel walk Line drew with before it drew in runs, and Line's own rasteriser in the walk's
// harness. Then the cost of one Line against its length, Line's and the walk's.
//
// Pixels are counted once for all of them: the number of pixels Line sets for the segment set.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "Graph.h"
#include "LineWalk.h"
#include "Raster.h"
#include "Scene.h"
#include "Start.h"

namespace {

constexpr int Width = Framebuffer::Width;
constexpr int Height = Framebuffer::Height;
constexpr int SegmentCount = 4096;

struct Segment {
  int16_t X1, Y1, X2, Y2;
};

// Both ends anywhere on the screen.
std::vector<Segment> RandomSegments() {
  std::mt19937 random(640480);
  std::uniform_int_distribution<int> x(0, Width - 1);
  std::uniform_int_distribution<int> y(0, Height - 1);
  std::vector<Segment> segments(SegmentCount);
  for (Segment& s : segments) {
    s = {static_cast<int16_t>(x(random)), static_cast<int16_t>(y(random)),
         static_cast<int16_t>(x(random)), static_cast<int16_t>(y(random))};
  }
  return segments;
}

// Segments whose longer extent covers exactly `pixels` pixels, in every direction, wholly on
// the screen.
std::vector<Segment> SegmentsOfLength(int pixels) {
  std::mt19937 random(static_cast<unsigned>(pixels));
  std::vector<Segment> segments(SegmentCount);
  const int major = pixels - 1;
  for (Segment& s : segments) {
    const bool alongX = major >= Height || random() % 2 == 0;
    const int minorLimit = std::min(major, (alongX ? Height : Width) - 1);
    const int minor = static_cast<int>(random() % static_cast<unsigned>(minorLimit + 1));
    const int dx = alongX ? major : minor;
    const int dy = alongX ? minor : major;
    const int x = static_cast<int>(random() % static_cast<unsigned>(Width - dx));
    const int y = static_cast<int>(random() % static_cast<unsigned>(Height - dy));
    const bool flipX = random() % 2 == 0;
    const bool flipY = random() % 2 == 0;
    s = {static_cast<int16_t>(flipX ? x + dx : x), static_cast<int16_t>(flipY ? y + dy : y),
         static_cast<int16_t>(flipX ? x : x + dx), static_cast<int16_t>(flipY ? y : y + dy)};
  }
  return segments;
}

// The pixels Line sets for the segments, each counted on a screen of its own.
int64_t PixelsSet(const std::vector<Segment>& segments) {
  auto frame = std::make_unique<Framebuffer>();
  int64_t pixels = 0;
  for (const Segment& s : segments) {
    DrawLine(*frame, s.X1, s.Y1, s.X2, s.Y2, 1);
    pixels += std::count(frame->Pixels.begin(), frame->Pixels.end(), uint8_t{1});
    DrawLine(*frame, s.X1, s.Y1, s.X2, s.Y2, 0);
  }
  return pixels;
}

const std::vector<Segment>& Segments() {
  static const std::vector<Segment> segments = RandomSegments();
  return segments;
}

int64_t SegmentPixels() {
  static const int64_t pixels = PixelsSet(Segments());
  return pixels;
}

// The graphics library on the headless screen, where Line draws.
bool GraphicsStarted() {
  static const bool started = [] {
    StartHeadlessGraphics();  // ends the process with a report where graphics cannot start
    return GraphFramebuffer() != nullptr;
  }();
  return started;
}

void DrawSegments(benchmark::State& state, const std::vector<Segment>& segments, int64_t pixels) {
  if (!GraphicsStarted()) {
    state.SkipWithError("graphics did not start");
    return;
  }
  uint16_t color = 1;
  for (auto _ : state) {
    SetColor(color);
    for (const Segment& s : segments) Line(s.X1, s.Y1, s.X2, s.Y2);
    color = color % 15 + 1;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * pixels);
}

void BM_LineOurs(benchmark::State& state) { DrawSegments(state, Segments(), SegmentPixels()); }
BENCHMARK(BM_LineOurs)->Name("Line/random/Line")->MinTime(0.2);

// The pixel walk Line drew with before its runs (LineWalk.h): one store and one error step per
// pixel, the entry step found in 64 bits. Kept as the measure of what the runs gained.
namespace walk {

// Called as Line calls the rasteriser, not drawn into the benchmark's loop. A level line is
// filled at once, as Line did beside the walk.
[[gnu::noinline]] void WalkLine(Framebuffer& frame, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                                uint8_t color) {
  if (y1 == y2 && x1 != x2) {
    const int32_t ax = std::min(x1, x2), bx = std::max(x1, x2);
    if (y1 < 0 || y1 >= Height || bx < 0 || ax >= Width) return;
    uint8_t* row = &frame.At(0, y1);
    std::fill(row + std::max(ax, 0), row + std::min(bx, Width - 1) + 1, color);
    return;
  }
  uint8_t* const pixels = frame.Pixels.data();
  ::WalkLine(x1, y1, x2, y2, Width, Height,
             [pixels, color](int64_t index) { pixels[index] = color; });
}

}  // namespace walk

// The same segments through the walk, straight onto a framebuffer as Line does.
void WalkSegments(benchmark::State& state, const std::vector<Segment>& segments, int64_t pixels) {
  auto frame = std::make_unique<Framebuffer>();
  uint8_t color = 1;
  for (auto _ : state) {
    for (const Segment& s : segments) walk::WalkLine(*frame, s.X1, s.Y1, s.X2, s.Y2, color);
    color = static_cast<uint8_t>(color % 15 + 1);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * pixels);
}

void BM_LineWalk(benchmark::State& state) { WalkSegments(state, Segments(), SegmentPixels()); }
BENCHMARK(BM_LineWalk)->Name("Line/random/walk")->MinTime(0.2);

// Line's own rasteriser in the walk's harness: the two straight onto a framebuffer of their
// own, without the graphics library's Line around them, so that only the rasteriser differs.
void RasterSegments(benchmark::State& state, const std::vector<Segment>& segments, int64_t pixels) {
  auto frame = std::make_unique<Framebuffer>();
  uint8_t color = 1;
  for (auto _ : state) {
    for (const Segment& s : segments) DrawLine(*frame, s.X1, s.Y1, s.X2, s.Y2, color);
    color = static_cast<uint8_t>(color % 15 + 1);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * pixels);
}

void BM_LineRaster(benchmark::State& state) { RasterSegments(state, Segments(), SegmentPixels()); }
BENCHMARK(BM_LineRaster)->Name("Line/random/DrawLine")->MinTime(0.2);

struct SdlRelease {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};

// SDL2's software renderer on an 8-bit surface. With `driverLines` it is asked to hand lines to
// the surface's own line drawing rather than to turn them into points first, its default.
void SdlLines(benchmark::State& state, bool driverLines) {
  SDL_SetHint(SDL_HINT_RENDER_LINE_METHOD, driverLines ? "2" : "0");
  std::unique_ptr<SDL_Surface, SdlRelease> surface(
      SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 8, SDL_PIXELFORMAT_INDEX8));
  if (!surface) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  std::unique_ptr<SDL_Renderer, SdlRelease> renderer(SDL_CreateSoftwareRenderer(surface.get()));
  if (!renderer) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  const std::vector<Segment>& segments = Segments();
  uint8_t shade = 0;
  for (auto _ : state) {
    SDL_SetRenderDrawColor(renderer.get(), shade, shade, shade, 255);
    for (const Segment& s : segments) SDL_RenderDrawLine(renderer.get(), s.X1, s.Y1, s.X2, s.Y2);
    SDL_RenderFlush(renderer.get());
    shade = static_cast<uint8_t>(shade + 17);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * SegmentPixels());
}

void BM_LineSdl(benchmark::State& state) { SdlLines(state, false); }
void BM_LineSdlDriverLines(benchmark::State& state) { SdlLines(state, true); }
BENCHMARK(BM_LineSdl)->Name("Line/random/SDL2")->MinTime(0.2);
BENCHMARK(BM_LineSdlDriverLines)->Name("Line/random/SDL2 driver lines")->MinTime(0.2);

// As many bytes as the segments have pixels, written a screen at a time.
void BM_LineMemset(benchmark::State& state) {
  auto frame = std::make_unique<Framebuffer>();
  const int64_t bytes = SegmentPixels();
  int color = 1;
  for (auto _ : state) {
    for (int64_t left = bytes; left > 0;) {
      const size_t size = static_cast<size_t>(std::min<int64_t>(left, Width * Height));
      std::memset(frame->Pixels.data(), color, size);
      left -= static_cast<int64_t>(size);
      benchmark::ClobberMemory();
    }
    color = color % 15 + 1;
  }
  state.SetItemsProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_LineMemset)->Name("Line/random/memset")->MinTime(0.2);

// The lengths lines are measured at, the same for each way of drawing them.
void Lengths(benchmark::internal::Benchmark* lengths) {
  lengths->ArgName("pixels")->Arg(8)->Arg(32)->Arg(128)->Arg(512)->MinTime(0.2);
}

// Lines of one length; one item is one pixel, so a time per item that stays level as the
// lines grow is a cost linear in their length.
void BM_LineLength(benchmark::State& state) {
  const int pixels = static_cast<int>(state.range(0));
  const std::vector<Segment> segments = SegmentsOfLength(pixels);
  DrawSegments(state, segments, PixelsSet(segments));
  state.counters["ns_per_line"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * SegmentCount * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LineLength)->Name("Line/length")->Apply(Lengths);

void BM_LineLengthWalk(benchmark::State& state) {
  const int pixels = static_cast<int>(state.range(0));
  const std::vector<Segment> segments = SegmentsOfLength(pixels);
  WalkSegments(state, segments, PixelsSet(segments));
}
BENCHMARK(BM_LineLengthWalk)->Name("Line/length/walk")->Apply(Lengths);

void BM_LineLengthRaster(benchmark::State& state) {
  const int pixels = static_cast<int>(state.range(0));
  const std::vector<Segment> segments = SegmentsOfLength(pixels);
  RasterSegments(state, segments, PixelsSet(segments));
}
BENCHMARK(BM_LineLengthRaster)->Name("Line/length/DrawLine")->Apply(Lengths);

// The demo's own lines: the segments both shipped models are drawn with over 120 frames, each
// frame's erased in colour 0 and drawn anew, as the frame draws them; beside a replay of the
// very pixel stores they make, from a list of their places, the floor of drawing them.
struct DemoLines {
  std::vector<std::vector<Segment>> Frames;  // the segments drawn in each frame
  std::vector<std::vector<int32_t>> Stores;  // the pixels each frame's segments set, in order
  int64_t Pixels = 0;                        // set by erasing and drawing all frames once
};

const DemoLines& DemoFrameLines() {
  static const DemoLines lines = [] {
    DemoLines taken;
    if (!GraphicsStarted()) return taken;
    DemoScene scene(WIREDEMO_DATA "/OBJ1.3DD", WIREDEMO_DATA "/OBJ2.3DD", MaxColor);
    if (scene.SetUp() != FileOk) return taken;
    for (int frame = 0; frame <= 120; ++frame) {
      scene.Frame();
      std::vector<Segment> segments;
      std::vector<int32_t> stores;
      for (const WireObject* object : {&scene.Object1, &scene.Object2}) {
        for (int e = 0; e < object->EdgeCount; ++e) {
          const Edge& edge = object->Edges[static_cast<size_t>(e)];
          const ScreenPoint a = object->ScreenPoints[static_cast<size_t>(edge.From - 1)];
          const ScreenPoint b = object->ScreenPoints[static_cast<size_t>(edge.To - 1)];
          segments.push_back({a.X, a.Y, b.X, b.Y});
          ::WalkLine(a.X, a.Y, b.X, b.Y, Width, Height,
                     [&stores](int64_t index) { stores.push_back(static_cast<int32_t>(index)); });
        }
      }
      taken.Frames.push_back(std::move(segments));
      taken.Stores.push_back(std::move(stores));
    }
    for (size_t f = 1; f < taken.Stores.size(); ++f) {
      taken.Pixels += static_cast<int64_t>(taken.Stores[f - 1].size() + taken.Stores[f].size());
    }
    return taken;
  }();
  return lines;
}

void BM_LineDemo(benchmark::State& state) {
  const DemoLines& lines = DemoFrameLines();
  if (lines.Frames.empty()) {
    state.SkipWithError("the shipped models do not load");
    return;
  }
  for (auto _ : state) {
    for (size_t f = 1; f < lines.Frames.size(); ++f) {
      SetColor(0);
      for (const Segment& s : lines.Frames[f - 1]) Line(s.X1, s.Y1, s.X2, s.Y2);
      SetColor(15);
      for (const Segment& s : lines.Frames[f]) Line(s.X1, s.Y1, s.X2, s.Y2);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * lines.Pixels);
}
BENCHMARK(BM_LineDemo)->Name("Line/demo/Line")->MinTime(0.2);

void BM_LineDemoReplay(benchmark::State& state) {
  const DemoLines& lines = DemoFrameLines();
  if (lines.Frames.empty()) {
    state.SkipWithError("the shipped models do not load");
    return;
  }
  auto frame = std::make_unique<Framebuffer>();
  uint8_t* const pixels = frame->Pixels.data();
  for (auto _ : state) {
    for (size_t f = 1; f < lines.Stores.size(); ++f) {
      for (const int32_t index : lines.Stores[f - 1]) pixels[index] = 0;
      for (const int32_t index : lines.Stores[f]) pixels[index] = 15;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * lines.Pixels);
}
BENCHMARK(BM_LineDemoReplay)->Name("Line/demo/replay")->MinTime(0.2);

}  // namespace

BENCHMARK_MAIN();
