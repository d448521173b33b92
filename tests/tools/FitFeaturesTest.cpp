// The lines a person draws of a model, and their graph reduced within the limits.
#include "FitFeatures.h"

#include <gtest/gtest.h>

#include <vector>

#include "ModelShapes.h"
#include "Outline.h"

namespace {

TEST(FitFeaturesTest, AHexagonalPrismOfSixVerticesIsATriangularPrism) {
  CleanCounts counts;
  const Mesh clean = CleanMesh(HexagonalPrism(10), counts);
  const PointEdges lines = FeatureLines(clean, 30);
  EXPECT_EQ(lines.size(), 2u * 60u + 6u);
  const double all[] = {1.0};
  const std::vector<PointEdges> wires = DecimatedWireframes(clean, lines, 6, 70, all);
  ASSERT_EQ(wires.size(), 1u);
  EXPECT_EQ(wires[0].size(), 9u);
}

}  // namespace
