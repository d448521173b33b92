// The size of a GIF of one whole turn of the demo (360 frames, banner and both shipped models)
// as record writes it: at the demo's speed (144 pictures, each frame's changed rectangle), a
// picture of every frame, and, as the measure of both, every frame as a whole screen.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "Graph.h"
#include "ImageFiles.h"
#include "PictureCommands.h"
#include "Scene.h"
#include "ShippedScene.h"

namespace {

constexpr int TurnFrames = 360;

// The bytes written to a temporary file by `write`, or -1 when writing fails.
template <typename Write>
long BytesOf(Write write) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
  if (!file || !write(file.get())) return -1;
  std::fflush(file.get());
  return std::ftell(file.get());
}

// A turn of the demo's scene from its start, each frame's screen given to `frame`.
template <typename Frame>
bool PlayTurn(Frame frame) {
  std::optional<DemoScene> scene;
  bool ok = StartShippedScene(scene);
  for (int32_t number = 1; ok && number <= TurnFrames; ++number) {
    scene->Frame();
    ok = frame(number, *GraphFramebuffer());
  }
  CloseGraph();
  return ok;
}

// One turn as record writes it at the given pace.
long TurnGif(const RecordPace& pace) {
  return BytesOf([&pace](std::FILE* out) {
    GifAnimation gif;
    std::string error;
    if (!gif.Start(out, error)) return false;
    const bool played = PlayTurn([&](int32_t number, const Framebuffer& screen) {
      return !pace.Keeps(number) || gif.AddFrame(screen, error, pace.Delay());
    });
    return played && gif.Finish(error);
  });
}

// Every frame as a whole screen: a GIF of that frame alone, less the header, palette, loop
// block and trailer that a GIF of no frames is.
long FullFramesGif() {
  const long empty = BytesOf([](std::FILE* out) {
    GifAnimation gif;
    std::string error;
    return gif.Start(out, error) && gif.Finish(error);
  });
  long total = empty;
  const bool played = PlayTurn([&](int32_t, const Framebuffer& screen) {
    const long one = BytesOf([&screen](std::FILE* out) {
      GifAnimation gif;
      std::string error;
      return gif.Start(out, error) && gif.AddFrame(screen, error) && gif.Finish(error);
    });
    total += one - empty;
    return one > 0;
  });
  return played && empty > 0 ? total : -1;
}

void GifOfATurn(benchmark::State& state, int which) {
  long bytes = 0;
  for (auto _ : state) {
    bytes = which == 0   ? TurnGif(RecordPace{})
            : which == 1 ? TurnGif(RecordPace{50, 0})
                         : FullFramesGif();
    benchmark::DoNotOptimize(bytes);
  }
  if (bytes < 0) {
    state.SkipWithError("the turn could not be recorded");
    return;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK_CAPTURE(GifOfATurn, demo_speed, 0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GifOfATurn, every_frame, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GifOfATurn, full_frames, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
