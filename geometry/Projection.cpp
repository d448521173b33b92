// ProjectPoint and the screen limits it reads.
#include "Projection.h"

uint16_t MaxX = 0;
uint16_t MaxY = 0;

namespace {

// The centre plus the rounded offset, summed in 32 bits with wrap-around; the low 16 bits are
// what the screen coordinate keeps.
int16_t ScreenCoordinate(uint16_t limit, Float48 offset) {
  const uint32_t sum = static_cast<uint32_t>(limit / 2) + static_cast<uint32_t>(offset.Round());
  return Low16(static_cast<int32_t>(sum));
}

}  // namespace

ScreenPoint ProjectPoint(const Point3D& p) {
  const Float48 f = ViewDistance / (ViewDistance - p.Z);
  const Float48 kx = Float48(MaxX) / ViewWidth;
  const Float48 ky = Float48(MaxY) / ViewWidth;
  return {ScreenCoordinate(MaxX, (f * p.X) * kx), ScreenCoordinate(MaxY, ((-p.Y) * f) * ky)};
}
