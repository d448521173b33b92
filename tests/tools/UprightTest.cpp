// Standing models upright: each up and turn against coordinates worked by hand.
#include "Upright.h"

#include <gtest/gtest.h>

namespace {

TEST(UprightTest, EachUpAndTurnMovesAPointWhereAHandWorksItOut) {
  struct Case {
    const char* up;
    std::array<double, 3> turn;
    Vec3 in, out;
  } cases[] = {
      {"y", {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
      {"+y", {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
      {"-y", {0, 0, 0}, {1, 2, 3}, {1, -2, -3}},
      // +Z up: the top comes to +Y and the front (-Y) towards the viewer (+Z).
      {"z", {0, 0, 0}, {1, 2, 3}, {1, 3, -2}},
      {"Z", {0, 0, 0}, {0, -1, 0}, {0, 0, 1}},
      {"-z", {0, 0, 0}, {1, 2, 3}, {1, -3, 2}},
      {"x", {0, 0, 0}, {1, 2, 3}, {-2, 1, 3}},
      {"-x", {0, 0, 0}, {1, 2, 3}, {2, -1, 3}},
      // Turns after the up, about X, then Y, then Z.
      {"y", {90, 0, 0}, {1, 2, 3}, {1, -3, 2}},
      {"y", {0, 90, 0}, {1, 2, 3}, {3, 2, -1}},
      {"y", {0, 0, 90}, {1, 2, 3}, {-2, 1, 3}},
      {"y", {90, 90, 0}, {1, 2, 3}, {2, -3, -1}},
      {"z", {0, 90, 0}, {1, 2, 3}, {-2, 3, -1}},
      {"y", {0, -270, 0}, {1, 2, 3}, {3, 2, -1}},
      {"y", {0, 0, 180}, {1, 2, 3}, {-1, -2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.up << " " << c.turn[0] << "," << c.turn[1] << "," << c.turn[2]);
    const std::optional<ModelUp> up = ParseUp(c.up);
    ASSERT_TRUE(up);
    Mesh mesh;
    mesh.Points = {c.in};
    TurnMesh(UprightTurn(*up, c.turn), mesh);
    // Quarter turns are exact.
    EXPECT_EQ(mesh.Points[0], c.out);
  }
}

TEST(UprightTest, AnyOtherTurnIsARotation) {
  Mesh mesh;
  mesh.Points = {{3, 4, 12}};
  TurnMesh(UprightTurn({2, 1}, {30, 45, 60}), mesh);
  const Vec3& p = mesh.Points[0];
  EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 169, 1e-9);
  EXPECT_FALSE(IsIdentity(UprightTurn({1, 1}, {0, 1, 0})));
  EXPECT_TRUE(IsIdentity(UprightTurn({1, 1}, {0, 360, 0})));
}

TEST(UprightTest, OnlyTheSixAxesAreUps) {
  for (const char* bad : {"", "w", "xy", "+", "--x", "1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseUp(bad));
  }
  EXPECT_EQ(UpName(*ParseUp("-Z")), "-z");
  EXPECT_EQ(UpName(*ParseUp("x")), "+x");
}

}  // namespace
