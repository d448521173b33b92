// Joining points, dropping degenerate faces, and keeping the outlines of flat regions.
#include "Outline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "FlatMap.h"

namespace {

double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
Vec3 Minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// How many faces or edges ahead a loop asks for the table slots it will need.
constexpr size_t Ahead = 16;

uint64_t PairKey(uint32_t a, uint32_t b) {
  return (uint64_t{std::min(a, b)} << 32) | std::max(a, b);
}

// Positions compared by their bits, with -0 taken as 0.
struct PositionHash {
  size_t operator()(const Vec3& p) const {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (const double c : p) {
      // Copied rather than std::bit_cast, which the web build's libc++ does not have.
      const double position = c + 0.0;
      uint64_t bits = 0;
      std::memcpy(&bits, &position, sizeof bits);
      h ^= bits + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    }
    return static_cast<size_t>(h);
  }
};
struct PositionEqual {
  bool operator()(const Vec3& a, const Vec3& b) const {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
  }
};

// Newell's normal of the polygon of those corners, as long as twice its area.
Vec3 NewellNormal(const Mesh& mesh, std::span<const uint32_t> corners) {
  Vec3 normal{0, 0, 0};
  for (size_t i = 0; i < corners.size(); ++i) {
    const Vec3& a = mesh.Points[corners[i]];
    const Vec3& b = mesh.Points[corners[(i + 1) % corners.size()]];
    normal[0] += (a[1] - b[1]) * (a[2] + b[2]);
    normal[1] += (a[2] - b[2]) * (a[0] + b[0]);
    normal[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  return normal;
}

// A polygon of no area: its plane's normal is negligible against its longest side.
bool HasNoArea(const Mesh& mesh, std::span<const uint32_t> corners) {
  double longest = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    longest = std::max(longest, Length(Minus(mesh.Points[corners[i]],
                                             mesh.Points[corners[(i + 1) % corners.size()]])));
  }
  return Length(NewellNormal(mesh, corners)) <= 1e-12 * longest * longest;
}

}  // namespace

Vec3 PolygonNormal(const Mesh& mesh, size_t face) { return NewellNormal(mesh, mesh.Face(face)); }

Mesh CleanMesh(const Mesh& mesh, CleanCounts& counts) {
  counts = {};
  // First the points joined by position, in the order of the input's points.
  FlatMap<Vec3, PositionHash, PositionEqual> byPosition(mesh.Points.size());
  std::vector<uint32_t> joined(mesh.Points.size());
  Mesh positions;
  for (size_t i = 0; i < mesh.Points.size(); ++i) {
    if (i + Ahead < mesh.Points.size()) byPosition.Prefetch(mesh.Points[i + Ahead]);
    const Vec3 p = {mesh.Points[i][0] + 0.0, mesh.Points[i][1] + 0.0, mesh.Points[i][2] + 0.0};
    const auto [at, added] = byPosition.TryEmplace(p, static_cast<uint32_t>(byPosition.Size()));
    if (added) positions.Points.push_back(p);
    joined[i] = *at;
  }

  // Then the faces and lines on the joined points, in the model's order.
  Mesh clean;
  std::vector<bool> used(positions.Points.size(), false);
  const auto use = [&](uint32_t point) {
    used[point] = true;
    return point;
  };
  std::vector<uint32_t> corners;
  std::unordered_set<uint64_t> lines;
  size_t line = 0;
  const auto addLinesUpTo = [&](size_t faces) {
    for (; line < mesh.Lines.size() && mesh.Lines[line].After <= faces; ++line) {
      const uint32_t a = joined[mesh.Lines[line].From], b = joined[mesh.Lines[line].To];
      if (a == b || !lines.insert(PairKey(a, b)).second) continue;
      clean.AddLine(use(a), use(b));
    }
  };
  for (size_t face = 0; face < mesh.FaceCount(); ++face) {
    addLinesUpTo(face);
    corners.clear();
    for (const uint32_t corner : mesh.Face(face)) {
      const uint32_t point = joined[corner];
      if (corners.empty() || corners.back() != point) corners.push_back(point);
    }
    while (corners.size() > 1 && corners.back() == corners.front()) corners.pop_back();
    if (corners.size() < 3 || HasNoArea(positions, corners)) {
      ++counts.DegenerateFaces;
      continue;
    }
    for (uint32_t& corner : corners) corner = use(corner);
    clean.AddFace(corners);
  }
  addLinesUpTo(SIZE_MAX);

  // Last the points that are used, in the model's order.
  std::vector<uint32_t> number(positions.Points.size(), UINT32_MAX);
  for (size_t point = 0; point < positions.Points.size(); ++point) {
    if (!used[point]) continue;
    number[point] = static_cast<uint32_t>(clean.Points.size());
    clean.Points.push_back(positions.Points[point]);
  }
  for (uint32_t& corner : clean.Corners) corner = number[corner];
  for (MeshLine& segment : clean.Lines) {
    segment.From = number[segment.From];
    segment.To = number[segment.To];
  }
  clean.Objects = mesh.Objects;
  clean.HasLoosePoints = mesh.HasLoosePoints || clean.Points.size() < positions.Points.size();
  return clean;
}

namespace {

// For the side that starts at each corner of each face (numbered as the mesh's corners), the
// corner where the same side was first met, and the number of different sides. The sides are
// gathered by their lower point and sorted by the other within it, rather than looked up in a
// table of all of them: a model of a million faces has a million and a half sides, and the
// table's every look-up waited for memory.
std::vector<uint32_t> FirstMetSides(const Mesh& mesh, size_t& distinct) {
  const size_t corners = mesh.Corners.size();
  const auto eachSide = [&mesh](auto&& visit) {
    uint32_t met = 0;
    for (size_t face = 0; face < mesh.FaceCount(); ++face) {
      const std::span<const uint32_t> c = mesh.Face(face);
      for (size_t i = 0; i < c.size(); ++i, ++met) visit(met, c[i], c[(i + 1) % c.size()]);
    }
  };
  std::vector<size_t> start(mesh.Points.size() + 1, 0);
  eachSide([&](uint32_t, uint32_t a, uint32_t b) { ++start[std::min(a, b) + 1]; });
  for (size_t point = 0; point < mesh.Points.size(); ++point) start[point + 1] += start[point];
  // Per lower point, its sides as the other point and where they were met.
  std::vector<uint64_t> gathered(corners);
  std::vector<size_t> next(start.begin(), start.end() - 1);
  eachSide([&](uint32_t met, uint32_t a, uint32_t b) {
    gathered[next[std::min(a, b)]++] = uint64_t{std::max(a, b)} << 32 | met;
  });
  std::vector<uint32_t> firstMet(corners);
  distinct = 0;
  for (size_t point = 0; point < mesh.Points.size(); ++point) {
    const auto begin = gathered.begin() + static_cast<std::ptrdiff_t>(start[point]);
    const auto end = gathered.begin() + static_cast<std::ptrdiff_t>(start[point + 1]);
    std::sort(begin, end);
    for (auto at = begin; at != end;) {
      const uint64_t other = *at >> 32;
      const auto first = static_cast<uint32_t>(*at);
      for (; at != end && *at >> 32 == other; ++at) firstMet[static_cast<uint32_t>(*at)] = first;
      ++distinct;
    }
  }
  return firstMet;
}

// One side shared by the faces around it, as met in the faces' order.
struct Side {
  uint32_t From = 0, To = 0;  // as first met
  uint32_t Faces = 0;
  Vec3 Normal{};  // of the first face, unit length
  bool Kept = false;
  size_t Order = 0;  // where it was first met among the sides and lines
};

// The edges at each vertex, all in one array: a model of a million faces has half a million
// vertices, and a list of its own for each took longer to make and free than the merging.
// Lists only lose edges once made.
class EdgesAround {
 public:
  EdgesAround(size_t vertices, const std::vector<std::array<uint32_t, 2>>& edges)
      : start_(vertices + 1, 0), size_(vertices, 0) {
    for (const auto& edge : edges) {
      for (const uint32_t end : edge) ++start_[end + 1];
    }
    for (size_t v = 0; v < vertices; ++v) start_[v + 1] += start_[v];
    list_.resize(start_[vertices]);
    for (uint32_t e = 0; e < edges.size(); ++e) {
      for (const uint32_t end : edges[e]) list_[start_[end] + size_[end]++] = e;
    }
  }

  size_t size() const { return size_.size(); }
  std::span<uint32_t> operator[](uint32_t vertex) {
    return {list_.data() + start_[vertex], size_[vertex]};
  }
  void Clear(uint32_t vertex) { size_[vertex] = 0; }
  void Drop(uint32_t vertex, uint32_t edge) {
    const std::span<uint32_t> list = (*this)[vertex];
    size_[vertex] =
        static_cast<uint32_t>(std::remove(list.begin(), list.end(), edge) - list.begin());
  }

 private:
  std::vector<size_t> start_;   // of each vertex's list
  std::vector<uint32_t> size_;  // of each vertex's list now
  std::vector<uint32_t> list_;  // the edges, vertex by vertex
};

// Merges edges that continue each other in a straight line through a vertex of two edges.
class StraightMerger {
 public:
  StraightMerger(const Mesh& mesh, std::vector<std::array<uint32_t, 2>>& edges, double flatAngle)
      : mesh_(mesh),
        edges_(edges),
        removed_(edges.size(), false),
        around_(mesh.Points.size(), edges) {
    minCos_ = std::cos(flatAngle * std::numbers::pi / 180);
  }

  void Run() {
    std::vector<uint32_t> queue;
    for (uint32_t v = 0; v < around_.size(); ++v) {
      if (around_[v].size() == 2) queue.push_back(v);
    }
    while (!queue.empty()) {
      const uint32_t v = queue.back();
      queue.pop_back();
      if (around_[v].size() != 2) continue;
      uint32_t e1 = around_[v][0], e2 = around_[v][1];
      if (e2 < e1) std::swap(e1, e2);
      const uint32_t a = Other(e1, v), b = Other(e2, v);
      if (a == b || !Straight(a, v, b)) continue;
      // The table of the edges is made for the first merge: most large models have none.
      if (!present_) MakePresent();
      // The earlier edge takes the merged one's place and direction.
      present_->Erase(PairKey(a, v));
      present_->Erase(PairKey(v, b));
      removed_[e2] = true;
      around_.Clear(v);
      Replace(b, e2, e1);
      if (!present_->TryEmplace(PairKey(a, b), 0).second) {
        // a and b were joined already: the merged edge would be that one again.
        removed_[e1] = true;
        Drop(a, e1);
        Drop(b, e1);
      } else {
        edges_[e1] =
            edges_[e1][0] == v ? std::array<uint32_t, 2>{b, a} : std::array<uint32_t, 2>{a, b};
      }
      for (const uint32_t end : {a, b}) {
        if (around_[end].size() == 2) queue.push_back(end);
      }
    }
    std::vector<std::array<uint32_t, 2>> kept;
    for (size_t e = 0; e < edges_.size(); ++e) {
      if (!removed_[e]) kept.push_back(edges_[e]);
    }
    edges_ = std::move(kept);
  }

 private:
  const Mesh& mesh_;
  std::vector<std::array<uint32_t, 2>>& edges_;
  std::vector<bool> removed_;
  EdgesAround around_;
  std::optional<FlatMap<uint64_t>> present_;  // the pairs of points the edges join
  double minCos_ = 1;

  void MakePresent() {
    present_.emplace(edges_.size());
    for (size_t e = 0; e < edges_.size(); ++e) {
      if (e + Ahead < edges_.size()) {
        present_->Prefetch(PairKey(edges_[e + Ahead][0], edges_[e + Ahead][1]));
      }
      present_->TryEmplace(PairKey(edges_[e][0], edges_[e][1]), 0);
    }
  }

  uint32_t Other(uint32_t edge, uint32_t end) const {
    return edges_[edge][0] == end ? edges_[edge][1] : edges_[edge][0];
  }
  bool Straight(uint32_t a, uint32_t v, uint32_t b) const {
    const Vec3 u = Minus(mesh_.Points[a], mesh_.Points[v]);
    const Vec3 w = Minus(mesh_.Points[b], mesh_.Points[v]);
    return Dot(u, w) <= -minCos_ * Length(u) * Length(w);
  }
  void Replace(uint32_t vertex, uint32_t from, uint32_t to) {
    for (uint32_t& e : around_[vertex]) {
      if (e == from) e = to;
    }
  }
  void Drop(uint32_t vertex, uint32_t edge) { around_.Drop(vertex, edge); }
};

}  // namespace

Wireframe OutlineOf(const Mesh& clean, double flatAngle) {
  std::vector<Side> sides;
  size_t distinct = 0;
  const std::vector<uint32_t> firstMet = FirstMetSides(clean, distinct);
  std::vector<uint32_t> sideOf(clean.Corners.size());
  sides.reserve(distinct);
  const double minCos = std::cos(flatAngle * std::numbers::pi / 180);
  // The lines in their places among the faces.
  std::vector<std::pair<size_t, std::array<uint32_t, 2>>> lines;
  size_t order = 0, line = 0;
  const auto linesUpTo = [&](size_t faces) {
    for (; line < clean.Lines.size() && clean.Lines[line].After <= faces; ++line) {
      lines.push_back({order++, {clean.Lines[line].From, clean.Lines[line].To}});
    }
  };
  for (size_t face = 0; face < clean.FaceCount(); ++face) {
    linesUpTo(face);
    Vec3 normal = PolygonNormal(clean, face);
    const double length = Length(normal);
    for (double& c : normal) c /= length;
    const std::span<const uint32_t> corners = clean.Face(face);
    const size_t begin = face == 0 ? 0 : clean.FaceEnds[face - 1];
    for (size_t i = 0; i < corners.size(); ++i) {
      const uint32_t from = corners[i], to = corners[(i + 1) % corners.size()];
      const size_t met = begin + i;
      if (firstMet[met] == met) {
        sideOf[met] = static_cast<uint32_t>(sides.size());
        sides.push_back({from, to, 1, normal, true, order++});
        continue;
      }
      Side& side = sides[sideOf[firstMet[met]]];
      if (++side.Faces == 2) {
        // Faces that run along their common side in opposite directions face the same way;
        // a face written the other way round is turned to match.
        const double sign = side.From == from ? -1 : 1;
        side.Kept = sign * Dot(side.Normal, normal) < minCos;
      } else {
        side.Kept = true;  // three or more faces meet here: never flat
      }
    }
  }
  linesUpTo(SIZE_MAX);

  // A line along a side takes the side's place where the line came first; a line along a
  // side of a flat region is drawn all the same.
  std::unordered_map<uint64_t, size_t> lineAt;
  for (size_t i = 0; i < lines.size(); ++i) {
    lineAt.try_emplace(PairKey(lines[i].second[0], lines[i].second[1]), i);
  }
  std::vector<std::pair<size_t, std::array<uint32_t, 2>>> ordered;
  std::vector<bool> drawn(lines.size(), false);
  for (const Side& side : sides) {
    const auto found = lineAt.find(PairKey(side.From, side.To));
    if (found != lineAt.end()) {
      drawn[found->second] = true;
      const auto& drawnLine = lines[found->second];
      ordered.push_back(drawnLine.first < side.Order
                            ? drawnLine
                            : std::pair{side.Order, std::array{side.From, side.To}});
    } else if (side.Kept) {
      ordered.push_back({side.Order, {side.From, side.To}});
    }
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!drawn[i]) ordered.push_back(lines[i]);
  }
  // Without lines they come in order already.
  if (!std::is_sorted(ordered.begin(), ordered.end())) std::sort(ordered.begin(), ordered.end());
  std::vector<std::array<uint32_t, 2>> edges;
  for (const auto& entry : ordered) edges.push_back(entry.second);
  StraightMerger(clean, edges, flatAngle).Run();

  // The vertices the edges use, in the mesh's order.
  Wireframe wire;
  std::vector<uint32_t> number(clean.Points.size(), UINT32_MAX);
  for (const auto& edge : edges) number[edge[0]] = number[edge[1]] = 0;
  for (size_t point = 0; point < clean.Points.size(); ++point) {
    if (number[point] == UINT32_MAX) continue;
    number[point] = static_cast<uint32_t>(wire.Vertices.size());
    wire.Vertices.push_back(clean.Points[point]);
  }
  for (auto& edge : edges) wire.Edges.push_back({number[edge[0]], number[edge[1]]});
  return wire;
}
