// Grid clustering and the bare simplifier, as plain as their descriptions.
#include "FitPeers.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "Outline.h"

namespace {

// The smaller number fills the high 32 bits, so both directions of an edge give one key: (5, 2)
// and (2, 5) both become 2 * 2^32 + 5. Widening to 64 bits before the shift keeps those bits.
uint64_t PairKey(uint32_t a, uint32_t b) {
  return (uint64_t{std::min(a, b)} << 32) | std::max(a, b);
}

// Edges between the given ends, each once, without loops, cut at maxEdges; the vertices are
// those the kept edges use.
Wireframe Collect(const std::vector<Vec3>& positions,
                  const std::vector<std::array<uint32_t, 2>>& edges, size_t maxEdges) {
  Wireframe wire;
  std::unordered_set<uint64_t> seen;
  std::unordered_map<uint32_t, uint32_t> number;
  for (const auto& [a, b] : edges) {
    if (wire.Edges.size() == maxEdges) break;
    if (a == b || !seen.insert(PairKey(a, b)).second) continue;
    std::array<uint32_t, 2> edge{};
    for (int end = 0; end < 2; ++end) {
      const uint32_t point = end == 0 ? a : b;
      // Vertices are numbered in order of first use, so the number stored is the index the point
      // is about to take. Edges (7, 3) and (3, 9) become (0, 1) and (1, 2).
      const auto [at, added] =
          number.try_emplace(point, static_cast<uint32_t>(wire.Vertices.size()));
      if (added) wire.Vertices.push_back(positions[point]);
      edge[end] = at->second;
    }
    wire.Edges.push_back(edge);
  }
  return wire;
}

}  // namespace

Wireframe GridClusteringPeer(const Mesh& clean, size_t maxVertices, size_t maxEdges) {
  const Wireframe outline = OutlineOf(clean);
  // The outline needs at least one vertex: at(0) throws on an empty one.
  Vec3 low = outline.Vertices.at(0), high = low;
  for (const Vec3& p : outline.Vertices) {
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], p[i]);
      high[i] = std::max(high[i], p[i]);
    }
  }
  // The longest side serves all three axes, so the cells are cubes.
  double extent = 0;
  for (int i = 0; i < 3; ++i) extent = std::max(extent, high[i] - low[i]);
  Wireframe best;
  for (int cells = 64; cells >= 1; --cells) {
    std::map<std::array<int, 3>, uint32_t> cellOf;
    std::vector<uint32_t> cluster(outline.Vertices.size());
    std::vector<Vec3> sums;
    std::vector<double> counts;
    for (size_t v = 0; v < outline.Vertices.size(); ++v) {
      std::array<int, 3> cell{};
      for (int i = 0; i < 3; ++i) {
        const double t = extent > 0 ? (outline.Vertices[v][i] - low[i]) / extent : 0;
        // A point on the far side has t = 1 and would land one cell outside; with 4 cells, 4
        // becomes 3.
        cell[i] = std::min(cells - 1, static_cast<int>(t * cells));
      }
      const auto [at, added] = cellOf.try_emplace(cell, static_cast<uint32_t>(sums.size()));
      if (added) {
        sums.push_back({0, 0, 0});
        counts.push_back(0);
      }
      cluster[v] = at->second;
      for (int i = 0; i < 3; ++i) sums[at->second][i] += outline.Vertices[v][i];
      counts[at->second] += 1;
    }
    for (size_t c = 0; c < sums.size(); ++c) {
      for (int i = 0; i < 3; ++i) sums[c][i] /= counts[c];
    }
    std::vector<std::array<uint32_t, 2>> edges;
    // Edges within one cell become loops here, which Collect drops.
    for (const auto& [a, b] : outline.Edges) edges.push_back({cluster[a], cluster[b]});
    Wireframe wire = Collect(sums, edges, maxEdges);
    // The count is taken after the cut, so only cells that a kept edge uses matter.
    if (wire.Vertices.size() <= maxVertices) return wire;
  }
  return best;
}

Wireframe SimplifierPeer(const Mesh& clean, size_t maxVertices, size_t maxEdges) {
  std::vector<uint32_t> triangles;
  for (size_t face = 0; face < clean.FaceCount(); ++face) {
    const std::span<const uint32_t> c = clean.Face(face);
    // A fan from the first corner: a quad gives (0, 1, 2) and (0, 2, 3), a face under three
    // corners nothing.
    for (size_t i = 1; i + 1 < c.size(); ++i)
      triangles.insert(triangles.end(), {c[0], c[i], c[i + 1]});
  }
  std::vector<float> xyz;
  for (const Vec3& p : clean.Points) {
    for (const double c : p) xyz.push_back(static_cast<float>(c));
  }
  // The largest target that leaves few enough vertices.
  std::vector<uint32_t> best, out(triangles.size());
  size_t low = 3, high = triangles.size();
  while (low <= high) {
    // Targets are index counts, kept to whole triangles: 3 and 12 give 7, then 6.
    const size_t target = std::max<size_t>(3, (low + high) / 2 / 3 * 3);
    out.resize(triangles.size());
    // The simplifier needs room for the full index count, and may stop above its target, so the
    // distinct vertices are counted afterwards.
    out.resize(meshopt_simplify(out.data(), triangles.data(), triangles.size(), xyz.data(),
                                clean.Points.size(), 3 * sizeof(float), target, 1.0f, 0, nullptr));
    const std::set<uint32_t> distinct(out.begin(), out.end());
    if (distinct.size() <= maxVertices) {
      best = out;
      low = target + 3;
    } else {
      if (target < 6) break;
      high = target - 3;
    }
  }
  std::vector<std::array<uint32_t, 2>> edges;
  for (size_t t = 0; t + 2 < best.size(); t += 3) {
    // An edge shared by two triangles is listed twice; Collect keeps the first.
    for (int i = 0; i < 3; ++i) edges.push_back({best[t + i], best[t + (i + 1) % 3]});
  }
  return Collect(clean.Points, edges, maxEdges);
}
