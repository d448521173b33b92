// A dense model reduced before the fit: to at most the reduced count of triangles, made of the
// model's own points in its order, its lines kept; a model of fewer triangles left alone.
#include "DenseReduction.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ModelShapes.h"
#include "Outline.h"

namespace {

Mesh Clean(const Mesh& mesh) {
  CleanCounts counts;
  return CleanMesh(mesh, counts);
}

TEST(DenseReductionTest, ReducesADenseModelToItsOwnPoints) {
  // 124,000 faces, quads but for the caps: 2 x 500 x 248 = 248,000 triangles; and one line
  // across it.
  Mesh sphere = UvSphere(500, 250);
  sphere.AddLine(0, static_cast<uint32_t>(sphere.Points.size() - 1));
  const Mesh clean = Clean(sphere);
  ASSERT_LT(clean.FaceCount(), DenseTriangles);

  Mesh reduced;
  ASSERT_TRUE(ReduceDenseMesh(clean, reduced));
  EXPECT_GT(reduced.FaceCount(), ReducedTriangles / 2);
  EXPECT_LE(reduced.FaceCount(), ReducedTriangles);
  // Every point is one of the model's, in the model's order.
  size_t at = 0;
  for (const Vec3& p : reduced.Points) {
    while (at < clean.Points.size() && clean.Points[at] != p) ++at;
    ASSERT_LT(at, clean.Points.size());
    ++at;
  }
  ASSERT_EQ(reduced.Lines.size(), 1u);
  EXPECT_EQ(reduced.Points[reduced.Lines[0].From], clean.Points.front());
  EXPECT_EQ(reduced.Points[reduced.Lines[0].To], clean.Points.back());
  // A cleaned mesh, as the fit expects: every point used, no face without area.
  EXPECT_FALSE(reduced.HasLoosePoints);
  CleanCounts counts;
  EXPECT_EQ(CleanMesh(reduced, counts).Corners, reduced.Corners);
  EXPECT_EQ(counts.DegenerateFaces, 0u);

  Mesh again;
  ASSERT_TRUE(ReduceDenseMesh(clean, again));
  EXPECT_EQ(again.Points, reduced.Points);
  EXPECT_EQ(again.Corners, reduced.Corners);
}

TEST(DenseReductionTest, LeavesSmallerModelsAlone) {
  // 2 x 400 x 248 = 198,400 triangles.
  Mesh reduced;
  reduced.AddLine(0, 1);
  EXPECT_FALSE(ReduceDenseMesh(Clean(Triangulated(UvSphere(400, 250))), reduced));
  EXPECT_EQ(reduced.Lines.size(), 1u);
}

}  // namespace
