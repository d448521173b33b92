// ProjectPoint: the screen centre, the two scales, perspective in front of and behind the eye,
// the eye plane itself, and coordinates that wrap in their low 16 bits.
#include "Projection.h"

#include <gtest/gtest.h>

namespace {

// ProjectPoint reads the screen limits start-up stores; each test sets its own.
class ProjectionTest : public testing::Test {
 protected:
  void SetScreen(uint16_t maxX, uint16_t maxY) {
    MaxX = maxX;
    MaxY = maxY;
  }
  void TearDown() override { SetScreen(savedX_, savedY_); }

 private:
  uint16_t savedX_ = MaxX, savedY_ = MaxY;
};

struct Case {
  const char* name;
  Point3D point;
  ScreenPoint expected;
};

Float48 Power(int k) { return Float48::FromParts(false, static_cast<uint8_t>(k + 129), 0); }

TEST_F(ProjectionTest, VgaScreen) {
  SetScreen(639, 479);
  const Float48 huge = Power(100);
  const Case cases[] = {
      {"origin on the centre", Origin, {319, 239}},
      {"x at 0.639 pixels a unit", {100, 0, 0}, {383, 239}},
      {"y up at 0.479 pixels a unit", {0, 100, 0}, {319, 191}},
      {"halfway to the eye doubles", {100, 0, 250}, {447, 239}},
      {"behind the eye mirrors", {100, 0, 750}, {191, 239}},
      {"both negative", {-100, -100, 0}, {255, 287}},
      // 319 + 639000 = 639319 and 239 - 479000 = -478761 keep their low 16 bits.
      {"far right wraps", {1000000, 0, 0}, {-16041, 239}},
      {"far up wraps", {0, 1000000, 0}, {319, -20009}},
      // 319 + Round(50781 * 0.639) = 32768, one past the signed 16-bit range.
      {"just past 16 bits", {50781, 0, 0}, {-32768, 239}},
      // Round saturates at INT32_MAX or INT32_MIN, whose low 16 bits are -1 and 0.
      {"beyond 32 bits", {huge, -huge, 0}, {318, 238}},
      {"beyond 32 bits, negative", {-huge, huge, 0}, {319, 239}},
      {"largest magnitudes", {Float48::Largest(), Float48::Largest(true), 0}, {318, 238}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProjectPoint(c.point), c.expected);
  }
}

// 500 / 0 is the largest magnitude, so each offset saturates as above or is 0 where the
// coordinate is 0: the point lands on or next to the screen centre.
TEST_F(ProjectionTest, EyePlaneGivesItsDefinedResult) {
  SetScreen(639, 479);
  const Case cases[] = {
      {"on the axis", {0, 0, 500}, {319, 239}},
      {"right and up", {100, 100, 500}, {318, 239}},
      {"left and down", {-100, -100, 500}, {319, 238}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProjectPoint(c.point), c.expected);
  }
}

TEST_F(ProjectionTest, ScalesFollowTheScreenLimits) {
  SetScreen(319, 199);
  EXPECT_EQ(ProjectPoint({100, 100, 0}), (ScreenPoint{191, 79}));  // 159 + 32, 99 - 20
  // The limit is unsigned: 65535 is not -1.
  SetScreen(65535, 0);
  EXPECT_EQ(ProjectPoint(Origin), (ScreenPoint{32767, 0}));
  EXPECT_EQ(ProjectPoint({1000, 0, 0}), (ScreenPoint{32766, 0}));  // 32767 + 65535 wraps
}

}  // namespace
