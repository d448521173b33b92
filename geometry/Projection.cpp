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

}  // namespace

ScreenPoint ProjectPoint(const Point3D& p) {
  const Float48 f = ViewDistance / (ViewDistance - p.Z);
  const ScreenScale& k = CurrentScale();
  return {ScreenCoordinate(MaxX, (f * p.X) * k.X), ScreenCoordinate(MaxY, ((-p.Y) * f) * k.Y)};
}
