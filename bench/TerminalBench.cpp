// Bytes the terminal display writes per frame at 200 x 60 cells while two wireframes turn, as
// the demo turns them, against a full redraw of the same frames.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "BrailleFrame.h"
#include "Raster.h"

namespace {

constexpr int TerminalColumns = 200;
constexpr int TerminalRows = 60;

struct ScreenLine {
  int16_t x1, y1, x2, y2;
};

// A cube of the given half size seen in perspective from in front of the screen's middle,
// turned by angle degrees about X (first object) or Y (second), one degree per frame.
class TurningCube {
 public:
  TurningCube(double halfSize, bool aboutX, int offsetX)
      : half_(halfSize), aboutX_(aboutX), offsetX_(offsetX) {}

  std::array<ScreenLine, 12> Project(int frame) const {
    static constexpr int Corners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                          {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    static constexpr int Edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                         {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    const double angle = frame * 3.14159265358979323846 / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    std::array<int16_t, 8> sx{};
    std::array<int16_t, 8> sy{};
    for (int i = 0; i < 8; ++i) {
      double x = Corners[i][0] * half_;
      double y = Corners[i][1] * half_;
      double z = Corners[i][2] * half_;
      if (aboutX_) {
        const double ty = y * c - z * s;
        z = y * s + z * c;
        y = ty;
      } else {
        const double tx = x * c + z * s;
        z = -x * s + z * c;
        x = tx;
      }
      const double scale = 400.0 / (400.0 + z);
      sx[i] = static_cast<int16_t>(std::lround(320 + offsetX_ + x * scale));
      sy[i] = static_cast<int16_t>(std::lround(240 - y * scale));
    }
    std::array<ScreenLine, 12> lines{};
    for (int e = 0; e < 12; ++e) {
      lines[e] = {sx[Edges[e][0]], sy[Edges[e][0]], sx[Edges[e][1]], sy[Edges[e][1]]};
    }
    return lines;
  }

 private:
  double half_;
  bool aboutX_;
  int offsetX_;
};

// The demo's frame: both old images erased in colour 0, then both drawn anew in colour 15.
class Animation {
 public:
  Animation() {
    DrawText(*screen_, 10, 10, "Press a key to stop...", 15);
    Draw(15);
  }

  const Framebuffer& Next() {
    Draw(0);
    ++frame_;
    Draw(15);
    return *screen_;
  }

 private:
  void Draw(uint8_t color) {
    for (const TurningCube& cube : cubes_) {
      for (const ScreenLine& line : cube.Project(frame_)) {
        DrawLine(*screen_, line.x1, line.y1, line.x2, line.y2, color);
      }
    }
  }

  std::unique_ptr<Framebuffer> screen_ = std::make_unique<Framebuffer>();
  std::array<TurningCube, 2> cubes_{TurningCube(110, true, -120), TurningCube(90, false, 130)};
  int frame_ = 0;
};

void TerminalFrame(benchmark::State& state, bool fullRedraw) {
  Animation animation;
  BrailleFrame braille;
  braille.SetLayout(FitBraille(TerminalColumns, TerminalRows));
  std::string out;
  braille.Render(animation.Next(), out);
  double bytes = 0;
  for (auto _ : state) {
    const Framebuffer& screen = animation.Next();
    if (fullRedraw) braille.Invalidate();
    out.clear();
    bytes += static_cast<double>(braille.Render(screen, out));
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
}

void BM_TerminalChangedCells(benchmark::State& state) { TerminalFrame(state, false); }
void BM_TerminalFullRedraw(benchmark::State& state) { TerminalFrame(state, true); }

BENCHMARK(BM_TerminalChangedCells);
BENCHMARK(BM_TerminalFullRedraw);

}  // namespace
