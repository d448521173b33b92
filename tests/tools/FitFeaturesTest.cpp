// The lines a person draws of a model, and their graph reduced within the limits.
#include "FitFeatures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Outline.h"

namespace {

// A prism of `sides` sides of radius 1 and height 2, each side cut into `cuts` quads, so that
// its outline has many points on each ring.
Mesh Prism(int sides, int cuts) {
  Mesh mesh;
  const int ring = sides * cuts;
  for (int level = 0; level < 2; ++level) {
    for (int i = 0; i < ring; ++i) {
      const int side = i / cuts;
      const double t = static_cast<double>(i % cuts) / cuts;
      const double a = 2 * std::numbers::pi * side / sides,
                   b = 2 * std::numbers::pi * (side + 1) / sides;
      mesh.Points.push_back({std::cos(a) * (1 - t) + std::cos(b) * t, 2.0 * level,
                             std::sin(a) * (1 - t) + std::sin(b) * t});
    }
  }
  std::vector<uint32_t> bottom, top;
  for (int i = 0; i < ring; ++i) {
    bottom.push_back(static_cast<uint32_t>(ring - 1 - i));
    top.push_back(static_cast<uint32_t>(ring + i));
  }
  mesh.AddFace(bottom);
  mesh.AddFace(top);
  for (int i = 0; i < ring; ++i) {
    const uint32_t a = static_cast<uint32_t>(i), b = static_cast<uint32_t>((i + 1) % ring);
    const uint32_t quad[4] = {a, b, b + static_cast<uint32_t>(ring),
                              a + static_cast<uint32_t>(ring)};
    mesh.AddFace(quad);
  }
  return mesh;
}

TEST(FitFeaturesTest, AHexagonalPrismOfSixVerticesIsATriangularPrism) {
  CleanCounts counts;
  const Mesh clean = CleanMesh(Prism(6, 10), counts);
  const PointEdges lines = FeatureLines(clean, 30);
  EXPECT_EQ(lines.size(), 2u * 60u + 6u);
  const double all[] = {1.0};
  const std::vector<PointEdges> wires = DecimatedWireframes(clean, lines, 6, 70, all);
  ASSERT_EQ(wires.size(), 1u);
  EXPECT_EQ(wires[0].size(), 9u);
}

}  // namespace
