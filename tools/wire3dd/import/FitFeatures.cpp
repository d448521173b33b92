// Chaining a model's creases and borders, and simplifying the chains within the limits.
#include "FitFeatures.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "Deviation.h"
#include "Outline.h"

namespace {

uint64_t PairKey(uint32_t a, uint32_t b) {
  return (uint64_t{std::min(a, b)} << 32) | std::max(a, b);
}

double Distance(const Vec3& a, const Vec3& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// The feature edges of the mesh, each once, in the order of first meeting.
std::vector<std::array<uint32_t, 2>> FeatureEdges(const Mesh& clean, double creaseAngle) {
  struct Sides {
    uint32_t A, B;
    uint32_t Count = 0;
    Vec3 First{};
    bool Feature = false;
  };
  std::vector<Sides> sides;
  std::unordered_map<uint64_t, uint32_t> sideOf;
  const double cosine = std::cos(creaseAngle * std::numbers::pi / 180);
  for (size_t face = 0; face < clean.FaceCount(); ++face) {
    const std::span<const uint32_t> c = clean.Face(face);
    const Vec3 n = PolygonNormal(clean, face);
    const double length = std::hypot(n[0], n[1], n[2]);
    const Vec3 unit = length > 0 ? Vec3{n[0] / length, n[1] / length, n[2] / length} : n;
    for (size_t i = 0; i < c.size(); ++i) {
      const uint32_t a = c[i], b = c[(i + 1) % c.size()];
      if (a == b) continue;
      const auto [at, added] =
          sideOf.try_emplace(PairKey(a, b), static_cast<uint32_t>(sides.size()));
      if (added) sides.push_back({a, b, 0, unit, false});
      Sides& s = sides[at->second];
      if (++s.Count == 2) {
        s.Feature = unit[0] * s.First[0] + unit[1] * s.First[1] + unit[2] * s.First[2] < cosine;
      }
    }
  }
  for (const MeshLine& line : clean.Lines) {
    const auto [at, added] =
        sideOf.try_emplace(PairKey(line.From, line.To), static_cast<uint32_t>(sides.size()));
    if (added) sides.push_back({line.From, line.To, 1, {}, true});
  }
  std::vector<std::array<uint32_t, 2>> edges;
  for (const Sides& s : sides) {
    if (s.Count != 2 || s.Feature) edges.push_back({s.A, s.B});
  }
  return edges;
}

// The chain's points kept by Douglas and Peucker within `tolerance`, first and last kept.
void Simplify(const Mesh& clean, const std::vector<uint32_t>& points, size_t first, size_t last,
              double tolerance, std::vector<bool>& keep) {
  if (last <= first + 1) return;
  double farthest = -1;
  size_t at = first;
  for (size_t i = first + 1; i < last; ++i) {
    const double d = SegmentDistanceSquared(clean.Points[points[i]], clean.Points[points[first]],
                                            clean.Points[points[last]]);
    if (d > farthest) {
      farthest = d;
      at = i;
    }
  }
  if (std::sqrt(farthest) <= tolerance) return;
  keep[at] = true;
  Simplify(clean, points, first, at, tolerance, keep);
  Simplify(clean, points, at, last, tolerance, keep);
}

// The chain simplified, as its kept points in order (a closed chain's first not repeated).
std::vector<uint32_t> Simplified(const Mesh& clean, const FeatureChain& chain, double tolerance) {
  const std::vector<uint32_t>& p = chain.Points;
  assert(p.size() >= 2);
  std::vector<bool> keep(p.size() + 1, false);
  std::vector<uint32_t> path = p;
  if (chain.Closed) {
    // Round a loop from its first point to the point farthest from it and back, keeping at
    // least a triangle.
    path.push_back(p[0]);
    size_t far = 1;
    for (size_t i = 1; i < p.size(); ++i) {
      if (Distance(clean.Points[p[i]], clean.Points[p[0]]) >
          Distance(clean.Points[p[far]], clean.Points[p[0]]))
        far = i;
    }
    keep[0] = keep[far] = keep[p.size()] = true;
    Simplify(clean, path, 0, far, tolerance, keep);
    Simplify(clean, path, far, p.size(), tolerance, keep);
    size_t kept = 0;
    for (size_t i = 0; i < p.size(); ++i) kept += keep[i];
    if (kept < 3 && p.size() >= 3) {
      // The point farthest from the line through the two.
      size_t third = 0;
      double best = -1;
      for (size_t i = 1; i < p.size(); ++i) {
        if (keep[i]) continue;
        const double d =
            SegmentDistanceSquared(clean.Points[p[i]], clean.Points[p[0]], clean.Points[p[far]]);
        if (d > best) {
          best = d;
          third = i;
        }
      }
      keep[third] = true;
    }
  } else {
    keep[0] = keep[p.size() - 1] = true;
    Simplify(clean, path, 0, p.size() - 1, tolerance, keep);
  }
  std::vector<uint32_t> out;
  for (size_t i = 0; i < p.size(); ++i) {
    if (keep[i]) out.push_back(p[i]);
  }
  return out;
}

}  // namespace

std::vector<FeatureChain> FeatureChains(const Mesh& clean, double creaseAngle) {
  const std::vector<std::array<uint32_t, 2>> edges = FeatureEdges(clean, creaseAngle);
  std::unordered_map<uint32_t, std::vector<uint32_t>> around;  // point -> edge numbers
  for (uint32_t e = 0; e < edges.size(); ++e) {
    around[edges[e][0]].push_back(e);
    around[edges[e][1]].push_back(e);
  }
  std::vector<bool> used(edges.size(), false);
  std::vector<FeatureChain> chains;
  const auto walk = [&](uint32_t start, uint32_t e) {
    FeatureChain chain;
    chain.Points.push_back(start);
    uint32_t at = start;
    while (true) {
      used[e] = true;
      const uint32_t next = edges[e][0] == at ? edges[e][1] : edges[e][0];
      chain.Length += Distance(clean.Points[at], clean.Points[next]);
      at = next;
      if (at == start) {
        chain.Closed = true;
        break;
      }
      chain.Points.push_back(at);
      const std::vector<uint32_t>& out = around[at];
      if (out.size() != 2) break;
      e = out[0] == e ? out[1] : out[0];
      if (used[e]) break;
    }
    chains.push_back(std::move(chain));
  };
  // Chains from the corners first, then the loops that have none, each from its lowest edge.
  std::vector<uint32_t> corners;
  for (const auto& [point, out] : around) {
    if (out.size() != 2) corners.push_back(point);
  }
  std::sort(corners.begin(), corners.end());
  for (const uint32_t corner : corners) {
    for (const uint32_t e : around[corner]) {
      if (!used[e]) walk(corner, e);
    }
  }
  for (uint32_t e = 0; e < edges.size(); ++e) {
    if (!used[e]) walk(std::min(edges[e][0], edges[e][1]), e);
  }
  std::stable_sort(chains.begin(), chains.end(), [](const FeatureChain& a, const FeatureChain& b) {
    return a.Points[0] < b.Points[0];
  });
  return chains;
}

std::vector<PointEdges> FeatureWireframes(const Mesh& clean,
                                          const std::vector<FeatureChain>& chains,
                                          size_t maxVertices, size_t maxEdges, size_t count) {
  assert(maxVertices >= 2 && maxEdges >= 1);
  std::vector<PointEdges> wireframes;
  if (chains.empty()) return wireframes;
  const double diagonal = BoxDiagonal(clean.Points);
  // The longest chains first; ties by their order.
  std::vector<size_t> order(chains.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return chains[a].Length > chains[b].Length; });

  // The chains at one tolerance, the longest first while both limits hold.
  const auto at = [&](double tolerance, bool& all) {
    PointEdges edges;
    std::unordered_set<uint32_t> vertices;
    std::unordered_set<uint64_t> seen;
    all = true;
    for (const size_t c : order) {
      const std::vector<uint32_t> kept = Simplified(clean, chains[c], tolerance);
      PointEdges own;
      std::unordered_set<uint32_t> added;
      const size_t segments = chains[c].Closed ? kept.size() : kept.size() - 1;
      for (size_t i = 0; i < segments; ++i) {
        const uint32_t a = kept[i], b = kept[(i + 1) % kept.size()];
        if (a == b || seen.count(PairKey(a, b))) continue;
        own.push_back({a, b});
        for (const uint32_t end : {a, b}) {
          if (!vertices.count(end)) added.insert(end);
        }
      }
      if (vertices.size() + added.size() > maxVertices || edges.size() + own.size() > maxEdges) {
        all = false;
        continue;
      }
      for (const auto& [a, b] : own) {
        seen.insert(PairKey(a, b));
        edges.push_back({a, b});
      }
      vertices.insert(added.begin(), added.end());
    }
    return edges;
  };
  // The finest tolerance at which every chain fits, by halving; then coarser and finer ones,
  // where fewer chains fit but each more closely.
  double low = 0, high = diagonal;
  bool all = false;
  at(high, all);
  if (all) {
    for (int step = 0; step < 24; ++step) {
      const double middle = (low + high) / 2;
      at(middle, all);
      (all ? high : low) = middle;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    const double tolerance = high / std::pow(2.0, static_cast<double>(i));
    PointEdges edges = at(tolerance, all);
    if (!edges.empty() &&
        std::find(wireframes.begin(), wireframes.end(), edges) == wireframes.end())
      wireframes.push_back(std::move(edges));
  }
  return wireframes;
}
