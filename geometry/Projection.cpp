// ProjectPoint and the screen limits it reads.
#include "Projection.h"

#include "Float48Lanes.h"

uint16_t MaxX = 0;
uint16_t MaxY = 0;

namespace {

// The centre plus the rounded offset, summed in 32 bits with wrap-around; the low 16 bits are
// what the screen coordinate keeps.
int16_t ScreenCoordinate(uint16_t limit, Float48 offset) {
  const uint32_t sum = static_cast<uint32_t>(limit / 2) + static_cast<uint32_t>(offset.Round());
  return Low16(static_cast<int32_t>(sum));
}

// The screen's scale, MaxX / ViewWidth and MaxY / ViewWidth, worked out again only when the
// limits change: the same quotients, without two divisions for every vertex.
struct ScreenScale {
  uint16_t ForX = 0;
  uint16_t ForY = 0;
  bool Known = false;
  Float48 X, Y;
};

ScreenScale scale;

const ScreenScale& CurrentScale() {
  if (!scale.Known || scale.ForX != MaxX || scale.ForY != MaxY) {
    scale = {MaxX, MaxY, true, Float48(MaxX) / ViewWidth, Float48(MaxY) / ViewWidth};
  }
  return scale;
}

inline ScreenPoint Project(const Point3D& p, const ScreenScale& k) {
  const Float48 f = ViewDistance / (ViewDistance - p.Z);
  return {ScreenCoordinate(MaxX, (f * p.X) * k.X), ScreenCoordinate(MaxY, ((-p.Y) * f) * k.Y)};
}

}  // namespace

ScreenPoint ProjectPoint(const Point3D& p) { return Project(p, CurrentScale()); }

// Two points at a time in doubles, each operation of Project in its order: the division, the
// products and the Rounds of both points side by side. A pair that any operation cannot round
// there, or whose coordinates leave the safe range, is projected again by Project.
//
// Coordinates of magnitude 2^-40 to 2^60, or zero, keep every result inside the format's
// range: 500 - z is zero or at least 2^-39, so the factor is below 2^48 and at least 2^-52,
// and the products lie between 2^-103 and 2^116. Only z = 500, a zero divisor, leaves it.
void ProjectPoints(const Point3D* points, int count, ScreenPoint* out) {
  const ScreenScale& k = CurrentScale();
  constexpr int SafeLow = -40, SafeHigh = 60;
  using Operand = Float48Lanes::Operand;
  using Values = Float48Lanes::Values;
  Float48Lanes constants;
  const Operand scaleX = constants.Load(k.X, k.X, SafeLow, SafeHigh);
  const Operand scaleY = constants.Load(k.Y, k.Y, SafeLow, SafeHigh);
  const Operand distance = constants.Load(ViewDistance, ViewDistance, SafeLow, SafeHigh);
  const auto centreX = static_cast<uint32_t>(MaxX / 2), centreY = static_cast<uint32_t>(MaxY / 2);
  int i = 0;
  if (!constants.Missed()) {
    for (; i + 1 < count; i += 2) {
      const Point3D& p = points[i];
      const Point3D& q = points[i + 1];
      Float48Lanes lanes;
      const Operand x = lanes.Load(p.X, q.X, SafeLow, SafeHigh);
      const Operand y = lanes.Load(p.Y, q.Y, SafeLow, SafeHigh);
      const Operand z = lanes.Load(p.Z, q.Z, SafeLow, SafeHigh);
      const Operand f =
          Float48Lanes::Result(lanes.Divide(distance.Value, lanes.Add(distance.Value, -z.Value)));
      const Operand minusY = {-y.Value, y.Short};
      const Values fx = lanes.Multiply(f, x), fy = lanes.Multiply(minusY, f);
      const Values offsetX = lanes.Multiply(Float48Lanes::Result(fx), scaleX);
      const Values offsetY = lanes.Multiply(Float48Lanes::Result(fy), scaleY);
      if (lanes.Missed()) {
        out[i] = Project(p, k);
        out[i + 1] = Project(q, k);
        continue;
      }
      const Float48Lanes::Words screenX = Float48Lanes::Round32(offsetX) + centreX;
      const Float48Lanes::Words screenY = Float48Lanes::Round32(offsetY) + centreY;
      out[i] = {Low16(static_cast<int32_t>(screenX[0])), Low16(static_cast<int32_t>(screenY[0]))};
      out[i + 1] = {Low16(static_cast<int32_t>(screenX[1])),
                    Low16(static_cast<int32_t>(screenY[1]))};
    }
  }
  if (i < count) out[i] = Project(points[i], k);
}
