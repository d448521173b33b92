// Fitting large models into an object file: within the limits, on the model, every part kept,
// and looking like the model at least as the plain ways of doing it do.
#include "Fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "FitPeers.h"
#include "Looks.h"
#include "ModelShapes.h"

namespace {

// Here parts is how many separate pieces the mesh has; the fit must both find that number and keep
// them all.
struct Model {
  const char* name;
  Mesh mesh;
  size_t parts;
};

std::vector<Model> Models() {
  return {{"UV sphere", UvSphere(32, 16), 1},
          {"torus", Torus(48, 24), 1},
          {"bumpy icosphere", BumpyIcosphere(4), 1},
          {"thin parts", ThinParts(), 6},
          {"triangulated torus", Triangulated(Torus(40, 20)), 1}};
}

// For tests that need the cleaned mesh but not the counts of what cleaning changed.
Mesh Clean(const Mesh& mesh) {
  CleanCounts counts;
  return CleanMesh(mesh, counts);
}

TEST(FitTest, GeneratedModelsFitWithEveryPartOnTheModelAndLookLikeItAsThePeersDo) {
  for (const Model& m : Models()) {
    SCOPED_TRACE(m.name);
    const Mesh clean = Clean(m.mesh);
    Wireframe fitted;
    FitReport report;
    std::string error;
    // Empty options stand for the default limits, which the next checks hold to 40 vertices and 70
    // edges.
    ASSERT_TRUE(FitWireframe(clean, {}, fitted, report, error)) << error;
    EXPECT_LE(fitted.Vertices.size(), 40u);
    EXPECT_LE(fitted.Edges.size(), 70u);
    EXPECT_EQ(report.Parts, m.parts);
    EXPECT_EQ(report.PartsKept, m.parts);
    // Every vertex is one of the model's own points, so it lies on its surface.
    const std::set<Vec3> points(clean.Points.begin(), clean.Points.end());
    // Each edge is stored with its smaller index first, so (3, 7) and (7, 3) become the same entry
    // and the second insertion fails. This catches an edge repeated in the other direction too.
    std::set<std::pair<uint32_t, uint32_t>> edges;
    // The lookup is exact, without a tolerance: the fit has to hand over the model's coordinates
    // bit for bit, not recomputed ones.
    for (const Vec3& v : fitted.Vertices) EXPECT_TRUE(points.count(v));
    for (const auto& [a, b] : fitted.Edges) {
      EXPECT_NE(a, b);
      EXPECT_TRUE(edges.insert(std::minmax(a, b)).second);
    }
    // The report measures what was made.
    const Deviation measured = MeasureDeviation(clean.Points, fitted);
    EXPECT_DOUBLE_EQ(report.Deviation.Mean, measured.Mean);
    EXPECT_DOUBLE_EQ(report.Deviation.Largest, measured.Largest);
    // It looks about as much like the model in the demo's views as the better of the two
    // plain ways or more, by the fit's own weighing (twice the IoU and once the F).
    const std::vector<LooksView> views = DemoViews();
    // Built once per model and used for all three wireframes, so the fit and its peers are
    // measured against the same views.
    const LooksReference looks(clean, views);
    // IoU 0.6 and F 0.9, for example, score 2.1. The 0.1 allowed below is on this sum, so with F
    // equal it lets IoU fall short by 0.05.
    const auto score = [&](const Wireframe& wire) {
      const LooksFigures figures = looks.Measure(wire);
      return 2 * figures.IoU + figures.F;
    };
    // The peers work under the same 40 and 70, otherwise the comparison would favour the one with
    // more lines to spend.
    const double grid = score(GridClusteringPeer(clean, 40, 70));
    const double simplifier = score(SimplifierPeer(clean, 40, 70));
    EXPECT_GE(score(fitted), std::max(grid, simplifier) - 0.1)
        << "grid " << grid << ", simplifier " << simplifier;
  }
}

// The degree of each vertex of a wireframe.
std::vector<int> Degrees(const Wireframe& wire) {
  // A vertex without an edge stays at 0, so the degree checks below also catch loose vertices.
  std::vector<int> degree(wire.Vertices.size(), 0);
  for (const auto& [a, b] : wire.Edges) {
    ++degree[a];
    ++degree[b];
  }
  return degree;
}

// Cleans the mesh itself, so callers can pass a mesh as it was made.
Wireframe Fitted(const Mesh& mesh, size_t vertices = 40, size_t edges = 70) {
  FitOptions options;
  options.MaxVertices = vertices;
  options.MaxEdges = edges;
  Wireframe fitted;
  FitReport report;
  std::string error;
  // EXPECT and not ASSERT, because GoogleTest's fatal checks return without a value and don't
  // compile in a function that returns one.
  EXPECT_TRUE(FitWireframe(Clean(mesh), options, fitted, report, error)) << error;
  return fitted;
}

TEST(FitTest, ShapesAPersonKnowsAreDrawnAsAPersonDrawsThem) {
  {
    SCOPED_TRACE("a cube with a round hole: its 12 edges, two rings and side lines, no chord");
    const Wireframe wire = Fitted(CubeWithHole(32));
    // The hole runs along Y, so both tests look at X and Z alone. A cube corner is about 1.41 from
    // the axis and a hole point 0.5, so no point passes both.
    const auto corner = [](const Vec3& p) {
      return std::fabs(std::fabs(p[0]) - 1) < 1e-9 && std::fabs(std::fabs(p[2]) - 1) < 1e-9;
    };
    const auto onHole = [](const Vec3& p) {
      return std::fabs(std::hypot(p[0], p[2]) - 0.5) < 1e-9;
    };
    size_t cubeEdges = 0;
    size_t sideLines = 0;
    std::array<size_t, 2> ringPoints{}, ringEdges{};
    for (const Vec3& v : wire.Vertices) {
      EXPECT_TRUE(corner(v) || onHole(v));
      // The comparison serves as the index: 0 for the ring at the lower Y, 1 for the upper.
      if (onHole(v)) ++ringPoints[v[1] > 0];
    }
    for (const auto& [a, b] : wire.Edges) {
      const Vec3 &p = wire.Vertices[a], &q = wire.Vertices[b];
      int differ = 0;
      // Counts the coordinates in which the ends differ: 1 along an edge of the cube, 2 for a
      // diagonal of a face, 3 through the middle.
      for (int i = 0; i < 3; ++i) differ += std::fabs(p[i] - q[i]) > 1e-9;
      if (corner(p) && corner(q)) {
        EXPECT_EQ(differ, 1) << "a chord across a face of the cube";
        ++cubeEdges;
      } else {
        ASSERT_TRUE(onHole(p) && onHole(q)) << "from the cube to the hole";
        // Ends at the same height belong to one ring. Otherwise the line joins the two rings and
        // must run straight along Y, with X and Z unchanged.
        if (std::fabs(p[1] - q[1]) < 1e-9) {
          ++ringEdges[p[1] > 0];
        } else {
          EXPECT_EQ(differ, 1) << "a side line across the hole";
          ++sideLines;
        }
      }
    }
    EXPECT_EQ(cubeEdges, 12u);
    EXPECT_GE(sideLines, 2u);
    for (int ring = 0; ring < 2; ++ring) {
      EXPECT_GE(ringPoints[ring], 3u);
      // A closed polygon has as many edges as corners; a gap would leave one edge too few and a
      // chord would add one.
      EXPECT_EQ(ringEdges[ring], ringPoints[ring]) << "a closed polygon";
    }
  }
  {
    SCOPED_TRACE("a flat disc of 2000 corners: a polygon, no chord");
    const Wireframe wire = Fitted(FlatDisc(2000));
    // The disc has far more corners than the limit of 40, so at least 30 shows that most of the
    // allowance is used for roundness.
    EXPECT_GE(wire.Vertices.size(), 30u);
    EXPECT_EQ(wire.Edges.size(), wire.Vertices.size());
    // As many edges as vertices could still hide a chord and a loose end; two edges at every
    // vertex rules that out.
    for (const int degree : Degrees(wire)) EXPECT_EQ(degree, 2);
  }
  {
    SCOPED_TRACE("a hexagonal prism in six vertices: a triangular prism");
    // Six vertices make two triangles of 3 edges each and 3 edges between them, 9 in all, with
    // three meeting at every vertex.
    const Wireframe wire = Fitted(HexagonalPrism(10), 6);
    EXPECT_EQ(wire.Vertices.size(), 6u);
    EXPECT_EQ(wire.Edges.size(), 9u);
    for (const int degree : Degrees(wire)) EXPECT_EQ(degree, 3);
  }
  {
    SCOPED_TRACE("a head with two ears, symmetric across X: a symmetric wireframe");
    Mesh head = UvSphere(24, 12);
    for (const double side : {-1.0, 1.0}) {
      // Taken before the ear's points are added, so it is the index of its first corner and the
      // offset for its quads.
      const uint32_t first = static_cast<uint32_t>(head.Points.size());
      // The bits of corner choose X, Y and Z: corner 5 has bits 1 and 4, which gives X 1.3, Y -0.2
      // and Z 0.2 before side mirrors X.
      for (int corner = 0; corner < 8; ++corner) {
        head.Points.push_back(
            {side * (corner & 1 ? 1.3 : 0.9), corner & 2 ? 0.4 : -0.2, corner & 4 ? 0.2 : -0.2});
      }
      for (const auto& quad : {std::array<uint32_t, 4>{0, 1, 3, 2},
                               {4, 6, 7, 5},
                               {0, 4, 5, 1},
                               {2, 3, 7, 6},
                               {0, 2, 6, 4},
                               {1, 5, 7, 3}}) {
        const uint32_t corners[4] = {first + quad[0], first + quad[1], first + quad[2],
                                     first + quad[3]};
        head.AddFace(corners);
      }
    }
    const Wireframe wire = Fitted(head);
    const auto near = [](const Vec3& p, const Vec3& q) {
      return std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) + std::fabs(p[2] - q[2]) < 1e-9;
    };
    // Each edge is mirrored by negating X and looked for in either direction, as the order of its
    // ends means nothing. An edge lying in the plane X = 0, or crossing it squarely, is its own
    // mirror image and finds itself.
    for (const auto& [a, b] : wire.Edges) {
      const Vec3 p{-wire.Vertices[a][0], wire.Vertices[a][1], wire.Vertices[a][2]};
      const Vec3 q{-wire.Vertices[b][0], wire.Vertices[b][1], wire.Vertices[b][2]};
      EXPECT_TRUE(std::any_of(wire.Edges.begin(), wire.Edges.end(),
                              [&](const auto& e) {
                                const Vec3 &r = wire.Vertices[e[0]], &t = wire.Vertices[e[1]];
                                return (near(p, r) && near(q, t)) || (near(p, t) && near(q, r));
                              }))
          << "no mirror image of the edge from (" << p[0] << ", " << p[1] << ", " << p[2] << ")";
    }
  }
  for (const auto& [name, mesh] :
       {std::pair{"a torus", Torus(48, 24)}, std::pair{"a bumpy icosphere", BumpyIcosphere(4)}}) {
    SCOPED_TRACE(testing::Message() << name << ", a closed smooth surface: no loose end");
    // A degree of 1 would be a line ending in the open, which a closed surface has no reason to
    // show.
    for (const int degree : Degrees(Fitted(mesh))) EXPECT_GE(degree, 2);
  }
  {
    SCOPED_TRACE("two boxes apart: two boxes");
    // Two boxes of 8 vertices and 12 edges each. Three edges at every vertex leaves no room for a
    // line between them.
    const Wireframe wire = Fitted(TwoBoxes(4));
    EXPECT_EQ(wire.Vertices.size(), 16u);
    EXPECT_EQ(wire.Edges.size(), 24u);
    for (const int degree : Degrees(wire)) EXPECT_EQ(degree, 3);
  }
}

TEST(FitTest, MovedScaledOrJitteredTheModelFitsAlike) {
  for (const auto& [shape, made] :
       {std::pair{"bumpy icosphere", BumpyIcosphere(4)},
        std::pair{"cube with a hole", CubeWithHole(32)}, std::pair{"two boxes", TwoBoxes(4)}}) {
    SCOPED_TRACE(shape);
    // Cleaned before it is changed, so that every case starts from the same points in the same
    // order as the base.
    const Mesh model = Clean(made);
    const Wireframe base = Fitted(model);
    const double baseLooks = MeasureLooks(model, base).IoU;
    struct Case {
      const char* name;
      double move, scale, jitter;
    } cases[] = {{"moved by 1e3", 1e3, 1, 0},    {"moved by 1e4", 1e4, 1, 0},
                 {"moved by 1e5", 1e5, 1, 0},    {"scaled by 1e6", 0, 1e6, 0},
                 {"scaled by 1e-6", 0, 1e-6, 0}, {"jittered by 1e-7", 0, 1, 1e-7}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Mesh changed = model;
      // Starts from the same seed in each case, so a failure can be repeated exactly.
      uint64_t noise = 12345;
      for (Vec3& p : changed.Points) {
        for (double& x : p) {
          // A linear congruential step; the unsigned 64-bit product wraps round, which is well
          // defined and intended here.
          noise = noise * 6364136223846793005u + 1442695040888963407u;
          // The shift leaves 53 bits, as many as a double holds exactly, and the divisor is 2 to
          // the 53rd. The result lies from -0.5 up to but not including 0.5, so the jitter term
          // below stays within plus or minus c.jitter.
          const double unit = static_cast<double>(noise >> 11) / 9007199254740992.0 - 0.5;
          x = x * c.scale + c.move + 2 * c.jitter * unit;
        }
      }
      const Wireframe wire = Fitted(changed);
      EXPECT_EQ(wire.Vertices.size(), base.Vertices.size());
      EXPECT_EQ(wire.Edges.size(), base.Edges.size());
      // Measured against the changed model, not the original, since the wireframe has moved or
      // grown with it. The counts must match exactly, but the vertices chosen may differ as long
      // as the looks stay within 0.02.
      EXPECT_NEAR(MeasureLooks(changed, wire).IoU, baseLooks, 0.02);
    }
  }
}

TEST(FitTest, LowerLimitsAreKept) {
  const Mesh clean = Clean(BumpyIcosphere(3));
  // The first two cases make one limit tight while the other stays at its default; the last, two
  // vertices and one edge, is the smallest wireframe that shows anything.
  struct Case {
    size_t vertices, edges;
  } cases[] = {{20, 70}, {40, 30}, {3, 3}, {2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vertices << " vertices, " << c.edges << " edges");
    FitOptions options;
    options.MaxVertices = c.vertices;
    options.MaxEdges = c.edges;
    Wireframe fitted;
    FitReport report;
    std::string error;
    ASSERT_TRUE(FitWireframe(clean, options, fitted, report, error)) << error;
    EXPECT_LE(fitted.Vertices.size(), c.vertices);
    EXPECT_LE(fitted.Edges.size(), c.edges);
    // An empty wireframe would meet both limits, so at least one edge is asked for.
    EXPECT_GE(fitted.Edges.size(), 1u);
  }
}

TEST(FitTest, LinesAloneAreFittedToo) {
  // A helix of 400 segments.
  Mesh mesh;
  // Makes 401 points, up to an angle of 40 radians: a little over six turns of radius 1, rising to
  // 4. Each line is added after both its points exist.
  for (uint32_t i = 0; i <= 400; ++i) {
    const double a = i * 0.1;
    mesh.Points.push_back({std::cos(a), std::sin(a), a / 10});
    if (i > 0) mesh.AddLine(i - 1, i);
  }
  const Mesh clean = Clean(mesh);
  Wireframe fitted;
  FitReport report;
  std::string error;
  ASSERT_TRUE(FitWireframe(clean, {}, fitted, report, error)) << error;
  EXPECT_LE(fitted.Vertices.size(), 40u);
  // An open chain of 40 vertices has at most 39 edges, so 20 asks for about half of what the limit
  // allows.
  EXPECT_GE(fitted.Edges.size(), 20u);
  EXPECT_LT(report.Deviation.Mean, 0.05);
}

TEST(FitTest, NothingToFitIsRefused) {
  Mesh points;
  // Two points with neither a face nor a line give the fit nothing to draw, and it must say so
  // instead of returning an empty wireframe.
  points.Points = {{0, 0, 0}, {1, 1, 1}};
  Wireframe fitted;
  FitReport report;
  std::string error;
  EXPECT_FALSE(FitWireframe(Clean(points), {}, fitted, report, error));
  EXPECT_EQ(error, "the model has no faces or lines to fit");
}

}  // namespace
