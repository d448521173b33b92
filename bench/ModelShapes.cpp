// Made-up models, from formulas, so that every run measures the same shapes.
#include "ModelShapes.h"

#include <cmath>
#include <algorithm>
#include <map>
#include <numbers>
#include <utility>

namespace {

constexpr double Pi = std::numbers::pi;

// A closed box between two corners, as six quads facing out.
void AddBox(Mesh& mesh, const Vec3& low, const Vec3& high) {
  // Indices start after the points already in the mesh, so that ThinParts can append several parts
  // to one mesh.
  const auto base = static_cast<uint32_t>(mesh.Points.size());
  // Bits 0, 1 and 2 of i choose high or low in x, y and z: corner 5 (binary 101) is high x, low y,
  // high z.
  for (int i = 0; i < 8; ++i) {
    mesh.Points.push_back(
        {i & 1 ? high[0] : low[0], i & 2 ? high[1] : low[1], i & 4 ? high[2] : low[2]});
  }
  // Each quad runs counterclockwise seen from outside: {4, 5, 7, 6} goes along +x, then +y, so its
  // normal is +z. Reordering the corner points breaks this table.
  const uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& quad : quads) {
    const uint32_t corners[4] = {base + quad[0], base + quad[1], base + quad[2], base + quad[3]};
    mesh.AddFace(corners);
  }
}

// A closed cylinder along Y from y0 to y1, of `sides` sides.
void AddCylinder(Mesh& mesh, double x, double z, double radius, double y0, double y1, int sides) {
  const auto base = static_cast<uint32_t>(mesh.Points.size());
  // Bottom and top points alternate, so side i has its bottom at base + 2i and its top at base +
  // 2i + 1.
  for (int i = 0; i < sides; ++i) {
    const double a = 2 * Pi * i / sides;
    mesh.Points.push_back({x + radius * std::cos(a), y0, z + radius * std::sin(a)});
    mesh.Points.push_back({x + radius * std::cos(a), y1, z + radius * std::sin(a)});
  }
  std::vector<uint32_t> bottom, top;
  for (int i = 0; i < sides; ++i) {
    const uint32_t j = static_cast<uint32_t>((i + 1) % sides);
    const uint32_t u = static_cast<uint32_t>(i);
    const uint32_t quad[4] = {base + 2 * u, base + 2 * u + 1, base + 2 * j + 1, base + 2 * j};
    mesh.AddFace(quad);
    // Both caps face outwards, their sides running against the side quads'.
    bottom.push_back(base + 2 * u);
    // With 12 sides, the first top corner is base + 23, on side 11, and the last is base + 1, on
    // side 0.
    top.push_back(base + 2 * static_cast<uint32_t>(sides - 1 - i) + 1);
  }
  mesh.AddFace(bottom);
  mesh.AddFace(top);
}

}  // namespace

// Points go from the lower pole up, ring by ring, to the upper pole: 2 + (rings - 1) * around in
// all. The poles are single points, so rings must be at least 2 for the fans to have a ring to
// join. With exactly 2, both fans share ring 1 and there are no quads.
Mesh UvSphere(int around, int rings) {
  Mesh mesh;
  mesh.Points.push_back({0, -1, 0});
  for (int r = 1; r < rings; ++r) {
    const double polar = Pi * r / rings;
    for (int a = 0; a < around; ++a) {
      const double azimuth = 2 * Pi * a / around;
      mesh.Points.push_back({std::sin(polar) * std::cos(azimuth), -std::cos(polar),
                             std::sin(polar) * std::sin(azimuth)});
    }
  }
  mesh.Points.push_back({0, 1, 0});
  // Rings count from 1, after the lower pole at index 0. The remainder closes the seam: with 8
  // segments, at(2, 8) is 9, the same point as at(2, 0).
  const auto at = [around](int ring, int a) {
    return static_cast<uint32_t>(1 + (ring - 1) * around + (a % around));
  };
  const auto top = static_cast<uint32_t>(mesh.Points.size() - 1);
  for (int a = 0; a < around; ++a) {
    const uint32_t fan[3] = {0, at(1, a + 1), at(1, a)};
    mesh.AddFace(fan);
    for (int r = 1; r + 1 < rings; ++r) {
      const uint32_t quad[4] = {at(r, a), at(r, a + 1), at(r + 1, a + 1), at(r + 1, a)};
      mesh.AddFace(quad);
    }
    const uint32_t cap[3] = {top, at(rings - 1, a), at(rings - 1, a + 1)};
    mesh.AddFace(cap);
  }
  return mesh;
}

Mesh Torus(int around, int tube) {
  Mesh mesh;
  for (int a = 0; a < around; ++a) {
    const double u = 2 * Pi * a / around;
    for (int t = 0; t < tube; ++t) {
      const double v = 2 * Pi * t / tube;
      // The distance from the Y axis runs from 1.35 on the outside (v = 0) to 0.65 on the inside
      // (v = Pi).
      const double r = 1 + 0.35 * std::cos(v);
      mesh.Points.push_back({r * std::cos(u), 0.35 * std::sin(v), r * std::sin(u)});
    }
  }
  // Both indices wrap, so the last row and column join the first without doubled points, and the
  // mesh has exactly around * tube points.
  const auto at = [&](int a, int t) {
    return static_cast<uint32_t>((a % around) * tube + (t % tube));
  };
  for (int a = 0; a < around; ++a) {
    for (int t = 0; t < tube; ++t) {
      const uint32_t quad[4] = {at(a, t), at(a, t + 1), at(a + 1, t + 1), at(a + 1, t)};
      mesh.AddFace(quad);
    }
  }
  return mesh;
}

Mesh BumpyIcosphere(int levels) {
  // With the golden ratio g, the twelve corners below lie equally far from the centre and form
  // twenty equilateral faces.
  const double g = (1 + std::sqrt(5.0)) / 2;
  std::vector<Vec3> points = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0},
                              {0, -1, g}, {0, 1, g}, {0, -1, -g}, {0, 1, -g},
                              {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
  std::vector<std::array<uint32_t, 3>> faces = {
      {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
      {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
      {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  // Each level replaces a face with four, giving 20 * 4^levels faces: two levels make 320 faces on
  // 162 points.
  for (int level = 0; level < levels; ++level) {
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
    const auto middle = [&](uint32_t a, uint32_t b) {
      // Two neighbouring faces run their common edge in opposite directions, so the sorted pair
      // lets them find the same midpoint and the surface stays closed. The key holds references to
      // a and b, which last until the lambda returns.
      const auto key = std::minmax(a, b);
      // The size before push_back is the index the new midpoint will get; it is stored only when
      // the edge is new.
      const auto [at, added] = middles.try_emplace(key, static_cast<uint32_t>(points.size()));
      if (added) {
        points.push_back({(points[a][0] + points[b][0]) / 2, (points[a][1] + points[b][1]) / 2,
                          (points[a][2] + points[b][2]) / 2});
      }
      return at->second;
    };
    std::vector<std::array<uint32_t, 3>> finer;
    for (const auto& [a, b, c] : faces) {
      const uint32_t ab = middle(a, b);
      const uint32_t bc = middle(b, c);
      const uint32_t ca = middle(c, a);
      // Three corner triangles and the middle one, all keeping the direction of the face they
      // replace.
      finer.push_back({a, ab, ca});
      finer.push_back({b, bc, ab});
      finer.push_back({c, ca, bc});
      finer.push_back({ab, bc, ca});
    }
    faces = std::move(finer);
  }
  Mesh mesh;
  for (const Vec3& p : points) {
    // Points are pushed out to the sphere only here, after all the levels, so the midpoints above
    // divide flat faces.
    const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    const Vec3 unit = {p[0] / length, p[1] / length, p[2] / length};
    // The product of sines and cosine stays within 1, so the radius stays between 0.8 and 1.2 and
    // no point crosses the centre.
    const double bump =
        0.2 * std::sin(3 * unit[0] + 1) * std::sin(4 * unit[1]) * std::cos(5 * unit[2] - 0.5);
    mesh.Points.push_back({unit[0] * (1 + bump), unit[1] * (1 + bump), unit[2] * (1 + bump)});
  }
  for (const auto& face : faces) mesh.AddFace(face);
  return mesh;
}

Mesh ThinParts() {
  Mesh mesh;
  // The body spans y from 0 to 0.4. The legs stop at -0.02 and the mast starts at 0.42, so a gap
  // of 0.02 keeps the parts from touching.
  AddBox(mesh, {-1, 0, -0.5}, {1, 0.4, 0.5});
  for (const double x : {-0.9, 0.9}) {
    for (const double z : {-0.4, 0.4}) AddCylinder(mesh, x, z, 0.04, -1.6, -0.02, 12);
  }
  AddCylinder(mesh, 0.6, 0, 0.03, 0.42, 1.8, 12);
  return mesh;
}

Mesh Triangulated(const Mesh& mesh) {
  Mesh out;
  // The points are copied in their order, so the corner indices of the source faces hold for the
  // new triangles too.
  out.Points = mesh.Points;
  out.Lines = mesh.Lines;
  for (size_t face = 0; face < mesh.FaceCount(); ++face) {
    const std::span<const uint32_t> c = mesh.Face(face);
    // A fan from the first corner: five corners give (0, 1, 2), (0, 2, 3) and (0, 3, 4), in the
    // face's own direction. It suits convex faces, and a face of fewer than three corners adds
    // nothing.
    for (size_t i = 1; i + 1 < c.size(); ++i) {
      const uint32_t triangle[3] = {c[0], c[i], c[i + 1]};
      out.AddFace(triangle);
    }
  }
  return out;
}

Mesh CubeWithHole(int sides) {
  // Rings of points at the same angles on the hole and on the cube's square, whose corners
  // lie at 45 degrees, so that the square's ring holds them (sides a multiple of 8).
  Mesh mesh;
  // Dividing by the larger of the two moves the point along its ray to the square of half side 1:
  // 45 degrees gives (1, 1), 0 degrees gives (1, 0).
  const auto squareAt = [](double a) {
    const double c = std::cos(a), s = std::sin(a);
    const double scale = 1 / std::max(std::fabs(c), std::fabs(s));
    return std::array<double, 2>{c * scale, s * scale};
  };
  for (const double y : {-1.0, 1.0}) {
    for (int i = 0; i < sides; ++i) {
      // The turn of Pi / 4 puts i = 0 on a corner of the square; with 16 sides the corners fall at
      // i = 0, 4, 8 and 12.
      const double a = 2 * Pi * i / sides + Pi / 4;
      const auto [x, z] = squareAt(a);
      mesh.Points.push_back({0.5 * std::cos(a), y, 0.5 * std::sin(a)});
      mesh.Points.push_back({x, y, z});
    }
  }
  // Follows the order of the pushes above: level 0 is y = -1, and each hole point comes just
  // before its square point. With 8 sides, at(1, 8, 1) wraps to 17, as at(1, 0, 1) does.
  const auto at = [&](int level, int i, int outer) {
    return static_cast<uint32_t>(level * 2 * sides + ((i + sides) % sides) * 2 + outer);
  };
  for (int i = 0; i < sides; ++i) {
    const uint32_t bottom[4] = {at(0, i, 0), at(0, i, 1), at(0, i + 1, 1), at(0, i + 1, 0)};
    const uint32_t top[4] = {at(1, i, 0), at(1, i + 1, 0), at(1, i + 1, 1), at(1, i, 1)};
    const uint32_t outside[4] = {at(0, i, 1), at(1, i, 1), at(1, i + 1, 1), at(0, i + 1, 1)};
    // The wall of the hole runs against the outside wall, so it faces the axis, away from the
    // solid.
    const uint32_t hole[4] = {at(0, i, 0), at(0, i + 1, 0), at(1, i + 1, 0), at(1, i, 0)};
    // The arrays become plain pointers in this list, so their length of 4 has to be given again.
    for (const auto* face : {bottom, top, outside, hole}) mesh.AddFace(std::span(face, 4));
  }
  return mesh;
}

Mesh FlatDisc(int sides) {
  Mesh mesh;
  std::vector<uint32_t> corners;
  for (int i = 0; i < sides; ++i) {
    const double a = 2 * Pi * i / sides;
    mesh.Points.push_back({std::cos(a), 0, std::sin(a)});
    corners.push_back(static_cast<uint32_t>(i));
  }
  // One open face without thickness, its corners left whole rather than cut into triangles.
  mesh.AddFace(corners);
  return mesh;
}

Mesh HexagonalPrism(int cuts) {
  Mesh mesh;
  const int ring = 6 * cuts;
  for (const double y : {0.0, 2.0}) {
    for (int i = 0; i < ring; ++i) {
      // i / cuts is the side of the hexagon and t the way along it: with cuts = 2, i = 3 is
      // halfway along side 1. The added points lie on the straight side, not on the circle.
      const double t = static_cast<double>(i % cuts) / cuts;
      const double a = Pi / 3 * (i / cuts), b = Pi / 3 * (i / cuts + 1);
      mesh.Points.push_back(
          {std::cos(a) * (1 - t) + std::cos(b) * t, y, std::sin(a) * (1 - t) + std::sin(b) * t});
    }
  }
  std::vector<uint32_t> bottom, top;
  for (int i = 0; i < ring; ++i) {
    // The bottom runs backwards and the top forwards, so that each cap runs its sides against
    // those of the side quads.
    bottom.push_back(static_cast<uint32_t>(ring - 1 - i));
    top.push_back(static_cast<uint32_t>(ring + i));
  }
  mesh.AddFace(bottom);
  mesh.AddFace(top);
  for (int i = 0; i < ring; ++i) {
    const auto a = static_cast<uint32_t>(i), b = static_cast<uint32_t>((i + 1) % ring);
    const auto up = static_cast<uint32_t>(ring);
    const uint32_t side[4] = {a, b, b + up, a + up};
    mesh.AddFace(side);
  }
  return mesh;
}

namespace {

// A box whose every face is a grid of cuts x cuts quads.
void AddCutBox(Mesh& mesh, const Vec3& low, const Vec3& high, int cuts) {
  for (int axis = 0; axis < 3; ++axis) {
    for (const int side : {0, 1}) {
      // Taking the axes in cyclic order makes u cross v point along +axis, which the quads'
      // direction relies on.
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      // Every face has its own grid, so points on the box's edges are doubled, not shared: 6 *
      // (cuts + 1)^2 points, or 150 for cuts = 4.
      const auto base = static_cast<uint32_t>(mesh.Points.size());
      for (int i = 0; i <= cuts; ++i) {
        for (int j = 0; j <= cuts; ++j) {
          Vec3 p{};
          p[axis] = side ? high[axis] : low[axis];
          p[u] = low[u] + (high[u] - low[u]) * i / cuts;
          p[v] = low[v] + (high[v] - low[v]) * j / cuts;
          mesh.Points.push_back(p);
        }
      }
      const auto at = [&](int i, int j) {
        return base + static_cast<uint32_t>(i * (cuts + 1) + j);
      };
      for (int i = 0; i < cuts; ++i) {
        for (int j = 0; j < cuts; ++j) {
          uint32_t quad[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
          // Quads run towards +axis as built; swapping two opposite corners turns those of the low
          // side to face outwards.
          if (side == 0) std::swap(quad[1], quad[3]);
          mesh.AddFace(quad);
        }
      }
    }
  }
}

}  // namespace

Mesh TwoBoxes(int cuts) {
  Mesh mesh;
  // The first box ends at x = -1 and the second starts at x = 1, leaving a gap of 2.
  AddCutBox(mesh, {-3, -1, -1}, {-1, 1, 1}, cuts);
  AddCutBox(mesh, {1, -1.5, -0.5}, {2, 1.5, 0.5}, cuts);
  return mesh;
}
