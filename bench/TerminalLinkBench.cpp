// Bytes a second the terminal display writes at 200 x 60 cells while the demo turns its shipped
// models at its ideal 125 frames a second: a picture of every frame, as it once wrote them,
// against the pictures its pacing lets through on a link that keeps up.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>

#include "BrailleFrame.h"
#include "Graph.h"
#include "Scene.h"
#include "ShippedScene.h"
#include "TerminalPacing.h"

namespace {

constexpr int64_t FrameTime = 8000;  // microseconds: the pause alone

std::optional<DemoScene> scene;

void TerminalBytesASecond(benchmark::State& state, bool paced) {
  static const bool started = StartShippedScene(scene);
  if (!started) {
    state.SkipWithError("the shipped models do not load");
    return;
  }
  BrailleFrame braille;
  braille.SetLayout(FitBraille(200, 60));
  std::string out;
  braille.Render(*GraphFramebuffer(), GraphText(), out);  // the whole picture, not counted
  TerminalPacing pacing;
  int64_t now = 0;
  double bytes = 0;
  for (auto _ : state) {
    scene->Frame();
    now += FrameTime;
    if (paced && !pacing.PictureDue(now)) continue;
    out.clear();
    const size_t written = braille.Render(*GraphFramebuffer(), GraphText(), out);
    pacing.PictureStarted(now);
    pacing.Took(now, written, false);
    bytes += static_cast<double>(written);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_a_second"] = bytes * 1e6 / static_cast<double>(now);
}

BENCHMARK_CAPTURE(TerminalBytesASecond, every_frame, false);
BENCHMARK_CAPTURE(TerminalBytesASecond, paced, true);

}  // namespace
