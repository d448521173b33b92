// How well and how fast --fit makes a large model into an object file: for made-up models and
// the larger models of Debian's assimp-testmodels, the mean and the largest distance from the
// model's points to the nearest kept edge (shares of the bounding-box diagonal), beside the
// two plain peers of FitPeers.h in the same run, and the time of the import's work after
// reading (cleaning, outlines, fitting) for a model of 100,000 triangles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "AssimpImport.h"
#include "Deviation.h"
#include "Fit.h"
#include "FitPeers.h"
#include "ModelShapes.h"
#include "Outline.h"

namespace {

// The work of an import once the model is read, as ImportModel does it.
Wireframe FitAsImported(const Mesh& parsed, FitReport& report) {
  CleanCounts counts;
  const Mesh clean = CleanMesh(parsed, counts);
  Wireframe fitted;
  std::string error;
  if (!FitWireframe(clean, {}, fitted, report, error)) return {};
  return fitted;
}

void Measure(benchmark::State& state, const Mesh& parsed) {
  FitReport report;
  Wireframe fitted;
  for (auto _ : state) {
    fitted = FitAsImported(parsed, report);
    benchmark::DoNotOptimize(fitted);
  }
  CleanCounts counts;
  const Mesh clean = CleanMesh(parsed, counts);
  if (fitted.Edges.empty()) {
    state.SkipWithError("the model could not be fitted");
    return;
  }
  const Deviation ours = MeasureDeviation(clean.Points, fitted);
  const Deviation grid = MeasureDeviation(clean.Points, GridClusteringPeer(clean, 40, 70));
  const Deviation simplifier = MeasureDeviation(clean.Points, SimplifierPeer(clean, 40, 70));
  const double better = std::min(grid.Mean, simplifier.Mean);
  state.counters["mean_ours"] = ours.Mean;
  state.counters["largest_ours"] = ours.Largest;
  state.counters["mean_grid"] = grid.Mean;
  state.counters["mean_simplifier"] = simplifier.Mean;
  state.counters["mean_better_peer"] = better;
  state.counters["against_better_peer"] = better > 0 ? ours.Mean / better : 0;
  state.counters["vertices"] = static_cast<double>(fitted.Vertices.size());
  state.counters["edges"] = static_cast<double>(fitted.Edges.size());
  state.counters["model_points"] = static_cast<double>(clean.Points.size());
}

void MadeUp(benchmark::State& state, Mesh (*make)()) { Measure(state, make()); }

void Shipped(benchmark::State& state, const char* path) {
  const std::string file = std::string("/usr/share/assimp/models/") + path;
  if (!std::filesystem::exists(file)) {
    state.SkipWithError(("no " + file + " (Debian's assimp-testmodels)").c_str());
    for (auto _ : state) {}
    return;
  }
  Mesh mesh;
  std::string error;
  if (!ReadAssimpFile(file, "", mesh, error)) {
    state.SkipWithError(error.c_str());
    for (auto _ : state) {}
    return;
  }
  Measure(state, mesh);
}

Mesh Sphere() { return UvSphere(32, 16); }
Mesh Ring() { return Torus(48, 24); }
Mesh Bumpy() { return BumpyIcosphere(4); }
Mesh Thin() { return ThinParts(); }
// 2 x 320 x 158 = 101,120 triangles.
Mesh Large() { return Triangulated(UvSphere(320, 160)); }

}  // namespace

BENCHMARK_CAPTURE(MadeUp, uv_sphere, Sphere)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(MadeUp, torus, Ring)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(MadeUp, bumpy_icosphere, Bumpy)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(MadeUp, thin_parts, Thin)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(MadeUp, sphere_100k_triangles, Large)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Shipped, wuson_stl, "STL/Wuson.stl")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Shipped, spider_obj, "OBJ/spider.obj")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Shipped, duck_dae, "Collada/duck.dae")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Shipped, teapots_dae, "Collada/teapots.DAE")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Shipped, human_blend, "BLEND/HUMAN.blend")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Shipped, engine_glb, "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Shipped, truespace_x, "X/fromtruespace_bin32.x")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Shipped, fels_3ds, "3DS/fels.3ds")->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
