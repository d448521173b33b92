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

inline ScreenPoint Project(const Point3D& p, const ScreenScale& k) {
  const Float48 f = ViewDistance / (ViewDistance - p.Z);
  return {ScreenCoordinate(MaxX, (f * p.X) * k.X), ScreenCoordinate(MaxY, ((-p.Y) * f) * k.Y)};
}

}  // namespace

ScreenPoint ProjectPoint(const Point3D& p) { return Project(p, CurrentScale()); }

// One point's operations form a single chain, each waiting for the one before; two chains
// side by side in the code keep the processor busy while either waits. Each point's values
// are the ones ProjectPoint forms, operation for operation.
void ProjectPoints(const Point3D* points, int count, ScreenPoint* out) {
  const ScreenScale& k = CurrentScale();
  int i = 0;
  for (; i + 1 < count; i += 2) {
    const Point3D& p = points[i];
    const Point3D& q = points[i + 1];
    const Float48 f = ViewDistance / (ViewDistance - p.Z);
    const Float48 g = ViewDistance / (ViewDistance - q.Z);
    const Float48 px = (f * p.X) * k.X, qx = (g * q.X) * k.X;
    const Float48 py = ((-p.Y) * f) * k.Y, qy = ((-q.Y) * g) * k.Y;
    out[i] = {ScreenCoordinate(MaxX, px), ScreenCoordinate(MaxY, py)};
    out[i + 1] = {ScreenCoordinate(MaxX, qx), ScreenCoordinate(MaxY, qy)};
  }
  if (i < count) out[i] = Project(points[i], k);
}
