// Float48 conversions through long double, and the sine and cosine built on them.
#include "Float48.h"

#include <cmath>
#include <cstring>

// Through a double built from the fields, which holds every Float48 exactly (40 significant
// bits, scales 2^-128 to 2^126): far quicker than scaling a long double, which models of a
// million points feel.
long double Float48::ToLongDouble() const {
  if (IsZero()) return 0.0L;
  const uint64_t bits = (Negative() ? uint64_t{1} << 63 : uint64_t{0}) |
                        (uint64_t{Exponent()} + (1023 - Bias)) << 52 |
                        Fraction() << (52 - FractionBits);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

Float48 Float48::FromLongDouble(long double value) {
  if (value == 0.0L || std::isnan(value)) return Float48();
  const bool negative = std::signbit(value);
  if (std::isinf(value)) return Largest(negative);
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(value), &exponent);  // [0.5, 1)
  // 64 bits hold every long double significand of x86 exactly; wider ones are cut below
  // the 40 bits kept, which only matters for their rounding of exact halves.
  const auto significand = static_cast<uint64_t>(std::ldexp(fraction, 64));
  return RoundAndPack(negative, exponent + 104, significand);
}

Float48 Float48::Sin(Float48 radians) { return FromLongDouble(std::sin(radians.ToLongDouble())); }

Float48 Float48::Cos(Float48 radians) { return FromLongDouble(std::cos(radians.ToLongDouble())); }
