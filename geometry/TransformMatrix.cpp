// The transform's edits and the mapping of points through it.
#include "TransformMatrix.h"

#include "Float48Lanes.h"

void TransformMatrix::Init() {
  M.fill(Float48());
  M[0] = M[4] = M[8] = 1;
}

void TransformMatrix::Translate(Float48 tx, Float48 ty, Float48 tz) {
  M[9] += tx;
  M[10] += ty;
  M[11] += tz;
}

void TransformMatrix::TranslateX(Float48 d) { M[9] += d; }
void TransformMatrix::TranslateY(Float48 d) { M[10] += d; }
void TransformMatrix::TranslateZ(Float48 d) { M[11] += d; }

void TransformMatrix::Scale(Float48 sx, Float48 sy, Float48 sz) {
  ScaleX(sx);
  ScaleY(sy);
  ScaleZ(sz);
}

void TransformMatrix::ScaleX(Float48 s) {
  for (int row = 0; row < 4; ++row) M[row * 3] *= s;
}
void TransformMatrix::ScaleY(Float48 s) {
  for (int row = 0; row < 4; ++row) M[row * 3 + 1] *= s;
}
void TransformMatrix::ScaleZ(Float48 s) {
  for (int row = 0; row < 4; ++row) M[row * 3 + 2] *= s;
}

namespace {

struct SineCosine {
  Float48 S, C;
};

// The sine and cosine of the last angle asked for are kept: the demo turns by the same angle
// every frame, and working them out costs more than the rest of the turn.
SineCosine ForDegrees(Float48 degrees) {
  thread_local struct {
    bool Known = false;
    Float48 Degrees;
    SineCosine Value;
  } last;
  if (!last.Known || !(last.Degrees == degrees)) {
    const Float48 radians = DegToRad * degrees;
    last.Value = {Float48::Sin(radians), Float48::Cos(radians)};
    last.Degrees = degrees;
    last.Known = true;
  }
  return last.Value;
}

// Turns every row in the plane of its entries u and v, u towards v: both new entries come from
// the row's old ones, u' = u c - v s and v' = u s + v c.
void TurnPlane(std::array<Float48, 12>& m, int u, int v, Float48 degrees) {
  const auto [s, c] = ForDegrees(degrees);
  for (int row = 0; row < 4; ++row) {
    Float48& a = m[row * 3 + u];
    Float48& b = m[row * 3 + v];
    const Float48 newA = a * c - b * s;
    const Float48 newB = a * s + b * c;
    a = newA;
    b = newB;
  }
}

}  // namespace

// About X, Y turns towards Z; about Y, Z towards X; about Z, X towards Y.
void TransformMatrix::RotateX(Float48 degrees) { TurnPlane(M, 1, 2, degrees); }
void TransformMatrix::RotateY(Float48 degrees) { TurnPlane(M, 2, 0, degrees); }
void TransformMatrix::RotateZ(Float48 degrees) { TurnPlane(M, 0, 1, degrees); }

namespace {

// The sums are formed in this order, so every machine rounds them alike.
inline Point3D Map(const std::array<Float48, 12>& m, const Point3D& p) {
  return {((p.X * m[0] + p.Y * m[3]) + p.Z * m[6]) + m[9],
          ((p.X * m[1] + p.Y * m[4]) + p.Z * m[7]) + m[10],
          ((p.X * m[2] + p.Y * m[5]) + p.Z * m[8]) + m[11]};
}

}  // namespace

Point3D TransformMatrix::TransformPoint(const Point3D& p) const { return Map(M, p); }

namespace {

// Entries and coordinates of magnitude 2^-40 to 2^60, or zero, keep every product and sum of
// the mapping inside the format's range: products lie between 2^-80 and 2^122, the sums of
// three of them and an entry below 2^124, and an aligned sum that is not zero is at least
// 2^-47 times its larger operand.
constexpr int SafeLow = -40, SafeHigh = 60;

using Operand = Float48Lanes::Operand;
using Values = Float48Lanes::Values;

// One column chain of Map for two lanes: x, y and z the coordinates, r the rows' entries.
[[gnu::always_inline]] inline Values MapLanes(Float48Lanes& lanes, Operand x, Operand y, Operand z,
                                              const std::array<Operand, 4>& r) {
  return lanes.Add(lanes.Add(lanes.Add(lanes.Multiply(x, r[0]), lanes.Multiply(y, r[1])),
                             lanes.Multiply(z, r[2])),
                   r[3].Value);
}

}  // namespace

// Two points at a time in doubles, each operation of Map in its order: columns X and Y of one
// point side by side, and column Z of both. A pair that any operation cannot round there, or
// whose coordinates leave the safe range, is mapped again by Map.
void TransformMatrix::TransformPoints(const Point3D* in, int count, Point3D* out) const {
  Float48Lanes entries;
  std::array<Operand, 4> xy, zz;
  for (int row = 0; row < 4; ++row) {
    xy[row] = entries.Load(M[row * 3], M[row * 3 + 1], SafeLow, SafeHigh);
    zz[row] = entries.Load(M[row * 3 + 2], M[row * 3 + 2], SafeLow, SafeHigh);
  }
  int i = 0;
  if (!entries.Missed()) {
    for (; i + 1 < count; i += 2) {
      const Point3D& p = in[i];
      const Point3D& q = in[i + 1];
      Float48Lanes lanes;
      const Operand x = lanes.Load(p.X, q.X, SafeLow, SafeHigh);
      const Operand y = lanes.Load(p.Y, q.Y, SafeLow, SafeHigh);
      const Operand z = lanes.Load(p.Z, q.Z, SafeLow, SafeHigh);
      const Values pxy = MapLanes(lanes, Float48Lanes::Firsts(x), Float48Lanes::Firsts(y),
                                  Float48Lanes::Firsts(z), xy);
      const Values qxy = MapLanes(lanes, Float48Lanes::Seconds(x), Float48Lanes::Seconds(y),
                                  Float48Lanes::Seconds(z), xy);
      const Values pqz = MapLanes(lanes, x, y, z, zz);
      if (lanes.Missed()) {
        out[i] = Map(M, p);
        out[i + 1] = Map(M, q);
        continue;
      }
      Float48Lanes::Store(pxy, out[i].X, out[i].Y);
      Float48Lanes::Store(qxy, out[i + 1].X, out[i + 1].Y);
      Float48Lanes::Store(pqz, out[i].Z, out[i + 1].Z);
    }
  }
  for (; i < count; ++i) out[i] = Map(M, in[i]);
}
