// Choosing the wireframe that looks most like the model.
#include "FitChoice.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "Deviation.h"
#include "Looks.h"

namespace {

// The pictures in which the wireframes are compared: a quarter of the screen, and half of it
// for the few best of them.
constexpr int LooksWidth = 160, LooksHeight = 120;
constexpr size_t Finalists = 4;

}  // namespace

Wireframe WireframeOf(const std::vector<Vec3>& points, const PointEdges& edges) {
  Wireframe wire;
  std::unordered_map<uint32_t, uint32_t> number;
  for (const auto& [a, b] : edges) {
    std::array<uint32_t, 2> edge{};
    for (size_t end = 0; end < 2; ++end) {
      const uint32_t point = end == 0 ? a : b;
      assert(point < points.size());
      const auto [at, added] =
          number.try_emplace(point, static_cast<uint32_t>(wire.Vertices.size()));
      if (added) wire.Vertices.push_back(points[point]);
      edge[end] = at->second;
    }
    wire.Edges.push_back(edge);
  }
  return wire;
}

size_t MostAlike(const Mesh& surface, const std::vector<PointEdges>& wireframes,
                 const std::vector<double>& bonus) {
  assert(surface.FaceCount() > 0);
  assert(bonus.size() == wireframes.size());
  assert(std::any_of(wireframes.begin(), wireframes.end(),
                     [](const PointEdges& edges) { return !edges.empty(); }));
  const std::vector<LooksView> views = DemoViews();
  const auto reference = [&](int width, int height) {
    LooksOptions options;
    options.Width = width;
    options.Height = height;
    return LooksReference(surface, views, options);
  };
  // Scores are ranked sorted by their negation, then by number; their steps are coarse
  // enough that rounding never orders two equals.
  const auto ranked = [&](const LooksReference& looks, const std::vector<size_t>& which) {
    std::vector<std::pair<double, size_t>> scored;
    for (const size_t i : which) {
      if (wireframes[i].empty()) continue;
      const LooksFigures figures = looks.Measure(WireframeOf(surface.Points, wireframes[i]));
      scored.emplace_back(-std::round((2 * figures.IoU + figures.F + bonus[i]) * 1e6), i);
    }
    std::sort(scored.begin(), scored.end());
    return scored;
  };
  std::vector<size_t> all(wireframes.size());
  std::iota(all.begin(), all.end(), 0);
  const std::vector<std::pair<double, size_t>> first =
      ranked(reference(LooksWidth, LooksHeight), all);
  std::vector<size_t> finalists;
  for (size_t k = 0; k < first.size() && k < Finalists; ++k) finalists.push_back(first[k].second);
  return ranked(reference(2 * LooksWidth, 2 * LooksHeight), finalists).front().second;
}

size_t NearestToPoints(const std::vector<Vec3>& points, const std::vector<PointEdges>& wireframes) {
  assert(!wireframes.empty());
  size_t best = 0;
  double nearest = 2;
  for (size_t i = 0; i < wireframes.size(); ++i) {
    if (wireframes[i].empty()) continue;
    const double mean = MeasureDeviation(points, WireframeOf(points, wireframes[i])).Mean;
    if (mean < nearest) {
      nearest = mean;
      best = i;
    }
  }
  return best;
}
