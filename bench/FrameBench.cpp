// One frame of the demo's work, without the pause and without presenting: both matrices
// turned, both old images erased, both new ones projected and drawn, on the headless screen.
// First with the shipped models, then with made-up models of growing size, to show how the
// cost grows with the number of vertices and edges.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Float48.h"
#include "Graph.h"
#include "Scene.h"
#include "Start.h"

namespace {

namespace fs = std::filesystem;

// Graphics on the headless screen with the banner, as the main entry leaves it.
void StartHeadless() {
  static const bool started = [] {
    StartHeadlessGraphics();
    ShowBanner();
    return true;
  }();
  (void)started;
}

// A folder for the made-up object files, removed when the program ends.
class ModelFolder {
 public:
  ModelFolder() {
    std::string pattern = (fs::temp_directory_path() / "wiredemo-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ModelFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  ModelFolder(const ModelFolder&) = delete;
  ModelFolder& operator=(const ModelFolder&) = delete;

  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

const ModelFolder& Models() {
  static const ModelFolder folder;
  return folder;
}

// An object file of the given size: vertices spread over a sphere of radius 150, about the
// size of the shipped models, and edges between random pairs of them, each the pair of a few
// drawn whose distance is nearest a quarter turn's chord, so that edges are about as long
// whatever the size and the cost of drawing one stays the same.
std::string WriteModel(int vertices, int edges) {
  char name[32];
  std::snprintf(name, sizeof name, "V%dE%d.3DD", vertices, edges);
  const fs::path path = Models().Path() / name;
  std::ofstream out(path, std::ios::binary);
  const auto write = [&out](Float48 value) {
    const Float48::Bytes bytes = value.ToBytes();
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  std::mt19937 random(static_cast<unsigned>(vertices * 1000 + edges));
  std::normal_distribution<double> normal;
  std::vector<std::array<double, 3>> points(static_cast<size_t>(vertices));
  write(vertices);
  for (auto& point : points) {
    const double x = normal(random), y = normal(random), z = normal(random);
    const double scale = 150.0 / std::sqrt(x * x + y * y + z * z);
    point = {x * scale, y * scale, z * scale};
    for (const double c : point) write(Float48::FromLongDouble(static_cast<long double>(c)));
  }
  write(edges);
  std::uniform_int_distribution<int> vertex(0, vertices - 1);
  const double chord = 150.0 * std::sqrt(2.0);
  const auto distance = [&points](int a, int b) {
    double sum = 0;
    for (int c = 0; c < 3; ++c)
      sum += (points[a][c] - points[b][c]) * (points[a][c] - points[b][c]);
    return std::sqrt(sum);
  };
  for (int i = 0; i < edges; ++i) {
    int from = 0, to = 0;
    double best = -1;
    for (int tries = 0; tries < 16; ++tries) {
      const int a = vertex(random);
      const int b = vertex(random);
      const double miss = std::abs(distance(a, b) - chord);
      if (a != b && (best < 0 || miss < best)) {
        best = miss;
        from = a;
        to = b;
      }
    }
    write(from + 1);
    write(to + 1);
  }
  return path.string();
}

// The scene set up from the given files, as the demo sets it up.
bool SetUpScene(DemoScene& scene, benchmark::State& state) {
  if (scene.SetUp() != FileOk) {
    state.SkipWithError("the object files do not load");
    return false;
  }
  return true;
}

void RunFrames(benchmark::State& state, DemoScene& scene) {
  for (auto _ : state) {
    scene.Frame();
    benchmark::ClobberMemory();
  }
}

// The demo's own frame with the shipped models; one item is one frame.
void BM_DemoFrame(benchmark::State& state) {
  StartHeadless();
  DemoScene scene(WIREDEMO_DATA "/OBJ1.3DD", WIREDEMO_DATA "/OBJ2.3DD", MaxColor);
  if (!SetUpScene(scene, state)) return;
  RunFrames(state, scene);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DemoFrame)->Name("Frame/demo");

// The frame with both objects made of the same made-up model of range(0) vertices and
// range(1) edges. One item is one vertex or one edge of either object, so a constant time per
// item is a cost that grows linearly with the model.
void BM_ModelFrame(benchmark::State& state) {
  StartHeadless();
  const int vertices = static_cast<int>(state.range(0));
  const int edges = static_cast<int>(state.range(1));
  const std::string file = WriteModel(vertices, edges);
  DemoScene scene(file, file, MaxColor);
  if (!SetUpScene(scene, state)) return;
  RunFrames(state, scene);
  state.SetItemsProcessed(state.iterations() * 2 * (vertices + edges));
}
BENCHMARK(BM_ModelFrame)
    ->Name("Frame/model")
    ->ArgNames({"vertices", "edges"})
    ->Args({10, 20})
    ->Args({20, 40})
    ->Args({40, 70});

}  // namespace

BENCHMARK_MAIN();
