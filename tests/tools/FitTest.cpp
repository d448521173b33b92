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
    ASSERT_TRUE(FitWireframe(clean, {}, fitted, report, error)) << error;
    EXPECT_LE(fitted.Vertices.size(), 40u);
    EXPECT_LE(fitted.Edges.size(), 70u);
    EXPECT_EQ(report.Parts, m.parts);
    EXPECT_EQ(report.PartsKept, m.parts);
    // Every vertex is one of the model's own points, so it lies on its surface.
    const std::set<Vec3> points(clean.Points.begin(), clean.Points.end());
    std::set<std::pair<uint32_t, uint32_t>> edges;
    for (const Vec3& v : fitted.Vertices) EXPECT_TRUE(points.count(v));
    for (const auto& [a, b] : fitted.Edges) {
      EXPECT_NE(a, b);
      EXPECT_TRUE(edges.insert(std::minmax(a, b)).second);
    }
    // The report measures what was made.
    const Deviation measured = MeasureDeviation(clean.Points, fitted);
    EXPECT_DOUBLE_EQ(report.Deviation.Mean, measured.Mean);
    EXPECT_DOUBLE_EQ(report.Deviation.Largest, measured.Largest);
    // It looks at least as much like the model in the demo's views as the better of the two
    // plain ways, within a little.
    const std::vector<LooksView> views = DemoViews();
    const LooksReference looks(clean, views);
    const LooksFigures ours = looks.Measure(fitted);
    const LooksFigures grid = looks.Measure(GridClusteringPeer(clean, 40, 70));
    const LooksFigures simplifier = looks.Measure(SimplifierPeer(clean, 40, 70));
    EXPECT_GE(ours.IoU, std::max(grid.IoU, simplifier.IoU) - 0.02)
        << "grid " << grid.IoU << ", simplifier " << simplifier.IoU;
    EXPECT_GE(ours.F, std::max(grid.F, simplifier.F) - 0.02)
        << "grid " << grid.F << ", simplifier " << simplifier.F;
  }
}

TEST(FitTest, LowerLimitsAreKept) {
  const Mesh clean = Clean(BumpyIcosphere(3));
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
    EXPECT_GE(fitted.Edges.size(), 1u);
  }
}

TEST(FitTest, LinesAloneAreFittedToo) {
  // A helix of 400 segments.
  Mesh mesh;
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
  EXPECT_GE(fitted.Edges.size(), 20u);
  EXPECT_LT(report.Deviation.Mean, 0.05);
}

TEST(FitTest, NothingToFitIsRefused) {
  Mesh points;
  points.Points = {{0, 0, 0}, {1, 1, 1}};
  Wireframe fitted;
  FitReport report;
  std::string error;
  EXPECT_FALSE(FitWireframe(Clean(points), {}, fitted, report, error));
  EXPECT_EQ(error, "the model has no faces or lines to fit");
}

}  // namespace
