// The outlines of a model's faces: flat regions drawn by their borders, points of one position
// joined, degenerate faces dropped, straight runs of edges merged.
#include "Outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "ModelShapes.h"

namespace {

using Segment = std::pair<Vec3, Vec3>;

// The edges as pairs of their ends' positions, which do not depend on numbering.
std::set<Segment> Shapes(const Wireframe& wire) {
  std::set<Segment> shapes;
  for (const auto& [a, b] : wire.Edges) {
    shapes.insert(std::minmax(wire.Vertices[a], wire.Vertices[b]));
  }
  return shapes;
}

Wireframe Outline(const Mesh& mesh, double flatAngle = DefaultFlatAngle) {
  CleanCounts counts;
  return OutlineOf(CleanMesh(mesh, counts), flatAngle);
}

// A mesh of triangles given as corner positions, each triangle with its own three points, as
// STL stores them.
Mesh Soup(const std::vector<std::array<Vec3, 3>>& triangles) {
  Mesh mesh;
  for (const auto& triangle : triangles) {
    const auto base = static_cast<uint32_t>(mesh.Points.size());
    mesh.Points.insert(mesh.Points.end(), triangle.begin(), triangle.end());
    const uint32_t corners[3] = {base, base + 1, base + 2};
    mesh.AddFace(corners);
  }
  return mesh;
}

Mesh Cube() {
  Mesh mesh;
  for (int i = 0; i < 8; ++i)
    mesh.Points.push_back({i & 1 ? 1.0 : -1.0, i & 2 ? 1.0 : -1.0, i & 4 ? 1.0 : -1.0});
  const uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& quad : quads) mesh.AddFace(quad);
  return mesh;
}

// Every edge of a cube joins corners that differ along one axis.
bool AllCubeEdges(const Wireframe& wire) {
  for (const auto& [a, b] : Shapes(wire)) {
    int differing = 0;
    for (int axis = 0; axis < 3; ++axis) differing += a[axis] != b[axis];
    if (differing != 1) return false;
  }
  return true;
}

TEST(OutlineTest, CubesGiveEightVerticesAndTwelveEdgesHoweverTheirFacesAreCut) {
  // Triangles as STL stores them: every triangle with points of its own, and one face
  // written the other way round.
  Mesh triangles = Triangulated(Cube());
  std::vector<std::array<Vec3, 3>> soup;
  for (size_t f = 0; f < triangles.FaceCount(); ++f) {
    const auto c = triangles.Face(f);
    soup.push_back({triangles.Points[c[0]], triangles.Points[c[1]], triangles.Points[c[2]]});
  }
  std::swap(soup[0][1], soup[0][2]);
  // Each face cut into four quads, whose middle points lie on the cube's edges.
  Mesh fine;
  const Mesh cube = Cube();
  for (size_t f = 0; f < cube.FaceCount(); ++f) {
    const auto c = cube.Face(f);
    const auto at = [&](double u, double v) {
      Vec3 p;
      for (int i = 0; i < 3; ++i) {
        const Vec3 &a = cube.Points[c[0]], &b = cube.Points[c[1]], &d = cube.Points[c[3]];
        p[i] = a[i] + u * (b[i] - a[i]) + v * (d[i] - a[i]);
      }
      fine.Points.push_back(p);
      return static_cast<uint32_t>(fine.Points.size() - 1);
    };
    for (const double u : {0.0, 0.5}) {
      for (const double v : {0.0, 0.5}) {
        const uint32_t quad[4] = {at(u, v), at(u + 0.5, v), at(u + 0.5, v + 0.5), at(u, v + 0.5)};
        fine.AddFace(quad);
      }
    }
  }
  struct Case {
    const char* name;
    Mesh mesh;
  } cases[] = {{"quads", Cube()},
               {"triangles", triangles},
               {"separate triangles", Soup(soup)},
               {"quartered faces", fine}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Wireframe wire = Outline(c.mesh);
    EXPECT_EQ(wire.Vertices.size(), 8u);
    EXPECT_EQ(wire.Edges.size(), 12u);
    EXPECT_TRUE(AllCubeEdges(wire));
  }
}

TEST(OutlineTest, AFlatTriangulatedPolygonGivesItsOutline) {
  Mesh centred, fan;
  centred.Points.push_back({0, 0, 0});
  for (int i = 0; i < 6; ++i) {
    const double a = std::numbers::pi / 3 * i;
    const Vec3 corner = {std::cos(a), std::sin(a), 0};
    centred.Points.push_back(corner);
    fan.Points.push_back(corner);
  }
  for (uint32_t i = 0; i < 6; ++i) {
    const uint32_t triangle[3] = {0, 1 + i, 1 + (i + 1) % 6};
    centred.AddFace(triangle);
    if (i >= 1 && i <= 4) {
      const uint32_t fanned[3] = {0, i, i + 1};
      fan.AddFace(fanned);
    }
  }
  for (const Mesh* mesh : {&centred, &fan}) {
    const Wireframe wire = Outline(*mesh);
    EXPECT_EQ(wire.Vertices.size(), 6u);  // the centre is used by no edge
    ASSERT_EQ(wire.Edges.size(), 6u);
    for (const auto& [a, b] : Shapes(wire)) {
      EXPECT_NEAR(std::hypot(a[0] - b[0], a[1] - b[1]), 1.0, 1e-12);
    }
  }
}

TEST(OutlineTest, TheFlatAngleDecidesWhichFoldsAreDrawn) {
  // Two triangles folded along their common side by a given angle. Flat, they are one
  // triangle: the two sides through the origin then run straight on.
  const auto folded = [](double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    return Soup({{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                 {{{1, 0, 0}, {0, 0, 0}, {0, -std::cos(a), std::sin(a)}}}});
  };
  struct Case {
    double fold, flatAngle;
    size_t edges;
  } cases[] = {{0, DefaultFlatAngle, 3},
               {0.5, DefaultFlatAngle, 3},
               {2, DefaultFlatAngle, 5},
               {0.5, 0.1, 5},
               {90, DefaultFlatAngle, 5},
               {179, DefaultFlatAngle, 5},
               {10, 20, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fold << " degrees, flat below " << c.flatAngle);
    EXPECT_EQ(Outline(folded(c.fold), c.flatAngle).Edges.size(), c.edges);
  }
}

TEST(OutlineTest, DegenerateFacesDuplicateEdgesAndLooseLinesAreCleanedUp) {
  Mesh mesh;
  mesh.Points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {0, 0, 0}, {5, 5, 5}};
  const uint32_t triangle[3] = {0, 1, 2};
  const uint32_t again[3] = {2, 1, 4};        // the same triangle through the twin of point 0
  const uint32_t collinear[3] = {0, 1, 3};    // no area
  const uint32_t repeated[4] = {0, 1, 1, 0};  // two corners once merged
  mesh.AddFace(triangle);
  mesh.AddFace(again);
  mesh.AddFace(collinear);
  mesh.AddFace(repeated);
  mesh.AddLine(2, 2);  // from a point to itself
  mesh.AddLine(0, 1);  // along a side
  CleanCounts counts;
  const Mesh clean = CleanMesh(mesh, counts);
  EXPECT_EQ(counts.DegenerateFaces, 2u);
  EXPECT_EQ(clean.FaceCount(), 2u);
  EXPECT_EQ(clean.Lines.size(), 1u);
  // Point 5 is used by nothing, point 3 only by the degenerate face.
  EXPECT_EQ(clean.Points.size(), 3u);
  EXPECT_TRUE(clean.HasLoosePoints);
  // The triangle twice, back to back: a fold of 180 degrees, so its three sides, each once.
  const Wireframe wire = OutlineOf(clean);
  EXPECT_EQ(wire.Vertices.size(), 3u);
  EXPECT_EQ(wire.Edges.size(), 3u);
}

TEST(OutlineTest, StraightRunsMergeOnlyWhereNothingElseMeets) {
  Mesh mesh;
  mesh.Points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 1, 0}};
  mesh.AddLine(0, 1);
  mesh.AddLine(1, 2);
  mesh.AddLine(2, 3);
  mesh.AddLine(1, 4);  // a branch at (1, 0, 0)
  const Wireframe wire = Outline(mesh);
  // (1, 0, 0) has three edges and stays; (2, 0, 0) joins the run from it to (3, 0, 0).
  const std::set<Segment> expected = {
      {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {3, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}};
  EXPECT_EQ(Shapes(wire), expected);
  EXPECT_EQ(wire.Vertices.size(), 4u);
}

TEST(OutlineTest, EdgesKeepTheOrderOfFacesAndLinesAndVerticesTheOrderOfTheModel) {
  Mesh mesh;
  mesh.Points = {{9, 9, 9}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  mesh.AddLine(4, 1);
  const uint32_t triangle[3] = {1, 2, 3};
  mesh.AddFace(triangle);
  mesh.AddLine(2, 1);  // along the triangle's first side, met after it
  const Wireframe wire = Outline(mesh);
  // The first point is used by nothing.
  const std::vector<Vec3> vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  EXPECT_EQ(wire.Vertices, vertices);
  const std::vector<std::array<uint32_t, 2>> edges = {{3, 0}, {0, 1}, {1, 2}, {2, 0}};
  EXPECT_EQ(wire.Edges, edges);
}

}  // namespace
