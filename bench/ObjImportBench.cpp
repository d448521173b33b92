// wire3dd import of hostile Wavefront OBJ text, from its bytes to the refusal or the fitted
// wireframe: one polygon of many corners, and one g line of the most names over many faces.
// Each figure is a time per item, so that a time that grows faster than the text shows as a
// per-item time that grows with the count.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "Importer.h"
#include "ObjImport.h"

namespace {

// A round polygon of `corners` corners, as one f line.
std::string Polygon(size_t corners) {
  std::string text;
  char line[96];
  for (size_t i = 0; i < corners; ++i) {
    const double angle = 2 * M_PI * static_cast<double>(i) / static_cast<double>(corners);
    std::snprintf(line, sizeof line, "v %.9f %.9f 0\n", std::cos(angle), std::sin(angle));
    text += line;
  }
  // Appended, not joined with +, which GCC 12 misreads as an overlapping copy.
  text += "f";
  for (size_t i = 1; i <= corners; ++i) {
    text += ' ';
    text += std::to_string(i);
  }
  text += '\n';
  return text;
}

// The faces of a tetrahedron `faces` times over under one g line of the most names.
std::string ManyNames(size_t faces) {
  std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\ng";
  for (size_t i = 0; i < MaxObjGroupNames; ++i) {
    text += " g";
    text += std::to_string(i);
  }
  text += "\n";
  for (size_t i = 0; i < faces; ++i) text += i % 2 ? "f 1 2 3\n" : "f 1 2 4\n";
  return text;
}

void Import(benchmark::State& state, const std::string& text, size_t items) {
  ImportOptions options;
  options.FitLimits = true;
  for (auto _ : state) {
    ModelText model;
    ImportError error;
    benchmark::DoNotOptimize(ImportModel(ImporterFor("model.obj"), text, options, model, error));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * items));
  state.counters["per item"] =
      benchmark::Counter(static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void GiantPolygon(benchmark::State& state) {
  const auto corners = static_cast<size_t>(state.range(0));
  Import(state, Polygon(corners), corners);
}

void GroupNames(benchmark::State& state) {
  const auto faces = static_cast<size_t>(state.range(0));
  Import(state, ManyNames(faces), faces);
}

BENCHMARK(GiantPolygon)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(GroupNames)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
