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
#include "Projection.h"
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

// The vertices of the demo's frames: both shipped models projected with the matrices of a
// whole turn, 360 frames. One item is one frame's vertices of both objects.
struct TurnOfMatrices {
  std::vector<TransformMatrix> First, Second;
  const WireObject* Object1 = nullptr;
  const WireObject* Object2 = nullptr;
};

const TurnOfMatrices& DemoTurn() {
  static DemoScene scene(WIREDEMO_DATA "/OBJ1.3DD", WIREDEMO_DATA "/OBJ2.3DD", MaxColor);
  static const TurnOfMatrices turn = [] {
    StartHeadless();
    TurnOfMatrices taken;
    if (scene.SetUp() != FileOk) return taken;
    for (int frame = 0; frame < 360; ++frame) {
      scene.Turn();
      taken.First.push_back(scene.Object1.Transform);
      taken.Second.push_back(scene.Object2.Transform);
    }
    taken.Object1 = &scene.Object1;
    taken.Object2 = &scene.Object2;
    return taken;
  }();
  return turn;
}

// As the frame projects them: mapped and projected in doubles, filtered, the exact path where
// the filter cannot decide; the counter is the share of vertices that took it over the turn.
void BM_FrameVertices(benchmark::State& state) {
  const TurnOfMatrices& turn = DemoTurn();
  if (turn.Object1 == nullptr) {
    state.SkipWithError("the shipped models do not load");
    return;
  }
  std::array<ScreenPoint, MaxVertices> out{};
  size_t frame = 0;
  double exact = 0, vertices = 0;
  for (auto _ : state) {
    for (const WireObject* object : {turn.Object1, turn.Object2}) {
      const TransformMatrix& m = object == turn.Object1 ? turn.First[frame] : turn.Second[frame];
      exact += MapAndProjectPoints(m, object->Vertices.data(), object->VertexCount, out.data());
      vertices += object->VertexCount;
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
    frame = (frame + 1) % turn.First.size();
  }
  state.counters["exact_share"] = exact / vertices;
  state.counters["exact_count"] = exact;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameVertices)->Name("FrameVertices/filtered");

// The same pipeline with every number a double from the start and each offset rounded as it
// comes: the floor of what mapping and projecting the vertices can cost.
void BM_FrameVerticesInDoubles(benchmark::State& state) {
  const TurnOfMatrices& turn = DemoTurn();
  if (turn.Object1 == nullptr) {
    state.SkipWithError("the shipped models do not load");
    return;
  }
  const auto d = [](Float48 v) { return static_cast<double>(v.ToLongDouble()); };
  struct Model {
    std::vector<std::array<double, 3>> Vertices;
    std::vector<std::array<double, 12>> Matrices;
  };
  std::array<Model, 2> models;
  for (int o = 0; o < 2; ++o) {
    const WireObject& object = o == 0 ? *turn.Object1 : *turn.Object2;
    for (int i = 0; i < object.VertexCount; ++i) {
      const Point3D& p = object.Vertices[static_cast<size_t>(i)];
      models[static_cast<size_t>(o)].Vertices.push_back({d(p.X), d(p.Y), d(p.Z)});
    }
    for (const TransformMatrix& m : o == 0 ? turn.First : turn.Second) {
      std::array<double, 12> entries{};
      for (size_t e = 0; e < 12; ++e) entries[e] = d(m.M[e]);
      models[static_cast<size_t>(o)].Matrices.push_back(entries);
    }
  }
  const double kx = d(Float48(MaxX) / ViewWidth), ky = d(Float48(MaxY) / ViewWidth);
  const int centreX = MaxX / 2, centreY = MaxY / 2;
  std::array<ScreenPoint, MaxVertices> out{};
  size_t frame = 0;
  for (auto _ : state) {
    for (const Model& model : models) {
      const std::array<double, 12>& m = model.Matrices[frame];
      size_t i = 0;
      for (const auto& [x, y, z] : model.Vertices) {
        const double mx = ((x * m[0] + y * m[3]) + z * m[6]) + m[9];
        const double my = ((x * m[1] + y * m[4]) + z * m[7]) + m[10];
        const double mz = ((x * m[2] + y * m[5]) + z * m[8]) + m[11];
        const double f = 500 / (500 - mz);
        out[i++] = {
            static_cast<int16_t>(centreX + static_cast<int>(std::floor(f * mx * kx + 0.5))),
            static_cast<int16_t>(centreY + static_cast<int>(std::floor(-my * f * ky + 0.5)))};
      }
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
    frame = (frame + 1) % turn.First.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameVerticesInDoubles)->Name("FrameVertices/double");

// The exact path alone, as the frame projected before: every operation rounded as the format
// rounds, two points at a time (TransformPoints, ProjectPoints).
void BM_FrameVerticesExactly(benchmark::State& state) {
  const TurnOfMatrices& turn = DemoTurn();
  if (turn.Object1 == nullptr) {
    state.SkipWithError("the shipped models do not load");
    return;
  }
  std::array<Point3D, MaxVertices> mapped{};
  std::array<ScreenPoint, MaxVertices> out{};
  size_t frame = 0;
  for (auto _ : state) {
    for (const WireObject* object : {turn.Object1, turn.Object2}) {
      const TransformMatrix& m = object == turn.Object1 ? turn.First[frame] : turn.Second[frame];
      m.TransformPoints(object->Vertices.data(), object->VertexCount, mapped.data());
      ProjectPoints(mapped.data(), object->VertexCount, out.data());
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
    frame = (frame + 1) % turn.First.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameVerticesExactly)->Name("FrameVertices/Float48 operations");

}  // namespace

BENCHMARK_MAIN();
