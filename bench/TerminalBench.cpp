// Bytes the terminal display writes per frame at 200 x 60 cells while the demo turns its
// shipped models, banner and all, against a full redraw of the same frames.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "BrailleFrame.h"
#include "Graph.h"
#include "Scene.h"
#include "ShippedScene.h"

namespace {

constexpr int TerminalColumns = 200;
constexpr int TerminalRows = 60;

// The demo's screen on the headless display, frame after frame, as the terminal gets it.
class Animation {
 public:
  bool Start() { return StartShippedScene(scene_); }

  const Framebuffer& Next() {
    scene_->Frame();
    return *GraphFramebuffer();
  }

 private:
  std::optional<DemoScene> scene_;
};

void TerminalFrame(benchmark::State& state, bool fullRedraw) {
  static Animation animation;
  static const bool started = animation.Start();
  if (!started) {
    state.SkipWithError("the shipped models do not load");
    return;
  }
  BrailleFrame braille;
  braille.SetLayout(FitBraille(TerminalColumns, TerminalRows));
  std::string out;
  braille.Render(animation.Next(), GraphText(), out);
  double bytes = 0;
  for (auto _ : state) {
    const Framebuffer& screen = animation.Next();
    if (fullRedraw) braille.Invalidate();
    out.clear();
    bytes += static_cast<double>(braille.Render(screen, GraphText(), out));
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
}

void BM_TerminalChangedCells(benchmark::State& state) { TerminalFrame(state, false); }
void BM_TerminalFullRedraw(benchmark::State& state) { TerminalFrame(state, true); }

BENCHMARK(BM_TerminalChangedCells);
BENCHMARK(BM_TerminalFullRedraw);

}  // namespace
