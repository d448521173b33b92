// How well and how fast --fit makes a large model into an object file: for made-up models and
// real ones from Debian's packages (assimp-testmodels, glmark2-data, crrcsim-data,
// openscad-testing-data), how much the wireframe looks like the model in the demo's views (the
// filled drawing's IoU with the silhouette, and the F of its lines; see Looks.h), and as a
// second figure the mean and the largest distance from the model's points to the nearest kept
// edge (shares of the bounding-box diagonal), beside the two plain peers of FitPeers.h in the
// same run; and the time of the import's work after reading (cleaning, outlines, fitting) for
// a model of 100,000 triangles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AssimpImport.h"
#include "Deviation.h"
#include "Fit.h"
#include "Graph.h"
#include "Importer.h"
#include "ScreenSweep.h"
#include "Start.h"
#include "FitPeers.h"
#include "Looks.h"
#include "ModelShapes.h"
#include "Outline.h"
#include "Upright.h"

namespace {

// The work of an import once the model is read, as ImportModel does it: the outlines where
// they fit an object file, else the fitted wireframe.
Wireframe FitAsImported(const Mesh& parsed, FitReport& report) {
  CleanCounts counts;
  const Mesh clean = CleanMesh(parsed, counts);
  Wireframe outline = OutlineOf(clean);
  if (outline.Vertices.size() <= 40 && outline.Edges.size() <= 70) return outline;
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
  const Wireframe grid = GridClusteringPeer(clean, 40, 70);
  const Wireframe simplifier = SimplifierPeer(clean, 40, 70);
  const std::vector<LooksView> views = DemoViews();
  const LooksReference looks(clean, views);
  const LooksFigures oursLooks = looks.Measure(fitted);
  const LooksFigures gridLooks = looks.Measure(grid);
  const LooksFigures simplifierLooks = looks.Measure(simplifier);
  state.counters["iou_ours"] = oursLooks.IoU;
  state.counters["f_ours"] = oursLooks.F;
  state.counters["precision_ours"] = oursLooks.Precision;
  state.counters["recall_ours"] = oursLooks.Recall;
  state.counters["iou_grid"] = gridLooks.IoU;
  state.counters["f_grid"] = gridLooks.F;
  state.counters["iou_simplifier"] = simplifierLooks.IoU;
  state.counters["f_simplifier"] = simplifierLooks.F;
  // At least the better peer: IoU within 0.02 of the peer's and F at least its, for the peer
  // with the larger IoU + F.
  const LooksFigures& peer = gridLooks.IoU + gridLooks.F >= simplifierLooks.IoU + simplifierLooks.F
                                 ? gridLooks
                                 : simplifierLooks;
  state.counters["at_least_better_peer"] =
      oursLooks.IoU >= peer.IoU - 0.02 && oursLooks.F >= peer.F ? 1 : 0;

  const Deviation ours = MeasureDeviation(clean.Points, fitted);
  const double better = std::min(MeasureDeviation(clean.Points, grid).Mean,
                                 MeasureDeviation(clean.Points, simplifier).Mean);
  state.counters["mean_ours"] = ours.Mean;
  state.counters["largest_ours"] = ours.Largest;
  state.counters["mean_better_peer"] = better;
  state.counters["against_better_peer"] = better > 0 ? ours.Mean / better : 0;
  // Vertices on one edge only: loose ends, which a person draws only where the model has a
  // line ending there.
  std::vector<int> degree(fitted.Vertices.size(), 0);
  for (const auto& [a, b] : fitted.Edges) {
    ++degree[a];
    ++degree[b];
  }
  state.counters["loose_ends"] = static_cast<double>(std::count(degree.begin(), degree.end(), 1));
  state.counters["vertices"] = static_cast<double>(fitted.Vertices.size());
  state.counters["edges"] = static_cast<double>(fitted.Edges.size());
  state.counters["model_points"] = static_cast<double>(clean.Points.size());
}

void MadeUp(benchmark::State& state, Mesh (*make)()) { Measure(state, make()); }

void Real(benchmark::State& state, const char* file) {
  if (!std::filesystem::exists(file)) {
    state.SkipWithError((std::string("no ") + file + " (see scripts/deps bench)").c_str());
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
  // As the import reads them: an STL with +Z up.
  if (std::string_view(file).ends_with(".stl")) TurnMesh(UprightTurn({2, 1}, {0, 0, 0}), mesh);
  Measure(state, mesh);
}

// A whole import of an OBJ model's text, as 'wire3dd import MODEL.obj --fit --for obj2' does
// it once the file is read: parsing, cleaning, outlines, fitting, sizing for the slot.
void WholeImport(benchmark::State& state) {
  // A sphere of a million triangles, roughened by a per cent as a scan is, so that its faces
  // meet at angles the outlines draw.
  Mesh sphere = Triangulated(UvSphere(1000, 501));
  uint64_t noise = 1;
  for (Vec3& p : sphere.Points) {
    noise = noise * 6364136223846793005u + 1442695040888963407u;
    const double r = 1 + 0.01 * (static_cast<double>(noise >> 11) / 9007199254740992.0 - 0.5);
    for (double& c : p) c *= r;
  }
  std::string text;
  text.reserve(sphere.Points.size() * 40 + sphere.FaceCount() * 30);
  char line[96];
  for (const Vec3& p : sphere.Points) {
    std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", p[0], p[1], p[2]);
    text += line;
  }
  for (size_t f = 0; f < sphere.FaceCount(); ++f) {
    const std::span<const uint32_t> c = sphere.Face(f);
    std::snprintf(line, sizeof line, "f %u %u %u\n", c[0] + 1, c[1] + 1, c[2] + 1);
    text += line;
  }
  ImportOptions options;
  options.FitLimits = true;
  options.Fit = true;
  options.Size = 1000;
  ModelText model;
  for (auto _ : state) {
    ImportError error;
    if (!ImportModel(ImporterFor("model.obj"), text, options, model, error)) {
      state.SkipWithError(error.Message.c_str());
      break;
    }
    std::string why;
    StartHeadlessGraphics();
    SizeForSlot(model, DemoSlot::Object2, why);
    CloseGraph();
    benchmark::DoNotOptimize(model);
  }
  state.counters["triangles"] = static_cast<double>(sphere.FaceCount());
}

Mesh Sphere() { return UvSphere(32, 16); }
Mesh Ring() { return Torus(48, 24); }
Mesh Bumpy() { return BumpyIcosphere(4); }
Mesh Thin() { return ThinParts(); }
// 2 x 320 x 158 = 101,120 triangles.
Mesh Large() { return Triangulated(UvSphere(320, 160)); }

BENCHMARK(WholeImport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(MadeUp, uv_sphere, Sphere)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(MadeUp, torus, Ring)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(MadeUp, bumpy_icosphere, Bumpy)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(MadeUp, thin_parts, Thin)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(MadeUp, sphere_100k_triangles, Large)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Real models of many kinds and formats, read from the packages that ship them: the name of
// the benchmark and the file.
struct RealModel {
  const char* Name;
  const char* File;
};
#define ASSIMP_MODELS "/usr/share/assimp/models/"
#define GLMARK2_MODELS "/usr/share/glmark2/models/"
#define CRRCSIM_MODELS "/usr/share/games/crrcsim/objects/"
#define OPENSCAD_MODELS "/usr/share/openscad/testdata/"
constexpr RealModel RealModels[] = {
    {"wuson_stl", ASSIMP_MODELS "STL/Wuson.stl"},
    {"spider_obj", ASSIMP_MODELS "OBJ/spider.obj"},
    {"duck_dae", ASSIMP_MODELS "Collada/duck.dae"},
    {"teapots_dae", ASSIMP_MODELS "Collada/teapots.DAE"},
    {"human_blend", ASSIMP_MODELS "BLEND/HUMAN.blend"},
    {"engine_glb", ASSIMP_MODELS "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb"},
    {"truespace_x", ASSIMP_MODELS "X/fromtruespace_bin32.x"},
    {"fels_3ds", ASSIMP_MODELS "3DS/fels.3ds"},
    {"jeep_ms3d", ASSIMP_MODELS "MS3D/jeep1.ms3d"},
    {"dwarf_cob", ASSIMP_MODELS "COB/dwarf.cob"},
    {"walker_q3o", ASSIMP_MODELS "Q3D/E-AT-AT.q3o"},
    {"sydney_md2", ASSIMP_MODELS "MD2/sydney.md2"},
    {"horse_3ds", GLMARK2_MODELS "horse.3ds"},
    {"cat_3ds", GLMARK2_MODELS "cat.3ds"},
    {"bunny_obj", GLMARK2_MODELS "bunny.obj"},
    {"asteroid_3ds", GLMARK2_MODELS "asteroid-high.3ds"},
    {"glider_ac", CRRCSIM_MODELS "PilatusB4.ac"},
    {"crossfire_ac", CRRCSIM_MODELS "Crossfire.ac"},
    {"biplane_ac", CRRCSIM_MODELS "biplane2.ac"},
    {"heli_ac", CRRCSIM_MODELS "heli.ac"},
    {"hut_ac", CRRCSIM_MODELS "hut.ac"},
    {"table_ac", CRRCSIM_MODELS "table.ac"},
    {"tardis_stl", OPENSCAD_MODELS "scad/misc/bad-stl-tardis.stl"},
    {"wing_stl", OPENSCAD_MODELS "scad/misc/bad-stl-wing.stl"},
    {"circuit_stl", OPENSCAD_MODELS "stl/adns2610_dev_circuit_inv.stl"},
};

}  // namespace

int main(int argc, char** argv) {
  for (const RealModel& model : RealModels) {
    benchmark::RegisterBenchmark((std::string("Real/") + model.Name).c_str(), Real, model.File)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
