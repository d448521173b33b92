// Float48 conversions through long double, and the sine and cosine built on them.
#include "Float48.h"

#include <cmath>

long double Float48::ToLongDouble() const {
  if (IsZero()) return 0.0L;
  const long double magnitude =
      std::ldexp(static_cast<long double>(Significand()), Exponent() - Bias - FractionBits);
  return Negative() ? -magnitude : magnitude;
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
