// Simplifying a model's surface and choosing the edges of its wireframe.
#include "Fit.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <numeric>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "FitChoice.h"
#include "FitFeatures.h"

namespace {

// The simplifier works on a copy of at most this many triangles, simplified from the model
// once, so that trying several vertex counts costs little whatever the model's size.
constexpr size_t CoarseTriangles = 3000;
// The model's points that measure each candidate wireframe.
constexpr size_t MeasuredPoints = 1200;
// The fewest vertices a part is simplified to when the model is simplified part by part, and
// the more of a last trial at the largest vertex count.
constexpr size_t PartVertices = 8;
constexpr size_t FinePartVertices = 16;
// How much more an edge between faces at right angles counts than one on a smooth surface.
constexpr float CreaseWeight = 0.5f;
// Faces that meet at more than this many degrees make a feature line, and the wireframes of
// the feature lines tried, from the finest that fits.
constexpr double FeatureAngle = 30;
// More creases than this are the roughness of a scan rather than its shape.
constexpr size_t MaxFeatureEdges = 20000;
// The shares of the vertices that the wireframes of lines are tried with: fewer may look
// better, where the limits would otherwise be spent on small details.
constexpr double LineShares[] = {1.0, 0.8, 0.6};
// What the wireframes of the creases and borders are given in the comparison of looks (out
// of 3, twice the IoU and once the F), as the lines a person draws of a part of flat faces.
constexpr double FeatureBonus = 0.1;
// The triangles of the surface whose contour generators are drawn: few enough that its
// contours run in long smooth chains.
constexpr size_t ContourTriangles = 600;
// The steps of the box's diagonal that the fit's copy of the points is rounded to.
constexpr double SnapSteps = 4096;
// The share of the model's points with an image in a plane that make it symmetric.
constexpr double SymmetricShare = 0.95;

uint64_t PairKey(uint32_t a, uint32_t b) {
  return (uint64_t{std::min(a, b)} << 32) | std::max(a, b);
}

struct Float3 {
  float X, Y, Z;
};

Float3 Sub(const Float3& a, const Float3& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
Float3 Cross(const Float3& a, const Float3& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
float Dot(const Float3& a, const Float3& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
float Norm(const Float3& a) { return std::sqrt(Dot(a, a)); }

float SegmentDistance(const Float3& p, const Float3& a, const Float3& b) {
  const Float3 ab = Sub(b, a), ap = Sub(p, a);
  const float length = Dot(ab, ab);
  const float t = length > 0 ? std::clamp(Dot(ap, ab) / length, 0.0f, 1.0f) : 0.0f;
  const Float3 d = {ap.X - t * ab.X, ap.Y - t * ab.Y, ap.Z - t * ab.Z};
  return Norm(d);
}

class UnionFind {
 public:
  explicit UnionFind(size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0u); }
  uint32_t Find(uint32_t x) {
    while (parent_[x] != x) x = parent_[x] = parent_[parent_[x]];
    return x;
  }
  void Join(uint32_t a, uint32_t b) {
    a = Find(a);
    b = Find(b);
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::vector<uint32_t> parent_;
};

// An edge that may be chosen, between two of the model's points.
struct Candidate {
  uint32_t A, B;
  float Weight;  // 1, more for creases and silhouettes
};

// A triangle mesh over a compact copy of some of the model's points.
struct Surface {
  std::vector<uint32_t> Point;  // local vertex -> the model's point
  std::vector<float> Xyz;       // local vertex positions
  std::vector<uint32_t> Triangles;
};

class Fitter {
 public:
  Fitter(const Mesh& clean, const FitOptions& options) : clean_(clean), options_(options) {}

  bool Run(Wireframe& fitted, FitReport& report, std::string& error) {
    Prepare();
    report.Parts = partSize_.size();
    if (triangles_.empty() && clean_.Lines.empty()) {
      error = "the model has no faces or lines to fit";
      return false;
    }
    if (options_.MaxVertices < 2 || options_.MaxEdges < 1) {
      error = "a wireframe needs at least 2 vertices and 1 edge";
      return false;
    }
    BuildCoarse();

    // Every trial gives a wireframe: the surface's at each vertex count, the best of them
    // (nearest to the model's points) bettered by trading edges, and the feature lines'. The
    // one that looks most like the model in the demo's views is kept.
    std::vector<PointEdges> wireframes;
    const auto edgesOf = [](const Trial& trial, const Choice& choice) {
      PointEdges edges;
      for (const uint32_t e : choice.Taken) edges.push_back({trial.Edges[e].A, trial.Edges[e].B});
      return edges;
    };
    Trial bestTrial;
    Choice bestChoice;
    std::set<std::pair<size_t, std::vector<size_t>>> tried;
    const auto isNew = [&](size_t target, size_t partFloor) {
      // The lines are clustered after the target, the faces only after the shares.
      const size_t lines = clean_.Lines.empty() ? 0 : target;
      return partFloor == 0 || tried.emplace(lines, PartShares(target, partFloor)).second;
    };
    const std::vector<std::pair<size_t, size_t>> trials = Trials();
    for (const auto& [target, partFloor] : trials) {
      if (!isNew(target, partFloor)) continue;
      Trial trial = Candidates(target, partFloor);
      const Choice choice = Choose(trial, Distances(trial));
      if (choice.Taken.empty()) continue;
      wireframes.push_back(edgesOf(trial, choice));
      if (bestChoice.Taken.empty() || choice.Mean < bestChoice.Mean) {
        bestChoice = choice;
        bestTrial = std::move(trial);
      }
    }
    if (!bestChoice.Taken.empty()) {
      Improve(bestTrial, Distances(bestTrial), bestChoice);
      wireframes.push_back(edgesOf(bestTrial, bestChoice));
    }
    // Parts of few vertices each are drawn by chains, a vertex an edge; with more of each
    // part's points to choose from, the chains come nearer to thin parts such as a spider's
    // legs.
    const size_t fineTarget = trials.back().first;
    if (partSize_.size() > 1 && isNew(fineTarget, FinePartVertices)) {
      Trial trial = Candidates(fineTarget, FinePartVertices);
      const std::vector<float> distance = Distances(trial);
      Choice choice = Choose(trial, distance);
      if (!choice.Taken.empty()) {
        Improve(trial, distance, choice);
        wireframes.push_back(edgesOf(trial, choice));
      }
    }
    const size_t surfaceWireframes = wireframes.size();
    for (PointEdges& edges : DecimatedWireframes(clean_, CreasesAndBorders(), options_.MaxVertices,
                                                 options_.MaxEdges, LineShares)) {
      wireframes.push_back(std::move(edges));
    }
    const size_t featureWireframes = wireframes.size();
    for (PointEdges& edges : ContourWireframes()) wireframes.push_back(std::move(edges));
    if (PointEdges clustered = ClusteredOutline(); !clustered.empty()) {
      wireframes.push_back(std::move(clustered));
    }
    // The surface's edges may cross a flat face, which a person never draws; the lines'
    // wireframes are simplified outlines, whose chords are the outline's own.
    const FlatRegions flat(clean_, options_.FlatAngle);
    for (size_t i = 0; i < surfaceWireframes; ++i) {
      wireframes[i] = WithoutFlatChords(flat, wireframes[i]);
    }
    // The bonus goes to the lines' wireframes that keep as many of the parts as any.
    std::vector<size_t> partsKept(wireframes.size());
    for (size_t i = 0; i < wireframes.size(); ++i) {
      std::unordered_set<uint32_t> parts;
      for (const auto& [a, b] : wireframes[i]) parts.insert(part_[a]);
      partsKept[i] = parts.size();
    }
    const size_t mostParts = *std::max_element(partsKept.begin(), partsKept.end());
    std::vector<double> bonus(wireframes.size(), 0);
    for (size_t i = surfaceWireframes; i < featureWireframes; ++i) {
      if (partsKept[i] == mostParts) bonus[i] = FeatureBonus;
    }
    std::vector<std::array<uint32_t, 2>> best = MostAlike(wireframes, bonus);
    if (!coarse_.Triangles.empty()) {
      // Every trial's edges are the pool the chosen one trades with, less the chords of flat
      // regions; the creases' and borders' wireframes are the model's own lines.
      PointEdges pool, lines;
      std::unordered_set<uint64_t> pooled;
      for (size_t i = 0; i < wireframes.size(); ++i) {
        for (const auto& [a, b] : wireframes[i]) {
          if (pooled.insert(PairKey(a, b)).second) pool.push_back({a, b});
          if (i >= surfaceWireframes && i < featureWireframes) lines.push_back({a, b});
        }
      }
      pool = WithoutFlatChords(flat, pool);
      PointEdges drawable = pool;
      drawable.insert(drawable.end(), best.begin(), best.end());
      best = TradedForLooks(SurfaceMesh(coarse_.Triangles), best, pool, lines, Mirrors(drawable),
                            options_.MaxVertices, options_.MaxEdges);
    }
    AddSideLines(flat, best);
    fitted = {};
    std::unordered_map<uint32_t, uint32_t> number;
    std::unordered_set<uint32_t> parts;
    for (const auto& [a, b] : best) {
      std::array<uint32_t, 2> edge{};
      for (int end = 0; end < 2; ++end) {
        const uint32_t point = end == 0 ? a : b;
        const auto [at, added] =
            number.try_emplace(point, static_cast<uint32_t>(fitted.Vertices.size()));
        if (added) fitted.Vertices.push_back(clean_.Points[point]);
        edge[end] = at->second;
        parts.insert(part_[point]);
      }
      fitted.Edges.push_back(edge);
    }
    report.PartsKept = parts.size();
    report.Deviation = MeasureDeviation(clean_.Points, fitted);
    return true;
  }

 private:
  const Mesh& clean_;
  FitOptions options_;
  std::vector<Float3> xyz_;  // the model's points, centred and divided by the box diagonal
  std::vector<uint32_t> triangles_;
  std::vector<uint32_t> part_;      // per point, the number of its part
  std::vector<size_t> partSize_;    // per part, its points
  std::vector<uint32_t> partRank_;  // parts, largest first
  std::vector<bool> partHasTriangles_;
  std::vector<uint32_t> samples_;
  Surface coarse_;

  void Prepare() {
    const size_t n = clean_.Points.size();
    Vec3 low = clean_.Points.empty() ? Vec3{} : clean_.Points[0], high = low;
    for (const Vec3& p : clean_.Points) {
      for (int i = 0; i < 3; ++i) {
        low[i] = std::min(low[i], p[i]);
        high[i] = std::max(high[i], p[i]);
      }
    }
    double diagonal = std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]);
    if (!(diagonal > 0)) diagonal = 1;
    // On a grid far finer than a pixel of the demo's screen, so that the model moved or
    // jittered by far less gives the simplifier the same points and the same ties.
    const auto snapped = [](double c) {
      return static_cast<float>(std::round(c * SnapSteps) / SnapSteps);
    };
    xyz_.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const Vec3& p = clean_.Points[i];
      xyz_[i] = {snapped((p[0] - (low[0] + high[0]) / 2) / diagonal),
                 snapped((p[1] - (low[1] + high[1]) / 2) / diagonal),
                 snapped((p[2] - (low[2] + high[2]) / 2) / diagonal)};
    }

    // Faces as fans of triangles; a fan of a concave polygon overlaps itself, which only
    // the simplifier sees.
    UnionFind parts(n);
    for (size_t face = 0; face < clean_.FaceCount(); ++face) {
      const std::span<const uint32_t> c = clean_.Face(face);
      for (size_t i = 1; i + 1 < c.size(); ++i) {
        triangles_.insert(triangles_.end(), {c[0], c[i], c[i + 1]});
      }
      for (size_t i = 1; i < c.size(); ++i) parts.Join(c[0], c[i]);
    }
    for (const MeshLine& line : clean_.Lines) parts.Join(line.From, line.To);
    std::unordered_map<uint32_t, uint32_t> partOf;
    part_.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
      const auto [at, added] =
          partOf.try_emplace(parts.Find(i), static_cast<uint32_t>(partSize_.size()));
      if (added) partSize_.push_back(0);
      part_[i] = at->second;
      ++partSize_[at->second];
    }
    partHasTriangles_.assign(partSize_.size(), false);
    for (const uint32_t corner : triangles_) partHasTriangles_[part_[corner]] = true;
    partRank_.resize(partSize_.size());
    std::iota(partRank_.begin(), partRank_.end(), 0u);
    std::stable_sort(partRank_.begin(), partRank_.end(),
                     [&](uint32_t a, uint32_t b) { return partSize_[a] > partSize_[b]; });

    const size_t step = std::max<size_t>(1, n / MeasuredPoints);
    for (size_t i = 0; i < n; i += step) samples_.push_back(static_cast<uint32_t>(i));
  }

  Surface Compact(const std::vector<uint32_t>& triangles,
                  const std::vector<uint32_t>* toModel = nullptr) const {
    Surface s;
    std::unordered_map<uint32_t, uint32_t> local;
    for (uint32_t corner : triangles) {
      const uint32_t point = toModel ? (*toModel)[corner] : corner;
      const auto [at, added] = local.try_emplace(point, static_cast<uint32_t>(s.Point.size()));
      if (added) {
        s.Point.push_back(point);
        s.Xyz.insert(s.Xyz.end(), {xyz_[point].X, xyz_[point].Y, xyz_[point].Z});
      }
      s.Triangles.push_back(at->second);
    }
    return s;
  }

  // The simplified triangles of a surface, as indices of its vertices.
  static std::vector<uint32_t> Simplify(const Surface& s, size_t targetIndices, bool sloppy) {
    // The simplifier may not be asked for more than it has (a part of one or two triangles).
    if (targetIndices >= s.Triangles.size()) return s.Triangles;
    std::vector<uint32_t> out(s.Triangles.size());
    const size_t count =
        sloppy
            ? meshopt_simplifySloppy(out.data(), s.Triangles.data(), s.Triangles.size(),
                                     s.Xyz.data(), s.Point.size(), 3 * sizeof(float), targetIndices,
                                     1.0f, nullptr)
            : meshopt_simplify(out.data(), s.Triangles.data(), s.Triangles.size(), s.Xyz.data(),
                               s.Point.size(), 3 * sizeof(float), targetIndices, 1.0f, 0, nullptr);
    out.resize(count);
    return out;
  }

  static size_t DistinctCount(const std::vector<uint32_t>& indices) {
    std::unordered_set<uint32_t> distinct(indices.begin(), indices.end());
    return distinct.size();
  }

  void BuildCoarse() {
    if (triangles_.empty()) return;
    Surface full = Compact(triangles_);
    if (full.Triangles.size() > 3 * CoarseTriangles) {
      std::vector<uint32_t> simplified = Simplify(full, 3 * CoarseTriangles, false);
      if (simplified.size() > 6 * CoarseTriangles) {
        simplified = Simplify(full, 3 * CoarseTriangles, true);
      }
      coarse_ = Compact(simplified, &full.Point);
    } else {
      coarse_ = std::move(full);
    }
  }

  // Simplified surfaces are tried at these vertex counts; more vertices than the limit give
  // the choice of edges room to leave some out. Each is a target and the fewest vertices of
  // a part when the parts are simplified one by one, 0 for the model as a whole.
  std::vector<std::pair<size_t, size_t>> Trials() const {
    const double v = static_cast<double>(options_.MaxVertices);
    const double fromEdges = (static_cast<double>(options_.MaxEdges) + 6) / 3;
    std::vector<size_t> counts;
    for (const double c : {0.8 * v, v, 1.3 * v, 1.7 * v, fromEdges}) {
      counts.push_back(std::max<size_t>(3, static_cast<size_t>(std::lround(c))));
    }
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    std::vector<std::pair<size_t, size_t>> trials;
    for (const size_t count : counts) {
      trials.emplace_back(count, 0);
      if (partSize_.size() > 1) trials.emplace_back(count, PartVertices);
    }
    return trials;
  }

  // A surface simplified to at most `target` vertices, as the model's points: the most
  // triangles that stay within it, found by halving the interval, by collapses or, where
  // they stop short, by clustering.
  static std::vector<uint32_t> SimplifiedTo(const Surface& surface, size_t target) {
    std::vector<uint32_t> best;
    if (surface.Point.size() <= target) {
      best = surface.Triangles;
    } else {
      for (const bool sloppy : {false, true}) {
        size_t low = 3, high = surface.Triangles.size();
        while (low <= high) {
          const size_t mid = std::max<size_t>(3, (low + high) / 2 / 3 * 3);
          std::vector<uint32_t> result = Simplify(surface, mid, sloppy);
          if (DistinctCount(result) <= target) {
            best = std::move(result);
            low = mid + 3;
          } else {
            if (mid < 6) break;
            high = mid - 3;
          }
        }
        if (!best.empty()) break;
      }
    }
    for (uint32_t& corner : best) corner = surface.Point[corner];
    return best;
  }

  // Per part, its share of `target` vertices after its share of the model's points, and at
  // least `partFloor` (or all its points): a part of a few points, a box, is its own
  // simplest shape.
  std::vector<size_t> PartShares(size_t target, size_t partFloor) const {
    const double total = static_cast<double>(clean_.Points.size());
    std::vector<size_t> shares(partSize_.size());
    for (size_t part = 0; part < partSize_.size(); ++part) {
      shares[part] = std::max<size_t>(
          std::min<size_t>(partFloor, partSize_[part]),
          static_cast<size_t>(std::lround(static_cast<double>(target) *
                                          static_cast<double>(partSize_[part]) / total)));
    }
    return shares;
  }

  // The coarse surface simplified as a whole (partFloor 0), or part by part with the shares
  // of PartShares: a model of thin parts loses them first when simplified as a whole, as they
  // cost the least error.
  std::vector<uint32_t> SimplifiedTo(size_t target, size_t partFloor) const {
    if (partFloor == 0) return SimplifiedTo(coarse_, target);
    std::vector<std::vector<uint32_t>> ofPart(partSize_.size());
    for (size_t t = 0; t + 2 < coarse_.Triangles.size(); t += 3) {
      auto& own = ofPart[part_[coarse_.Point[coarse_.Triangles[t]]]];
      for (int i = 0; i < 3; ++i) own.push_back(coarse_.Point[coarse_.Triangles[t + i]]);
    }
    const std::vector<size_t> shares = PartShares(target, partFloor);
    std::vector<uint32_t> triangles;
    for (const uint32_t part : partRank_) {
      if (ofPart[part].empty()) continue;
      const std::vector<uint32_t> own = SimplifiedTo(Compact(ofPart[part]), shares[part]);
      triangles.insert(triangles.end(), own.begin(), own.end());
    }
    return triangles;
  }

  // The candidates of one trial: the simplified surface's edges and the clustered lines.
  // The first 3 x (parts kept) candidates are the loops, one per part.
  struct Trial {
    std::vector<Candidate> Edges;
    // Per part that keeps a loop, its triangles as three candidates each, the best of which
    // is chosen first.
    std::vector<std::vector<std::array<uint32_t, 3>>> Loops;
    // Candidates only for loops: the sides of triangles in one plane.
    std::vector<bool> LoopOnly;
  };

  Trial Candidates(size_t target, size_t partFloor) const {
    Trial trial;
    std::vector<uint32_t> triangles = SimplifiedTo(target, partFloor);

    // Parts the simplified surface lost get the triangles of their own simplification.
    std::vector<bool> present(partSize_.size(), false);
    for (const uint32_t corner : triangles) present[part_[corner]] = true;
    // At most half of the limits go to loops, so that a model of many small pieces keeps its
    // largest ones whole rather than every piece as a triangle.
    const size_t loops = std::min(options_.MaxVertices, options_.MaxEdges) / 6;
    std::vector<uint32_t> loopParts;
    for (const uint32_t part : partRank_) {
      if (loopParts.size() == loops) break;
      if (!HasTriangles(part)) continue;
      loopParts.push_back(part);
      if (!present[part]) {
        const std::vector<uint32_t> own = PartTriangles(part);
        triangles.insert(triangles.end(), own.begin(), own.end());
      }
    }

    // Each edge of the surface with the faces on its sides.
    struct EdgeFaces {
      uint32_t A, B;
      uint32_t Count = 0;
      Float3 Normal{};
      bool Forward = true;
      float Angle = 0;
    };
    std::vector<EdgeFaces> edges;
    std::unordered_map<uint64_t, uint32_t> edgeOf;
    std::vector<float> area(triangles.size() / 3);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
      const Float3 n = Cross(Sub(xyz_[triangles[t + 1]], xyz_[triangles[t]]),
                             Sub(xyz_[triangles[t + 2]], xyz_[triangles[t]]));
      const float length = Norm(n);
      area[t / 3] = length;
      const Float3 unit = length > 0 ? Float3{n.X / length, n.Y / length, n.Z / length} : n;
      for (int i = 0; i < 3; ++i) {
        const uint32_t a = triangles[t + i], b = triangles[t + (i + 1) % 3];
        if (a == b) continue;
        const auto [at, added] =
            edgeOf.try_emplace(PairKey(a, b), static_cast<uint32_t>(edges.size()));
        if (added) edges.push_back({a, b, 0, unit, true, 0});
        EdgeFaces& e = edges[at->second];
        if (++e.Count == 2) {
          const float sign = e.A == a ? -1.0f : 1.0f;
          e.Angle = std::acos(std::clamp(sign * Dot(e.Normal, unit), -1.0f, 1.0f));
        }
      }
    }

    const float flat = static_cast<float>(options_.FlatAngle * std::numbers::pi / 180);
    std::vector<uint32_t> candidateOf(edges.size(), UINT32_MAX);
    for (size_t i = 0; i < edges.size(); ++i) {
      const EdgeFaces& e = edges[i];
      const float angle = e.Count == 2 ? e.Angle : static_cast<float>(std::numbers::pi / 2);
      candidateOf[i] = static_cast<uint32_t>(trial.Edges.size());
      trial.Edges.push_back(
          {e.A, e.B, 1 + CreaseWeight * angle / static_cast<float>(std::numbers::pi / 2)});
      trial.LoopOnly.push_back(e.Count == 2 && angle < flat);
    }
    std::unordered_map<uint32_t, size_t> loopOf;
    for (const uint32_t part : loopParts) {
      loopOf[part] = trial.Loops.size();
      trial.Loops.emplace_back();
    }
    for (size_t t = 0; t < area.size(); ++t) {
      const auto loop = loopOf.find(part_[triangles[3 * t]]);
      if (loop == loopOf.end() || !(area[t] > 0)) continue;
      std::array<uint32_t, 3> sides{};
      for (int i = 0; i < 3; ++i) {
        sides[i] =
            candidateOf[edgeOf.at(PairKey(triangles[3 * t + i], triangles[3 * t + (i + 1) % 3]))];
      }
      trial.Loops[loop->second].push_back(sides);
    }
    {
      // Chords across two edges: the edges of coarser surfaces over the same points, such as
      // the triangle in a hexagon. The vertices are visited by index, so that the chords'
      // numbers (which break ties in the choice) and the order of their ends are the same
      // whatever the C++ library.
      std::map<uint32_t, std::vector<uint32_t>> around;
      for (const EdgeFaces& e : edges) {
        around[e.A].push_back(e.B);
        around[e.B].push_back(e.A);
      }
      std::unordered_set<uint64_t> added;
      for (const auto& [v, next] : around) {
        for (size_t i = 0; i < next.size(); ++i) {
          for (size_t j = i + 1; j < next.size(); ++j) {
            const uint64_t key = PairKey(next[i], next[j]);
            if (edgeOf.count(key) || !added.insert(key).second) continue;
            trial.Edges.push_back({next[i], next[j], 1});
            trial.LoopOnly.push_back(false);
          }
        }
      }
    }
    for (const auto& [a, b] : ClusteredLines(target)) {
      if (!edgeOf.count(PairKey(a, b))) {
        trial.Edges.push_back({a, b, 1 + CreaseWeight});
        trial.LoopOnly.push_back(false);
      }
    }
    return trial;
  }

  // The mirror planes of the model through the middle of its box, across X, Y and Z, where
  // nearly all its points have an image among its points (on the grid of the fit's copy, so
  // that a symmetric model jittered far below a pixel is still symmetric): for each plane, the
  // image of each point of the edges, the one of lowest index where several lie there.
  std::vector<PointMirror> Mirrors(const PointEdges& edges) const {
    const auto keyOf = [](const Float3& p) {
      const auto step = [](float c) {
        return static_cast<uint64_t>(std::lround(c * SnapSteps) + 4 * std::lround(SnapSteps));
      };
      return (step(p.X) << 42) | (step(p.Y) << 21) | step(p.Z);
    };
    std::vector<std::pair<uint64_t, uint32_t>> keys(xyz_.size());
    for (uint32_t i = 0; i < xyz_.size(); ++i) keys[i] = {keyOf(xyz_[i]), i};
    std::sort(keys.begin(), keys.end());
    const auto find = [&](const Float3& p) {
      const uint64_t key = keyOf(p);
      const auto at = std::lower_bound(keys.begin(), keys.end(), std::pair{key, 0u});
      return at != keys.end() && at->first == key ? at->second : NoMirror;
    };
    const auto imageOf = [](Float3 p, int axis) {
      (axis == 0 ? p.X : axis == 1 ? p.Y : p.Z) *= -1;
      return p;
    };
    std::vector<PointMirror> mirrors;
    for (int axis = 0; axis < 3; ++axis) {
      size_t found = 0;
      for (const uint32_t sample : samples_) found += find(imageOf(xyz_[sample], axis)) != NoMirror;
      if (samples_.empty() ||
          static_cast<double>(found) < SymmetricShare * static_cast<double>(samples_.size())) {
        continue;
      }
      PointMirror mirror(xyz_.size(), NoMirror);
      for (const auto& edge : edges) {
        for (const uint32_t p : edge) mirror[p] = find(imageOf(xyz_[p], axis));
      }
      mirrors.push_back(std::move(mirror));
    }
    return mirrors;
  }

  // The model's own edges between vertices of the wireframe that it lacks, where the limits
  // allow and they are not chords of a flat face: the side lines of a round hole or a
  // cylinder between its two rims, which no crease marks and a person draws.
  void AddSideLines(const FlatRegions& flat, PointEdges& wire) const {
    std::unordered_set<uint32_t> vertices;
    std::unordered_set<uint64_t> drawn;
    for (const auto& [a, b] : wire) {
      vertices.insert({a, b});
      drawn.insert(PairKey(a, b));
    }
    for (size_t face = 0; face < clean_.FaceCount() && wire.size() < options_.MaxEdges; ++face) {
      const std::span<const uint32_t> c = clean_.Face(face);
      for (size_t i = 0; i < c.size() && wire.size() < options_.MaxEdges; ++i) {
        const uint32_t a = c[i], b = c[(i + 1) % c.size()];
        if (a == b || !vertices.count(a) || !vertices.count(b) || flat.Chord(a, b)) continue;
        if (drawn.insert(PairKey(a, b)).second) wire.push_back({a, b});
      }
    }
  }

  // Of the wireframes, the one that looks most like the model (FitChoice.h).
  PointEdges MostAlike(const std::vector<PointEdges>& wireframes,
                       const std::vector<double>& bonus) const {
    if (std::all_of(wireframes.begin(), wireframes.end(),
                    [](const PointEdges& edges) { return edges.empty(); })) {
      return {};
    }
    if (coarse_.Triangles.empty()) return wireframes[NearestToPoints(clean_.Points, wireframes)];
    return wireframes[::MostAlike(SurfaceMesh(coarse_.Triangles), wireframes, bonus)];
  }

  // The model's creases and borders; for a model so rough that they are many (a scan, whose
  // every other face is tilted), those of the simplified surface, which follow its shape.
  PointEdges CreasesAndBorders() const {
    PointEdges lines = FeatureLines(clean_, FeatureAngle);
    if (lines.size() <= MaxFeatureEdges || coarse_.Triangles.empty()) return lines;
    return FeatureLines(SurfaceMesh(coarse_.Triangles), FeatureAngle);
  }

  // Triangles of the coarse surface as a mesh over the model's points.
  Mesh SurfaceMesh(const std::vector<uint32_t>& triangles) const {
    Mesh surface;
    surface.Points = clean_.Points;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
      const uint32_t corners[3] = {coarse_.Point[triangles[t]], coarse_.Point[triangles[t + 1]],
                                   coarse_.Point[triangles[t + 2]]};
      surface.AddFace(corners);
    }
    return surface;
  }

  // Wireframes of the outlines a smooth shape shows as it turns: the contour generators of a
  // simplified surface seen from one, two, three and five directions (along Z, X, Y and the
  // diagonals between X and Z), chained and simplified within the limits.
  std::vector<PointEdges> ContourWireframes() const {
    std::vector<PointEdges> wireframes;
    if (coarse_.Triangles.empty()) return wireframes;
    std::vector<uint32_t> smooth = Simplify(coarse_, 3 * ContourTriangles, false);
    if (smooth.empty()) smooth = coarse_.Triangles;
    const Mesh surface = SurfaceMesh(smooth);
    const double d = std::numbers::sqrt2 / 2;
    const Vec3 directions[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {d, 0, d}, {-d, 0, d}};
    PointEdges edges;
    std::unordered_set<uint64_t> seen;
    size_t used = 0;
    for (const size_t count : {1, 2, 3, 5}) {
      for (; used < count; ++used) {
        for (const auto& [a, b] : ContourEdges(surface, directions[used])) {
          if (seen.insert(PairKey(a, b)).second) edges.push_back({a, b});
        }
      }
      for (PointEdges& wire : DecimatedWireframes(clean_, edges, options_.MaxVertices,
                                                  options_.MaxEdges, LineShares)) {
        wireframes.push_back(std::move(wire));
      }
    }
    return wireframes;
  }

  bool HasTriangles(uint32_t part) const { return partHasTriangles_[part]; }

  // A part simplified on its own to a few triangles, as the model's points.
  std::vector<uint32_t> PartTriangles(uint32_t part) const {
    std::vector<uint32_t> own;
    for (size_t t = 0; t + 2 < coarse_.Triangles.size(); t += 3) {
      if (part_[coarse_.Point[coarse_.Triangles[t]]] == part) {
        for (int i = 0; i < 3; ++i) own.push_back(coarse_.Point[coarse_.Triangles[t + i]]);
      }
    }
    if (own.empty()) {
      for (size_t t = 0; t < triangles_.size(); t += 3) {
        if (part_[triangles_[t]] == part) own.insert(own.end(), &triangles_[t], &triangles_[t] + 3);
      }
    }
    Surface surface = Compact(own);
    std::vector<uint32_t> few = Simplify(surface, 12, false);
    if (few.empty()) few = Simplify(surface, 12, true);
    if (few.empty()) few = surface.Triangles;
    for (uint32_t& corner : few) corner = surface.Point[corner];
    return few;
  }

  // The line segments with their ends clustered on a grid fine enough to leave at most
  // `target` points, each cluster drawn by its point nearest to the cluster's middle.
  std::vector<std::array<uint32_t, 2>> ClusteredLines(size_t target) const {
    PointEdges lines;
    for (const MeshLine& line : clean_.Lines) lines.push_back({line.From, line.To});
    return ClusteredEdges(lines, target);
  }

  // The same of any edges between the model's points.
  PointEdges ClusteredEdges(const PointEdges& edges, size_t target) const {
    if (edges.empty()) return {};
    std::vector<uint32_t> ends;
    for (const auto& [a, b] : edges) ends.insert(ends.end(), {a, b});
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    std::unordered_map<uint32_t, uint32_t> pick;
    if (ends.size() <= target) {
      for (uint32_t e : ends) pick[e] = e;
    } else {
      for (int cells = 256; cells >= 1; cells = cells * 3 / 4) {
        pick = ClusterOnGrid(ends, cells);
        std::unordered_set<uint32_t> distinct;
        for (const auto& [point, chosen] : pick) distinct.insert(chosen);
        if (distinct.size() <= target) break;
        if (cells == 1) break;
      }
    }
    PointEdges clustered;
    std::unordered_set<uint64_t> seen;
    for (const auto& [a, b] : edges) {
      const uint32_t ca = pick[a], cb = pick[b];
      if (ca != cb && seen.insert(PairKey(ca, cb)).second) clustered.push_back({ca, cb});
    }
    return clustered;
  }

  // The outline's edges clustered on a grid, the longest kept where they are too many: what
  // a model of many small parts, or of thin ones, looks like from afar.
  PointEdges ClusteredOutline() const {
    PointEdges outline = FeatureLines(clean_, options_.FlatAngle);
    // A rough model's outline is all its edges: the simplified surface's stands for it.
    if (outline.size() > MaxFeatureEdges && !coarse_.Triangles.empty()) {
      outline = FeatureLines(SurfaceMesh(coarse_.Triangles), options_.FlatAngle);
    }
    PointEdges edges = ClusteredEdges(outline, options_.MaxVertices);
    const auto length = [&](const std::array<uint32_t, 2>& e) {
      return Norm(Sub(xyz_[e[0]], xyz_[e[1]]));
    };
    std::stable_sort(edges.begin(), edges.end(),
                     [&](const auto& a, const auto& b) { return length(a) > length(b); });
    if (edges.size() > options_.MaxEdges) edges.resize(options_.MaxEdges);
    return edges;
  }

  std::unordered_map<uint32_t, uint32_t> ClusterOnGrid(const std::vector<uint32_t>& points,
                                                       int cells) const {
    // Normalised positions lie within half a unit of the origin.
    const auto cellOf = [cells](float c) {
      return static_cast<int64_t>(
          std::clamp((c + 0.5f) * static_cast<float>(cells), 0.0f, static_cast<float>(cells - 1)));
    };
    const auto keyOf = [&](uint32_t p) {
      return (cellOf(xyz_[p].X) * (cells + 1) + cellOf(xyz_[p].Y)) * (cells + 1) +
             cellOf(xyz_[p].Z);
    };
    std::unordered_map<int64_t, std::pair<Float3, uint32_t>> sums;
    for (const uint32_t p : points) {
      auto& [sum, count] = sums[keyOf(p)];
      sum = {sum.X + xyz_[p].X, sum.Y + xyz_[p].Y, sum.Z + xyz_[p].Z};
      ++count;
    }
    std::unordered_map<int64_t, std::pair<float, uint32_t>> nearest;
    for (const uint32_t p : points) {
      const int64_t key = keyOf(p);
      const auto& [sum, count] = sums[key];
      const float n = static_cast<float>(count);
      const Float3 middle = {sum.X / n, sum.Y / n, sum.Z / n};
      const float d = Norm(Sub(xyz_[p], middle));
      const auto [at, added] = nearest.try_emplace(key, d, p);
      if (!added && d < at->second.first) at->second = {d, p};
    }
    std::unordered_map<uint32_t, uint32_t> pick;
    for (const uint32_t p : points) pick[p] = nearest[keyOf(p)].second;
    return pick;
  }

  // The distances of the measured points from every candidate, candidate by candidate.
  std::vector<float> Distances(const Trial& trial) const {
    const size_t k = samples_.size();
    std::vector<float> distance(trial.Edges.size() * k);
    for (size_t e = 0; e < trial.Edges.size(); ++e) {
      const Float3& a = xyz_[trial.Edges[e].A];
      const Float3& b = xyz_[trial.Edges[e].B];
      for (size_t s = 0; s < k; ++s) distance[e * k + s] = SegmentDistance(xyz_[samples_[s]], a, b);
    }
    return distance;
  }

  // The sum over the measured points of how much nearer an edge would bring them.
  static float Gain(const float* distance, const std::vector<float>& nearest) {
    // Eight sums side by side, which the compiler keeps in one vector register.
    float sums[8] = {};
    const size_t k = nearest.size();
    size_t s = 0;
    for (; s + 8 <= k; s += 8) {
      for (int j = 0; j < 8; ++j) sums[j] += std::max(0.0f, nearest[s + j] - distance[s + j]);
    }
    for (; s < k; ++s) sums[0] += std::max(0.0f, nearest[s] - distance[s]);
    float gain = 0;
    for (const float sum : sums) gain += sum;
    return gain;
  }

  // The candidates chosen, by their numbers, and the mean distance of the measured points
  // from them.
  struct Choice {
    std::vector<uint32_t> Taken;
    size_t Forced = 0;  // the first ones, the parts' loops
    double Mean = 1;
  };

  // One edge at a time, the one that brings the points nearest for what it costs of the
  // limits, until the edges run out or no edge fits.
  Choice Choose(const Trial& trial, const std::vector<float>& distance) const {
    const size_t k = samples_.size();
    const size_t c = trial.Edges.size();
    Choice choice;
    std::vector<float> nearest(k, 1.0f);
    std::unordered_map<uint32_t, int> uses;
    std::vector<bool> taken(c, false);
    const auto added = [&](size_t e) {
      return static_cast<size_t>(!uses.count(trial.Edges[e].A) + !uses.count(trial.Edges[e].B));
    };
    const auto take = [&](size_t e) {
      taken[e] = true;
      ++uses[trial.Edges[e].A];
      ++uses[trial.Edges[e].B];
      choice.Taken.push_back(static_cast<uint32_t>(e));
      for (size_t s = 0; s < k; ++s) nearest[s] = std::min(nearest[s], distance[e * k + s]);
    };
    // A loop for each part first: of its triangles the one that brings the points nearest.
    for (const auto& loop : trial.Loops) {
      const std::array<uint32_t, 3>* best = nullptr;
      float bestGain = -1;
      for (const auto& sides : loop) {
        std::vector<float> after = nearest;
        for (const uint32_t e : sides) {
          for (size_t s = 0; s < k; ++s) after[s] = std::min(after[s], distance[e * k + s]);
        }
        float gain = 0;
        for (size_t s = 0; s < k; ++s) gain += nearest[s] - after[s];
        if (gain > bestGain) {
          bestGain = gain;
          best = &sides;
        }
      }
      if (best == nullptr) continue;
      size_t newVertices = 0, newEdges = 0;
      std::unordered_set<uint32_t> ends;
      for (const uint32_t e : *best) {
        newEdges += !taken[e];
        for (const uint32_t end : {trial.Edges[e].A, trial.Edges[e].B}) {
          if (!uses.count(end) && ends.insert(end).second) ++newVertices;
        }
      }
      if (uses.size() + newVertices > options_.MaxVertices ||
          choice.Taken.size() + newEdges > options_.MaxEdges) {
        continue;
      }
      for (const uint32_t e : *best) {
        if (!taken[e]) take(e);
      }
      choice.Forced = choice.Taken.size();
    }
    const float vertexCost = 1.0f / static_cast<float>(options_.MaxVertices);
    const float edgeCost = 1.0f / static_cast<float>(options_.MaxEdges);
    while (choice.Taken.size() < options_.MaxEdges) {
      size_t best = SIZE_MAX;
      float bestScore = -1;
      for (size_t e = 0; e < c; ++e) {
        if (taken[e] || trial.LoopOnly[e] || uses.size() + added(e) > options_.MaxVertices) {
          continue;
        }
        // Without gain, creases still come first.
        const float gain = (Gain(&distance[e * k], nearest) + 1e-6f) * trial.Edges[e].Weight;
        // A vertex of a small allowance is dear: the gain is weighed against what the edge
        // takes of both limits.
        const float score = gain / (static_cast<float>(added(e)) * vertexCost + edgeCost);
        if (score > bestScore) {
          bestScore = score;
          best = e;
        }
      }
      if (best == SIZE_MAX) break;
      take(best);
    }
    choice.Mean = MeanOf(nearest);
    return choice;
  }

  static double MeanOf(const std::vector<float>& nearest) {
    double sum = 0;
    for (const float d : nearest) sum += d;
    return nearest.empty() ? 0 : sum / static_cast<double>(nearest.size());
  }

  // Trades chosen edges for others where that brings the points nearer, within the limits;
  // the loops of the parts stay.
  void Improve(const Trial& trial, const std::vector<float>& distance, Choice& choice) const {
    const size_t k = samples_.size();
    const size_t c = trial.Edges.size();
    for (int pass = 0; pass < 2; ++pass) {
      bool changed = false;
      for (size_t slot = 0; slot < choice.Taken.size(); ++slot) {
        if (slot < choice.Forced) continue;
        const uint32_t out = choice.Taken[slot];
        // The points' distances and the vertices in use without that edge.
        std::vector<float> nearest(k, 1.0f);
        std::unordered_map<uint32_t, int> uses;
        for (const uint32_t e : choice.Taken) {
          if (e == out) continue;
          ++uses[trial.Edges[e].A];
          ++uses[trial.Edges[e].B];
          for (size_t s = 0; s < k; ++s) nearest[s] = std::min(nearest[s], distance[e * k + s]);
        }
        const float loss = Gain(&distance[out * k], nearest);
        std::vector<bool> taken(c, false);
        for (const uint32_t e : choice.Taken) taken[e] = true;
        size_t best = SIZE_MAX;
        float bestGain = loss * 1.001f + 1e-6f;
        for (size_t e = 0; e < c; ++e) {
          if (taken[e] || trial.LoopOnly[e]) continue;
          const size_t added = !uses.count(trial.Edges[e].A) + !uses.count(trial.Edges[e].B);
          if (uses.size() + added > options_.MaxVertices) continue;
          const float gain = Gain(&distance[e * k], nearest);
          if (gain > bestGain) {
            bestGain = gain;
            best = e;
          }
        }
        if (best == SIZE_MAX) continue;
        choice.Taken[slot] = static_cast<uint32_t>(best);
        for (size_t s = 0; s < k; ++s) nearest[s] = std::min(nearest[s], distance[best * k + s]);
        choice.Mean = MeanOf(nearest);
        changed = true;
      }
      if (!changed) break;
    }
  }
};

}  // namespace

bool FitWireframe(const Mesh& clean, const FitOptions& options, Wireframe& fitted,
                  FitReport& report, std::string& error) {
  report = {};
  return Fitter(clean, options).Run(fitted, report, error);
}
