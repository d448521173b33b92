// ProjectPoint and the screen limits it reads.
#include "Projection.h"

#include <array>
#include <cmath>
#include <cstring>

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

namespace {

// Numbers of magnitude 2^-60 to 2^60, or zero, as entries, coordinates and constants: no
// product, sum or quotient of the mapping and the projection then goes above the format's
// range, and the only results below it are sums and products that the format flushes to zero,
// each off by less than 2^-128, which AbsoluteSlack covers; every other error is relative to
// the operands.
constexpr int FilterLow = -60, FilterHigh = 60;
constexpr double AbsoluteSlack = 0x1p-100;

bool Filterable(Float48 value) {
  const int exponent = value.Exponent();
  return exponent == 0 ||
         (exponent >= Float48::Bias + FilterLow && exponent <= Float48::Bias + FilterHigh);
}

// The double equal to a filterable number.
double AsDouble(Float48 value) {
  if (value.IsZero()) return 0;
  const uint64_t bits = (uint64_t(value.Exponent() - Float48::Bias + 1023) << 52) |
                        (value.Fraction() << 13) | (uint64_t{value.Negative()} << 63);
  double result;
  std::memcpy(&result, &bits, sizeof result);
  return result;
}

// How far a Float48 result and the double result of the same operations on the same numbers
// can lie apart, as shares of the operands' sizes. A Float48 operation is off the exact result
// by half a unit of its 40 bits at most, 2^-40 of it; a sum also drops the bits of the smaller
// operand 8 below the larger's last place (2^-47 of the larger), or keeps the larger alone
// when the smaller is below 2^-40 of it: within 2^-39 of the operands' sizes in all. A
// double's is 2^-53. A column of the mapping passes through a product and three sums, so its
// two results lie within 4 (2^-39 + 2^-53) of the sum of its terms' sizes, and a twofold
// margin covers the second-order terms and the doubles that work the bounds out.
constexpr double ColumnShare = 0x1p-36;
// One operation more on either side: 2 (2^-39 + 2^-53), with the same margin.
constexpr double OperationShare = 0x1p-37;
// Rounds the offsets decide alone below this size: Round saturates at 2^31.
constexpr double LargestDecided = 0x1p30;
// Added to and taken from a double below 2^51, it leaves the nearest integer.
constexpr double NearestInteger = 0x1.8p52;

// Two numbers at a time in the processor's vector registers: each operation of the filter on
// two points side by side, as the same operations on one.
using Pair = double __attribute__((vector_size(16)));
using PairBits = uint64_t __attribute__((vector_size(16)));

double Abs(double value) { return std::fabs(value); }
Pair Abs(Pair values) {
  return __builtin_bit_cast(Pair, __builtin_bit_cast(PairBits, values) & ~(uint64_t{1} << 63));
}
// Where both hold: for one number a truth, for two a mask of all bits set or clear in each.
using PairMask = decltype(Pair{} < Pair{});
bool Both(bool a, bool b) { return a && b; }
PairMask Both(PairMask a, PairMask b) { return a & b; }

// Round of a Float48 that lies within error of value: the nearest integer, where every number
// there rounds to it, that is where no half lies within the error and Round does not
// saturate. The second is true (all bits set, for two at a time) where it decides.
template <typename Number>
auto RoundDecided(Number value, Number error, Number& rounded) {
  rounded = (value + NearestInteger) - NearestInteger;
  const auto unsaturated = Abs(value) + error < LargestDecided;
  const auto clearOfHalves = 0.5 - Abs(value - rounded) > error;
  return Both(unsaturated, clearOfHalves);
}

// A column of the mapping, and the sum of its terms' magnitudes.
template <typename Number>
struct Column {
  Number Value;
  Number Size;
};

template <typename Number>
Column<Number> MapColumn(const Number* m, int c, Number x, Number y, Number z) {
  const Number a = x * m[c], b = y * m[3 + c], d = z * m[6 + c];
  return {((a + b) + d) + m[9 + c], ((Abs(a) + Abs(b)) + Abs(d)) + Abs(m[9 + c])};
}

// The filter for one point, or two at a time: its two offsets, rounded, and whether the bound
// decides both.
template <typename Number>
auto FilteredOffsets(const Number* m, Number kx, Number ky, Number x, Number y, Number z,
                     Number& roundX, Number& roundY) {
  const Column<Number> columnX = MapColumn(m, 0, x, y, z);
  const Column<Number> columnY = MapColumn(m, 1, x, y, z);
  const Column<Number> columnZ = MapColumn(m, 2, x, y, z);
  const Number mappedX = columnX.Value, mappedY = columnY.Value, mappedZ = columnZ.Value;
  const Number errorX = columnX.Size * ColumnShare + AbsoluteSlack;
  const Number errorY = columnY.Size * ColumnShare + AbsoluteSlack;
  const Number errorZ = columnZ.Size * ColumnShare + AbsoluteSlack;
  // f = 500 / (500 - z): the divisor's error, and the factor's as a share of it, which grows
  // as the divisor shrinks; near the eye plane the exact path decides.
  const Number divisor = 500.0 - mappedZ;
  const Number divisorError = errorZ + (500.0 + Abs(mappedZ) + errorZ) * OperationShare;
  const auto clearOfEye = divisorError * 1024.0 < Abs(divisor);
  const Number f = 500.0 / divisor;
  const Number factorShare = divisorError / Abs(divisor) * 1.01 + OperationShare;
  const Number size = Abs(f);
  // (f x) kx and ((-y) f) ky: each product's error from its operands' and its own.
  const Number fx = f * mappedX, fy = -mappedY * f;
  const Number fxError =
      size * (factorShare * (Abs(mappedX) + errorX) + errorX) + Abs(fx) * OperationShare;
  const Number fyError =
      size * (factorShare * (Abs(mappedY) + errorY) + errorY) + Abs(fy) * OperationShare;
  const Number offsetX = fx * kx, offsetY = fy * ky;
  const Number offsetXError = Abs(kx) * fxError + Abs(offsetX) * OperationShare + AbsoluteSlack;
  const Number offsetYError = Abs(ky) * fyError + Abs(offsetY) * OperationShare + AbsoluteSlack;
  const auto decidedX = RoundDecided(offsetX, offsetXError, roundX);
  const auto decidedY = RoundDecided(offsetY, offsetYError, roundY);
  return Both(clearOfEye, Both(decidedX, decidedY));
}

}  // namespace

int MapAndProjectPoints(const TransformMatrix& matrix, const Point3D* points, int count,
                        ScreenPoint* out) {
  const ScreenScale& k = CurrentScale();
  const auto exactly = [&](const Point3D& p) { return Project(matrix.TransformPoint(p), k); };
  bool filterable = Filterable(k.X) && Filterable(k.Y);
  std::array<double, 12> m{};
  for (size_t e = 0; e < m.size(); ++e) {
    filterable = filterable && Filterable(matrix.M[e]);
    m[e] = AsDouble(matrix.M[e]);
  }
  if (!filterable) {
    for (int i = 0; i < count; ++i) out[i] = exactly(points[i]);
    return count;
  }
  const double kx = AsDouble(k.X), ky = AsDouble(k.Y);
  std::array<Pair, 12> pairM{};
  for (size_t e = 0; e < m.size(); ++e) pairM[e] = Pair{m[e], m[e]};
  const uint32_t centreX = MaxX / 2u, centreY = MaxY / 2u;
  const auto store = [&](int i, double roundX, double roundY) {
    const auto sumX = centreX + static_cast<uint32_t>(static_cast<int32_t>(roundX));
    const auto sumY = centreY + static_cast<uint32_t>(static_cast<int32_t>(roundY));
    out[i] = {Low16(static_cast<int32_t>(sumX)), Low16(static_cast<int32_t>(sumY))};
  };
  const auto inRange = [](const Point3D& p) {
    return Filterable(p.X) && Filterable(p.Y) && Filterable(p.Z);
  };
  int worked = 0;
  int i = 0;
  for (; i + 1 < count; i += 2) {
    const Point3D& p = points[i];
    const Point3D& q = points[i + 1];
    Pair roundX{}, roundY{};
    const auto decided = FilteredOffsets(
        pairM.data(), Pair{kx, kx}, Pair{ky, ky}, Pair{AsDouble(p.X), AsDouble(q.X)},
        Pair{AsDouble(p.Y), AsDouble(q.Y)}, Pair{AsDouble(p.Z), AsDouble(q.Z)}, roundX, roundY);
    if (decided[0] != 0 && inRange(p)) {
      store(i, roundX[0], roundY[0]);
    } else {
      out[i] = exactly(p);
      ++worked;
    }
    if (decided[1] != 0 && inRange(q)) {
      store(i + 1, roundX[1], roundY[1]);
    } else {
      out[i + 1] = exactly(q);
      ++worked;
    }
  }
  if (i < count) {
    const Point3D& p = points[i];
    double roundX = 0, roundY = 0;
    if (inRange(p) && FilteredOffsets(m.data(), kx, ky, AsDouble(p.X), AsDouble(p.Y), AsDouble(p.Z),
                                      roundX, roundY)) {
      store(i, roundX, roundY);
    } else {
      out[i] = exactly(p);
      ++worked;
    }
  }
  return worked;
}
