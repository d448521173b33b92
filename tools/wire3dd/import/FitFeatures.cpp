// Chaining a model's creases and borders, and simplifying the chains within the limits.
#include "FitFeatures.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <numeric>
#include <unordered_map>
#include <map>
#include <set>
#include <unordered_set>

#include "Deviation.h"
#include "Outline.h"

namespace {

// Reduces a mesh to edges between its points: creases and borders, contours seen from one
// direction, and sparser wireframes made from such edges. The passes over faces find the sides
// they share through a key that ignores direction: the smaller index fills the high 32 bits, so
// (7, 3) and (3, 7) meet in one entry. For decimation the edges enter one LineGraph, which shrinks
// in place from share to share and is copied out at each. FlatRegions groups faces once in its
// constructor, and its sorted lists then answer Chord for each edge that WithoutFlatChords
// filters.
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
  // The angle between unit normals exceeds creaseAngle exactly when their dot product falls below
  // its cosine. At 30 degrees the bound is about 0.866, so faces turned 45 degrees apart (0.707)
  // make a feature.
  const double cosine = std::cos(creaseAngle * std::numbers::pi / 180);
  for (size_t face = 0; face < clean.FaceCount(); ++face) {
    const std::span<const uint32_t> c = clean.Face(face);
    const Vec3 n = PolygonNormal(clean, face);
    const double length = std::hypot(n[0], n[1], n[2]);
    // A face without area keeps its zero normal, which avoids a division by zero. Its dot products
    // are 0, so for a creaseAngle under 90 degrees its shared sides count as features.
    const Vec3 unit = length > 0 ? Vec3{n[0] / length, n[1] / length, n[2] / length} : n;
    for (size_t i = 0; i < c.size(); ++i) {
      const uint32_t a = c[i], b = c[(i + 1) % c.size()];
      if (a == b) continue;
      const auto [at, added] =
          sideOf.try_emplace(PairKey(a, b), static_cast<uint32_t>(sides.size()));
      if (added) sides.push_back({a, b, 0, unit, false});
      Sides& s = sides[at->second];
      // The second face to arrive is compared with the normal the first one stored. Further faces
      // only raise Count, which is enough to keep the edge below.
      if (++s.Count == 2) {
        s.Feature = unit[0] * s.First[0] + unit[1] * s.First[1] + unit[2] * s.First[2] < cosine;
      }
    }
  }
  for (const MeshLine& line : clean.Lines) {
    const auto [at, added] =
        sideOf.try_emplace(PairKey(line.From, line.To), static_cast<uint32_t>(sides.size()));
    // A line has no faces to compare, so it starts with a Count of 1, which carries it through the
    // final test as a border's does.
    if (added) sides.push_back({line.From, line.To, 1, {}, true});
  }
  std::vector<std::array<uint32_t, 2>> edges;
  for (const Sides& s : sides) {
    // Borders have a Count of 1 and sides where three or more faces meet a higher one; both are
    // kept whatever the angle.
    if (s.Count != 2 || s.Feature) edges.push_back({s.A, s.B});
  }
  return edges;
}

}  // namespace

PointEdges FeatureLines(const Mesh& clean, double creaseAngle) {
  return FeatureEdges(clean, creaseAngle);
}

PointEdges ContourEdges(const Mesh& surface, const Vec3& direction) {
  struct Sides {
    uint32_t A, B;
    uint32_t Count = 0;
    bool Facing = false;
    bool Contour = false;
  };
  std::vector<Sides> sides;
  std::unordered_map<uint64_t, uint32_t> sideOf;
  for (size_t face = 0; face < surface.FaceCount(); ++face) {
    const std::span<const uint32_t> c = surface.Face(face);
    const Vec3 n = PolygonNormal(surface, face);
    // Only the sign matters, so the normal need not be of unit length. A face seen exactly edge-on
    // gives 0 and counts as turned away.
    const bool facing = n[0] * direction[0] + n[1] * direction[1] + n[2] * direction[2] > 0;
    for (size_t i = 0; i < c.size(); ++i) {
      const uint32_t a = c[i], b = c[(i + 1) % c.size()];
      if (a == b) continue;
      const auto [at, added] =
          sideOf.try_emplace(PairKey(a, b), static_cast<uint32_t>(sides.size()));
      if (added) sides.push_back({a, b, 0, facing, false});
      Sides& s = sides[at->second];
      if (++s.Count == 2) s.Contour = s.Facing != facing;
    }
  }
  PointEdges edges;
  for (const Sides& s : sides) {
    // A border never meets a second face, so its Contour stays false and its Count is what keeps
    // it.
    if (s.Count == 1 || s.Contour) edges.push_back({s.A, s.B});
  }
  return edges;
}

namespace {

// The edges as a graph whose vertices are removed one at a time, the cheapest first: a vertex
// on a line (two edges) goes with the distance of its point from the line that then joins its
// neighbours; a corner of more edges with that of its straightest pair of edges, the others
// dropped and their lengths added; the end of one edge with that edge's length.
class LineGraph {
 public:
  LineGraph(const Mesh& clean, const PointEdges& edges)
      : clean_(clean), step_(std::max(BoxDiagonal(clean.Points), 1e-300) * 1e-6) {
    for (const auto& [a, b] : edges) {
      // Join is called for its effect. It refuses an edge already present in either direction, so
      // edges_ counts each edge once.
      if (a == b || !Join(a, b)) continue;
    }
    // Costs wait until every edge is in, because a vertex's cost depends on all its neighbours.
    for (const auto& [point, next] : around_) Queue(point);
  }

  size_t Vertices() const { return around_.size(); }
  size_t Edges() const { return edges_; }

  // Removes the cheapest vertex; false when none is left.
  bool RemoveCheapest() {
    if (!DropStale()) return false;
    const uint32_t point = queue_.begin()->second;
    queue_.erase(queue_.begin());
    Remove(point);
    return true;
  }

  // Whether the cheapest vertex costs nothing: it lies on the line its removal draws.
  bool CheapestIsFree() { return DropStale() && queue_.begin()->first == 0; }

  PointEdges EdgeList() const {
    PointEdges edges;
    for (const auto& [point, next] : around_) {
      for (const uint32_t other : next) {
        // Each edge stands in the lists of both its ends; taking it from the lower one lists it
        // once.
        if (point < other) edges.push_back({point, other});
      }
    }
    std::sort(edges.begin(), edges.end());
    return edges;
  }

 private:
  const Mesh& clean_;
  // The unit costs are rounded to. The constructor's floor keeps it above zero even when all
  // points coincide, so Queue can divide by it.
  double step_;
  std::map<uint32_t, std::vector<uint32_t>> around_;  // each point's neighbours, sorted
  size_t edges_ = 0;
  // Ordered by cost, then by point. It may hold outdated entries: an entry counts only while
  // costOf_ has the same cost for its point, and DropStale discards the others when they reach the
  // front.
  std::set<std::pair<double, uint32_t>> queue_;
  std::unordered_map<uint32_t, double> costOf_;

  // Adds the edge to both ends' sorted lists, creating a vertex on its first edge. The lists
  // mirror each other, so looking in one is enough to find a duplicate.
  bool Join(uint32_t a, uint32_t b) {
    std::vector<uint32_t>& na = around_[a];
    const auto at = std::lower_bound(na.begin(), na.end(), b);
    if (at != na.end() && *at == b) return false;
    na.insert(at, b);
    std::vector<uint32_t>& nb = around_[b];
    nb.insert(std::lower_bound(nb.begin(), nb.end(), a), a);
    ++edges_;
    return true;
  }

  // The edge must exist, since the position found is erased unchecked. A list may be left empty;
  // Remove then drops that vertex.
  void Cut(uint32_t a, uint32_t b) {
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
      std::vector<uint32_t>& next = around_[from];
      next.erase(std::lower_bound(next.begin(), next.end(), to));
    }
    --edges_;
  }

  const Vec3& At(uint32_t p) const { return clean_.Points[p]; }

  // Drops the queue's entries of removed vertices and of old costs; false when it is empty.
  bool DropStale() {
    while (!queue_.empty()) {
      const auto [cost, point] = *queue_.begin();
      const auto at = costOf_.find(point);
      if (at != costOf_.end() && at->second == cost) return true;
      queue_.erase(queue_.begin());
    }
    return false;
  }

  // The pair of neighbours whose joining line passes nearest to the point, and that distance.
  std::pair<std::array<uint32_t, 2>, double> StraightestPair(uint32_t point) const {
    const std::vector<uint32_t>& next = around_.at(point);
    assert(next.size() >= 2);
    std::array<uint32_t, 2> best{next[0], next[1]};
    // Negative means no pair has been measured yet. Later pairs must be strictly nearer, so ties
    // keep the pair of lowest indices.
    double nearest = -1;
    for (size_t i = 0; i < next.size(); ++i) {
      for (size_t j = i + 1; j < next.size(); ++j) {
        const double d = std::sqrt(SegmentDistanceSquared(At(point), At(next[i]), At(next[j])));
        if (nearest < 0 || d < nearest) {
          nearest = d;
          best = {next[i], next[j]};
        }
      }
    }
    return {best, nearest};
  }

  // At the corner of a unit cube, any two neighbours are joined by a line about 0.707 away, and
  // the third edge adds its length 1, giving 1.707. A point midway on a straight line costs 0.
  double Cost(uint32_t point) const {
    const std::vector<uint32_t>& next = around_.at(point);
    if (next.empty()) return 0;
    if (next.size() == 1) return Distance(At(point), At(next[0]));
    const auto [pair, cost] = StraightestPair(point);
    double dropped = 0;
    for (const uint32_t other : next) {
      if (other != pair[0] && other != pair[1]) dropped += Distance(At(point), At(other));
    }
    return cost + dropped;
  }

  void Queue(uint32_t point) {
    // Costs are compared in steps of a millionth of the model's size, so that vertices alike
    // but for rounding (the corners of a regular polygon) tie and go by their index.
    const double cost = std::round(Cost(point) / step_);
    // The earlier entry stays in queue_; overwriting the cost here is what makes it stale. An
    // unchanged cost inserts nothing new.
    costOf_[point] = cost;
    queue_.insert({cost, point});
  }

  void Remove(uint32_t point) {
    // A copy, because Cut alters the list being walked.
    const std::vector<uint32_t> next = around_.at(point);
    std::vector<uint32_t> touched = next;
    if (next.size() >= 2) {
      // The pair must be chosen before the cuts, which empty the neighbour list it is read from.
      const auto [pair, cost] = StraightestPair(point);
      for (const uint32_t other : next) Cut(point, other);
      // Does nothing where the two neighbours are already joined: removing a corner of a triangle
      // leaves one edge of three, while a square keeps three of four.
      Join(pair[0], pair[1]);
    } else {
      for (const uint32_t other : next) Cut(point, other);
    }
    around_.erase(point);
    costOf_.erase(point);
    // Each neighbour's edges have changed, so its cost is worked out again. One left without edges
    // is removed too, so that Vertices counts only joined points.
    for (const uint32_t other : touched) {
      if (around_.at(other).empty()) {
        around_.erase(other);
        costOf_.erase(other);
      } else {
        Queue(other);
      }
    }
  }
};

}  // namespace

std::vector<PointEdges> DecimatedWireframes(const Mesh& clean, const PointEdges& edges,
                                            size_t maxVertices, size_t maxEdges,
                                            std::span<const double> shares) {
  assert(maxVertices >= 2 && maxEdges >= 1);
  std::vector<PointEdges> wireframes;
  // One graph serves all the shares and only ever shrinks, so each wireframe continues from the
  // previous one; this is why the shares must fall.
  LineGraph graph(clean, edges);
  for (const double share : shares) {
    assert(share > 0 && share <= 1);
    // Never below the two ends of a single edge: of 100 vertices, a share of 0.5 allows 50 and one
    // of 0.01 still allows 2.
    const double vertices = std::max(2.0, share * static_cast<double>(maxVertices));
    // Vertices that cost nothing go even when the limits are already met, since the drawing stays
    // the same to within the rounding step.
    while (static_cast<double>(graph.Vertices()) > vertices || graph.Edges() > maxEdges ||
           graph.CheapestIsFree()) {
      if (!graph.RemoveCheapest()) break;
    }
    PointEdges kept = graph.EdgeList();
    // An emptied graph adds nothing, so the result can be shorter than shares and its positions
    // need not match theirs.
    if (!kept.empty() && graph.Vertices() <= maxVertices && graph.Edges() <= maxEdges) {
      wireframes.push_back(std::move(kept));
    }
  }
  return wireframes;
}

FlatRegions::FlatRegions(const Mesh& clean, double flatAngle) : regionsOf_(clean.Points.size()) {
  const size_t faces = clean.FaceCount();
  std::vector<uint32_t> parent(faces);
  std::iota(parent.begin(), parent.end(), 0u);
  // Finds the face that stands for a region, shortening the path on the way so that later searches
  // are quick.
  const auto find = [&](uint32_t f) {
    while (parent[f] != f) f = parent[f] = parent[parent[f]];
    return f;
  };
  std::vector<Vec3> normals(faces);
  for (size_t f = 0; f < faces; ++f) {
    const Vec3 n = PolygonNormal(clean, f);
    const double length = std::hypot(n[0], n[1], n[2]);
    normals[f] = length > 0 ? Vec3{n[0] / length, n[1] / length, n[2] / length} : n;
  }
  const double cosine = std::cos(flatAngle * std::numbers::pi / 180);
  std::unordered_map<uint64_t, std::vector<uint32_t>> facesOf;
  for (uint32_t f = 0; f < faces; ++f) {
    const std::span<const uint32_t> c = clean.Face(f);
    for (size_t i = 0; i < c.size(); ++i)
      facesOf[PairKey(c[i], c[(i + 1) % c.size()])].push_back(f);
  }
  for (const auto& [key, sides] : facesOf) {
    // A side of one face, or of three or more, bounds its regions and joins nothing.
    if (sides.size() != 2) {
      outline_.push_back(key);
      continue;
    }
    const Vec3& n = normals[sides[0]];
    const Vec3& m = normals[sides[1]];
    // Only adjoining faces are compared, so a region can bend further than flatAngle in all: with
    // a limit of 5 degrees, ten faces in a row, each turned 4 from the last, become one region.
    if (n[0] * m[0] + n[1] * m[1] + n[2] * m[2] >= cosine) {
      const uint32_t a = find(sides[0]), b = find(sides[1]);
      // The lower index becomes the root, so a region is named by its lowest face whatever order
      // the hash table is walked in.
      if (a != b) parent[std::max(a, b)] = std::min(a, b);
    } else {
      outline_.push_back(key);
    }
  }
  std::sort(outline_.begin(), outline_.end());
  // A region of one triangle has no inside to cross.
  std::unordered_map<uint32_t, size_t> corners;
  // Counted after all the joins, when the roots are final. A lone triangle sums to 3, a
  // quadrilateral to 4 and two joined triangles to 6.
  for (uint32_t f = 0; f < faces; ++f) corners[find(f)] += clean.Face(f).size();
  for (uint32_t f = 0; f < faces; ++f) {
    const uint32_t region = find(f);
    if (corners[region] <= 3) continue;
    for (const uint32_t p : clean.Face(f)) {
      std::vector<uint32_t>& on = regionsOf_[p];
      const auto at = std::lower_bound(on.begin(), on.end(), region);
      if (at == on.end() || *at != region) on.insert(at, region);
    }
  }
}

// In a square cut into triangles 0 1 2 and 0 2 3, the edge 0-2 is a chord and the border 0-1 is
// not. The outline is checked first because the ends of an outline edge share a region too.
// Otherwise a common region is enough; no geometry is tested.
bool FlatRegions::Chord(uint32_t a, uint32_t b) const {
  if (std::binary_search(outline_.begin(), outline_.end(), PairKey(a, b))) return false;
  const std::vector<uint32_t>& ra = regionsOf_[a];
  const std::vector<uint32_t>& rb = regionsOf_[b];
  for (const uint32_t region : ra) {
    if (std::binary_search(rb.begin(), rb.end(), region)) return true;
  }
  return false;
}

PointEdges WithoutFlatChords(const FlatRegions& regions, const PointEdges& edges) {
  PointEdges kept;
  for (const auto& [a, b] : edges) {
    if (!regions.Chord(a, b)) kept.push_back({a, b});
  }
  return kept;
}
