// TransformMatrix: identity, translation and scaling, the direction of the rotations, rotation
// about the world origin, the drift of repeated turns, and the order of the sums in a mapping.
#include "TransformMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// EXPECT_NEAR compares doubles.
double Value(Float48 x) { return static_cast<double>(x.ToLongDouble()); }

// Whole numbers of this size are exact in Float48, so the tests of translation and scaling can
// compare with EXPECT_EQ.
Point3D At(int32_t x, int32_t y, int32_t z) { return {x, y, z}; }

void ExpectNear(const Point3D& actual, const Point3D& expected, double tolerance) {
  EXPECT_NEAR(Value(actual.X), Value(expected.X), tolerance);
  EXPECT_NEAR(Value(actual.Y), Value(expected.Y), tolerance);
  EXPECT_NEAR(Value(actual.Z), Value(expected.Z), tolerance);
}

TEST(TransformMatrixTest, InitIsTheIdentity) {
  TransformMatrix m;
  // The edits move entries away from the identity first, so an Init that left old values behind
  // would show.
  m.Translate(5, 6, 7);
  m.Scale(2, 3, 4);
  m.RotateY(30);
  m.Init();
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    // The ones lie on the diagonal of the 3 x 3 part; the last three entries are the translation,
    // zero here.
    EXPECT_EQ(m.M[i], Float48(i == 0 || i == 4 || i == 8 ? 1 : 0));
  }
  // Neither 1.7 nor 1/3 is exact in binary, and the last point holds the extremes of the range:
  // multiplying by 1 and adding zeros must neither round nor overflow.
  const Point3D points[] = {Origin,
                            {Float48(17) / Float48(10), Float48(-1000), Float48(1) / Float48(3)},
                            {Float48::Largest(true), Float48::Smallest(), Float48::Largest()}};
  for (const Point3D& p : points) EXPECT_EQ(m.TransformPoint(p), p);
  EXPECT_EQ(TransformMatrix().TransformPoint(points[1]), points[1]);
}

TEST(TransformMatrixTest, ScalingAlsoScalesTheTranslation) {
  TransformMatrix m;
  m.Translate(1, 2, 3);
  m.Scale(2, 2, 2);
  EXPECT_EQ(m.TransformPoint(Origin), At(2, 4, 6));
  // The point is moved first and scaled after: (1 + 1) * 2 = 4, (1 + 2) * 2 = 6, (1 + 3) * 2 = 8.
  EXPECT_EQ(m.TransformPoint(At(1, 1, 1)), At(4, 6, 8));
}

TEST(TransformMatrixTest, SingleAxisEditsTouchOneColumn) {
  TransformMatrix m;
  m.Translate(1, 2, 3);
  m.TranslateX(10);
  m.TranslateY(20);
  m.TranslateZ(30);
  EXPECT_EQ(m.TransformPoint(Origin), At(11, 22, 33));
  m.ScaleX(2);
  // Only X doubles, its translation included: (1 + 11) * 2 = 24, while Y stays 1 + 22 and Z stays
  // 1 + 33.
  EXPECT_EQ(m.TransformPoint(At(1, 1, 1)), At(24, 23, 34));
  m.ScaleY(3);
  EXPECT_EQ(m.TransformPoint(At(1, 1, 1)), At(24, 69, 34));
  m.ScaleZ(-1);
  EXPECT_EQ(m.TransformPoint(At(1, 1, 1)), At(24, 69, -34));
}

TEST(TransformMatrixTest, QuarterTurnsAreRightHanded) {
  struct Case {
    const char* name;
    void (TransformMatrix::*rotate)(Float48);
    Point3D in, out;
  };
  const Case cases[] = {
      {"Z: X onto Y", &TransformMatrix::RotateZ, At(1, 0, 0), At(0, 1, 0)},
      {"Z: Y onto -X", &TransformMatrix::RotateZ, At(0, 1, 0), At(-1, 0, 0)},
      {"Z: Z stays", &TransformMatrix::RotateZ, At(0, 0, 1), At(0, 0, 1)},
      {"Y: Z onto X", &TransformMatrix::RotateY, At(0, 0, 1), At(1, 0, 0)},
      {"Y: X onto -Z", &TransformMatrix::RotateY, At(1, 0, 0), At(0, 0, -1)},
      {"Y: Y stays", &TransformMatrix::RotateY, At(0, 1, 0), At(0, 1, 0)},
      {"X: Y onto Z", &TransformMatrix::RotateX, At(0, 1, 0), At(0, 0, 1)},
      {"X: Z onto -Y", &TransformMatrix::RotateX, At(0, 0, 1), At(0, -1, 0)},
      {"X: X stays", &TransformMatrix::RotateX, At(1, 0, 0), At(1, 0, 0)},
  };
  for (const Case& c : cases) {
    // ExpectNear fails at the same lines for every case, so the trace tells which turn went wrong.
    SCOPED_TRACE(c.name);
    // A fresh matrix for each case, since rotations add up.
    TransformMatrix m;
    (m.*c.rotate)(90);
    ExpectNear(m.TransformPoint(c.in), c.out, 1e-11);
  }
}

TEST(TransformMatrixTest, RotationTurnsTheTranslationAboutTheWorldOrigin) {
  TransformMatrix m;
  m.Translate(100, 0, 0);
  m.RotateY(90);
  ExpectNear(m.TransformPoint(Origin), At(0, 0, -100), 1e-9);
  // The point moves to (100, 0, 1) before the turn, which takes Z onto X and X onto -Z. The
  // tolerance is wider than for unit vectors because errors grow with the 100.
  ExpectNear(m.TransformPoint(At(0, 0, 1)), At(1, 0, -100), 1e-9);
  m.RotateY(90);
  ExpectNear(m.TransformPoint(Origin), At(-100, 0, 0), 1e-9);
}

TEST(TransformMatrixTest, FullTurnInOneDegreeStepsStaysNearTheIdentity) {
  struct Case {
    const char* name;
    void (TransformMatrix::*rotate)(Float48);
  };
  const Case cases[] = {{"X", &TransformMatrix::RotateX},
                        {"Y", &TransformMatrix::RotateY},
                        {"Z", &TransformMatrix::RotateZ}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransformMatrix m;
    // Each step multiplies into the rounded result of the last, so errors gather over 360 turns.
    for (int step = 0; step < 360; ++step) (m.*c.rotate)(1);
    const TransformMatrix identity;
    for (int i = 0; i < 12; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(Value(m.M[i]), Value(identity.M[i]), 1e-8);
    }
  }
}

// With every term a tie after the one before it, ((x + y) + z) differs in the last place
// from x + (y + z); the mapping must add in the first order on every machine.
TEST(TransformMatrixTest, MappingAddsTheTermsInOrder) {
  TransformMatrix m;
  const Float48 tiny = Float48::FromParts(false, 89, 0);  // 2^-40, half of 1's last place
  // M[3] weighs Y and M[6] weighs Z in the sum for X, so the terms are 1, tiny and tiny.
  m.M[3] = tiny;
  m.M[6] = tiny;
  // Ties round up here: 1 + 2^-40 gives 1 + 2^-39, and the second tiny lifts that to 1 + 2^-38.
  // Adding the two tiny terms first would give exactly 2^-39 and end at 1 + 2^-39.
  EXPECT_EQ(m.TransformPoint(At(1, 1, 1)).X, Float48::FromParts(false, 129, 2));  // 1 + 2^-38
}

}  // namespace
