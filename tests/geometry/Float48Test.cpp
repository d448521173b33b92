// Float48: its bytes, conversions to and from integers, ordering, fault results, the rounding
// of sums at the alignment rule's edges, and the accuracy of sine and cosine.
#include "Float48.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "Geometry.h"
#include "MpfrReference.h"

namespace {

using Bytes = Float48::Bytes;

constexpr Bytes ZeroBytes{};
// This sets all 39 stored fraction bits. With the leading one that the format implies, the value
// sits one last place below the next power of two: biased exponent 128 with this fraction is 1 -
// 2^-40.
constexpr uint64_t AllOnes = Float48::FractionMask;

// 2^k for k from -128 to 126.
Float48 PowerOfTwo(int k) { return Float48::FromParts(false, static_cast<uint8_t>(k + 129), 0); }

// The expected bytes start with the exponent, biased by 129, followed by the fraction from its low
// byte up. The top bit of the last byte is the sign. 500 is 1.953125 * 2^8, so byte 0 is 129 + 8 =
// 0x89, and 0.953125 * 128 = 122 gives 0x7A in byte 5.
TEST(Float48Test, WorkedEncodings) {
  struct Case {
    const char* name;
    Float48 value;
    Bytes bytes;
  };
  const Case cases[] = {
      {"0.0", Float48(0), {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {"1.0", Float48(1), {0x81, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {"1.5", Float48(3) / Float48(2), {0x81, 0x00, 0x00, 0x00, 0x00, 0x40}},
      {"1.7", Float48(17) / Float48(10), {0x81, 0x9A, 0x99, 0x99, 0x99, 0x59}},
      {"-1.0", Float48(-1), {0x81, 0x00, 0x00, 0x00, 0x00, 0x80}},
      {"500.0", Float48(500), {0x89, 0x00, 0x00, 0x00, 0x00, 0x7A}},
      {"1000.0", Float48(1000), {0x8A, 0x00, 0x00, 0x00, 0x00, 0x7A}},
      {"ViewDistance", ViewDistance, {0x89, 0x00, 0x00, 0x00, 0x00, 0x7A}},
      {"ViewWidth", ViewWidth, {0x8A, 0x00, 0x00, 0x00, 0x00, 0x7A}},
      {"DegToRad", DegToRad, {0x7B, 0x95, 0x12, 0x35, 0xFA, 0x0E}},
      {"-2^31", Float48(INT32_MIN), {0xA0, 0x00, 0x00, 0x00, 0x00, 0x80}},
      {"smallest", Float48::Smallest(), {0x01, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {"largest", Float48::Largest(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"-largest", Float48::Largest(true), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The value is compared in its stored form first, because equality of values alone would not
    // show a wrong layout. Decoding and encoding again then ties the two directions together.
    EXPECT_EQ(c.value.ToBytes(), c.bytes);
    const Float48 decoded = Float48::FromBytes(c.bytes);
    EXPECT_EQ(decoded, c.value);
    EXPECT_EQ(decoded.ToBytes(), c.bytes);
  }
}

// The arithmetic is constexpr; evaluated by the compiler it must give the same bytes.
static_assert((Float48(17) / Float48(10)).ToBytes() == Bytes{0x81, 0x9A, 0x99, 0x99, 0x99, 0x59});
// The steps are 1.5 * -2 = -3, then 997, then 990. Multiplication, addition and subtraction with
// mixed signs all have to work in a constant expression, and a wrong result stops the build
// instead of failing a test.
static_assert((Float48(3) / Float48(2) * Float48(-2) + Float48(1000) - Float48(7)).ToBytes() ==
              Float48(990).ToBytes());
// Biased exponent 89 is 2^-40, half of the last place of 1. The compile-time sum therefore has to
// round the half away from zero, to 1 + 2^-39.
static_assert((Float48(1) + Float48::FromParts(false, 89, 0)).ToBytes() ==
              Float48::FromParts(false, 129, 1).ToBytes());

TEST(Float48Test, DegToRadIsTheNearestToPiOver180) {
  // The quotient is formed at 200 bits and rounded once to 40, the significand width of Float48
  // with its implied leading one. Working at 40 bits throughout would round pi first and could end
  // on a neighbouring value.
  MpfrValue precise(200), nearest(40);
  mpfr_const_pi(precise, MPFR_RNDN);
  mpfr_div_ui(precise, precise, 180, MPFR_RNDN);
  mpfr_set(nearest, precise, MPFR_RNDN);
  EXPECT_EQ(Float48FromMpfr(nearest), DegToRad);
}

TEST(Float48Test, ExponentZeroDecodesAsZeroWhateverFollows) {
  // Each of these has the top bit of its last byte set, so a decoder that kept the sign would
  // produce a negative zero. The second one has nothing but that bit.
  const Bytes dirty[] = {{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                         {0x00, 0x00, 0x00, 0x00, 0x00, 0x80},
                         {0x00, 0x12, 0x34, 0x56, 0x78, 0x9A}};
  const Float48 five = 5;
  for (const Bytes& bytes : dirty) {
    const Float48 zero = Float48::FromBytes(bytes);
    EXPECT_TRUE(zero.IsZero());
    EXPECT_EQ(zero, Float48(0));
    // The stray bits have to be gone after decoding, or they would travel on into files and byte
    // comparisons.
    EXPECT_EQ(zero.ToBytes(), ZeroBytes);
    EXPECT_EQ(zero + five, five);
    EXPECT_EQ(five - zero, five);
    EXPECT_EQ((zero * five).ToBytes(), ZeroBytes);
    // Division by zero gives the largest magnitude with the sign of the dividend. A sign bit left
    // over in the divisor would turn this into the negative largest.
    EXPECT_EQ(five / zero, Float48::Largest());
    EXPECT_EQ(zero.Trunc(), 0);
  }
}

TEST(Float48Test, EveryZeroProducedIsSixZeroBytes) {
  const Float48 x = Float48(17) / Float48(10);
  const Float48 smallest = Float48::Smallest();
  struct Case {
    const char* name;
    Float48 value;
  };
  // The ways to reach zero are a zero operand, cancellation and underflow. There are no values
  // between zero and the smallest, 2^-128: the difference of the two values at biased exponent 1
  // is -2^-167 and has to become zero, and -smallest / 3 likewise. Several cases start from a
  // negative operand, where a sign could survive.
  const Case cases[] = {
      {"from integer 0", Float48(0)},
      {"default", Float48()},
      {"x - x", x - x},
      {"-x + x", -x + x},
      {"x + -x", x + -x},
      {"0 * x", Float48(0) * x},
      {"-x * 0", -x * Float48(0)},
      {"0 / -x", Float48(0) / -x},
      {"0 / 0", Float48(0) / Float48(0)},
      {"-0", -Float48(0)},
      {"-(x - x)", -(x - x)},
      {"0 - 0", Float48(0) - Float48(0)},
      {"underflow of a product", smallest * smallest},
      {"-smallest / 3", -smallest / Float48(3)},
      {"underflow of a quotient", -smallest / Float48::Largest()},
      {"underflow of a difference",
       Float48::FromParts(true, 1, 1) - Float48::FromParts(true, 1, 0)},
      {"sine of 0", Float48::Sin(Float48(0))},
      {"from long double -0", Float48::FromLongDouble(-0.0L)},
      {"from a long double below the smallest", Float48::FromLongDouble(-1e-40L)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Bytes are compared, not values, since a zero with a stray sign or fraction would still equal
    // zero.
    EXPECT_EQ(c.value.ToBytes(), ZeroBytes);
  }
}

// An int32_t has a magnitude of at most 2^31, which fits in the 40-bit significand. Conversion
// therefore never has to round, and Trunc and Round must both return the integer they started
// from.
TEST(Float48Test, IntegersConvertExactly) {
  std::vector<int32_t> values = {0,
                                 1,
                                 -1,
                                 2,
                                 3,
                                 -32768,
                                 32767,
                                 65535,
                                 639,
                                 479,
                                 1 << 24,
                                 (1 << 24) + 1,
                                 -((1 << 30) + 1),
                                 INT32_MAX,
                                 INT32_MAX - 1,
                                 INT32_MIN,
                                 INT32_MIN + 1};
  // The same 16 bits give 65535 here and -1 in the next line, because the vector's int32_t widens
  // the unsigned value with zeros and the signed one with its sign.
  values.push_back(static_cast<uint16_t>(-1));
  values.push_back(int16_t{-1});
  // The fixed seed makes the sequence the same on each run. The cast to int32_t maps the upper
  // half of the generator's range to negative numbers.
  std::mt19937 random(48);
  for (int i = 0; i < 2000; ++i) values.push_back(static_cast<int32_t>(random()));
  // Forty bits hold a Float48 without rounding, so the comparison with the integer below is exact
  // and does not depend on Trunc or Round.
  MpfrValue asMpfr(40);
  for (const int32_t value : values) {
    SCOPED_TRACE(value);
    const Float48 converted = value;
    SetFromFloat48(asMpfr, converted);
    EXPECT_EQ(mpfr_cmp_si(asMpfr, value), 0);
    EXPECT_EQ(converted.Trunc(), value);
    EXPECT_EQ(converted.Round(), value);
  }
  // These two convert straight from the 16-bit types, without passing through int32_t as the
  // values above do.
  const uint16_t maxX = 65535;
  EXPECT_EQ(Float48(maxX).Trunc(), 65535);
  EXPECT_EQ(Float48(int16_t{-32768}).Trunc(), -32768);
}

TEST(Float48Test, TruncAndRound) {
  const Float48 ten = 10;
  const Float48 half = Float48(1) / Float48(2);
  // This catches a Round written as adding a half and truncating. The sum 1 - 2^-41 lies halfway
  // between 1 - 2^-40 and 1, rounds to 1, and would give 1 instead of 0.
  const Float48 belowHalf = Float48::FromParts(false, 127, AllOnes);  // 0.5 - 2^-41
  // 2^31 is one more than INT32_MAX, so it is built from its exponent and not converted from an
  // integer.
  const Float48 twoTo31 = PowerOfTwo(31);
  struct Case {
    const char* name;
    Float48 value;
    int32_t trunc, round;
  };
  // Trunc drops the fraction towards zero, Round takes halves away from zero, and both stop at the
  // ends of int32_t. The limits need care on each side: 2^31 - 0.5 truncates to INT32_MAX but
  // rounds to 2^31 and is clamped, while -2^31 + 0.5 truncates to INT32_MIN + 1 and rounds to
  // INT32_MIN, which is still in range.
  const Case cases[] = {
      {"0", Float48(0), 0, 0},
      {"0.5", half, 0, 1},
      {"-0.5", -half, 0, -1},
      {"just below 0.5", belowHalf, 0, 0},
      {"just above -0.5", -belowHalf, 0, 0},
      {"smallest", Float48::Smallest(), 0, 0},
      {"0.75", Float48(3) / Float48(4), 0, 1},
      {"1.5", Float48(3) / Float48(2), 1, 2},
      {"2.5", Float48(5) / Float48(2), 2, 3},
      {"-2.5", Float48(-5) / Float48(2), -2, -3},
      {"-1.9", Float48(-19) / ten, -1, -2},
      {"1.7", Float48(17) / ten, 1, 2},
      {"63.9", Float48(639) / ten, 63, 64},
      {"-47.9", Float48(-479) / ten, -47, -48},
      {"2^31 - 0.5", twoTo31 - half, INT32_MAX, INT32_MAX},
      {"-2^31 + 0.5", half - twoTo31, INT32_MIN + 1, INT32_MIN},
      {"-2^31", -twoTo31, INT32_MIN, INT32_MIN},
      {"2^31", twoTo31, INT32_MAX, INT32_MAX},
      {"-2^31 - 1", -twoTo31 - Float48(1), INT32_MIN, INT32_MIN},
      {"-2^31 - 0.5", -twoTo31 - half, INT32_MIN, INT32_MIN},
      {"2^32", PowerOfTwo(32), INT32_MAX, INT32_MAX},
      {"-2^40", -PowerOfTwo(40), INT32_MIN, INT32_MIN},
      {"largest", Float48::Largest(), INT32_MAX, INT32_MAX},
      {"-largest", Float48::Largest(true), INT32_MIN, INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.Trunc(), c.trunc);
    EXPECT_EQ(c.value.Round(), c.round);
  }
}

TEST(Float48Test, ComparisonsFollowTheValues) {
  // In increasing order; neighbours differ in the sign, the exponent or the last bit only.
  const Float48 ordered[] = {
      Float48::Largest(true),
      Float48(-1000),
      Float48::FromParts(true, 129, 1),  // -(1 + 2^-39)
      Float48(-1),
      Float48::FromParts(true, 128, AllOnes),  // -(1 - 2^-40)
      -Float48::Smallest(),
      Float48(0),
      Float48::Smallest(),
      Float48::FromParts(false, 1, 1),
      Float48::FromParts(false, 128, AllOnes),
      Float48(1),
      Float48::FromParts(false, 129, 1),
      Float48(3) / Float48(2),
      Float48(17) / Float48(10),
      Float48(2),
      Float48(1000),
      Float48::Largest(),
  };
  constexpr int count = sizeof ordered / sizeof ordered[0];
  // Each pair is tried in both orders and each value against itself. Since the list is sorted
  // without duplicates, the order of the indices is the expected answer for all five operators.
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < count; ++j) {
      SCOPED_TRACE(testing::Message() << i << " against " << j);
      const Float48 a = ordered[i], b = ordered[j];
      EXPECT_EQ(a == b, i == j);
      EXPECT_EQ(a < b, i < j);
      EXPECT_EQ(a > b, i > j);
      EXPECT_EQ(a <= b, i <= j);
      EXPECT_EQ(a >= b, i >= j);
    }
  }
  // The last byte, 0x85, has the sign bit set, but exponent 0 makes this plain zero. It must not
  // sort below zero.
  EXPECT_EQ(Float48::FromBytes({0, 1, 2, 3, 4, 0x85}), Float48(0));
  EXPECT_FALSE(Float48::FromBytes({0, 1, 2, 3, 4, 0x85}) < Float48(0));
}

TEST(Float48Test, FaultsGiveTheirDefinedResults) {
  const Float48 largest = Float48::Largest(), negativeLargest = Float48::Largest(true);
  const Float48 two = 2, three = 3;
  struct Case {
    const char* name;
    Float48 value, expected;
  };
  // A result too large for the format stops at the largest magnitude with the sign it would have
  // had; there is no infinity. Zero divided by zero is zero. The last place of the largest value
  // is 2^87, so adding 2^86 is an exact half: it rounds up to 2^127, which no longer fits, and
  // comes back to the largest.
  const Case cases[] = {
      {"largest * 2", largest * two, largest},
      {"-largest * 2", negativeLargest * two, negativeLargest},
      {"largest * -largest", largest * negativeLargest, negativeLargest},
      {"largest + largest", largest + largest, largest},
      {"-largest - largest", negativeLargest - largest, negativeLargest},
      {"largest + half its last place", largest + PowerOfTwo(86), largest},
      {"1 / smallest", Float48(1) / Float48::Smallest(), largest},
      {"-largest / smallest", negativeLargest / Float48::Smallest(), negativeLargest},
      {"3 / 0", three / Float48(0), largest},
      {"-3 / 0", -three / Float48(0), negativeLargest},
      {"smallest / 0", Float48::Smallest() / Float48(0), largest},
      {"0 / 0", Float48(0) / Float48(0), Float48(0)},
      {"-0 / 0", -Float48(0) / Float48(0), Float48(0)},
      {"from an infinite long double",
       Float48::FromLongDouble(-std::numeric_limits<long double>::infinity()), negativeLargest},
      {"from a long double above the largest", Float48::FromLongDouble(1e39L), largest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.ToBytes(), c.expected.ToBytes());
  }
}

// The way in from long double, which the importer takes every coordinate through: to the
// nearest Float48, an exact half to the larger magnitude. The halves of the first two cases and
// of the scaled one have an even significand below them, so rounding halves to even would give
// the lower value.
TEST(Float48Test, LongDoublesRoundToTheNearestWithHalvesAwayFromZero) {
  // These powers are exact in long double, so the sums below are the intended values before the
  // conversion rounds them.
  const auto power = [](int k) { return std::ldexp(1.0L, k); };
  struct Case {
    const char* name;
    long double value;
    Float48 expected;
  };
  // 1 + 2^-40 + 2^-62 spans 63 significant bits, so these cases need a long double wider than a
  // double. With 53 bits the 2^-62 would vanish and the cases just below and just above the half
  // would both become the half itself.
  const Case cases[] = {
      {"1 + 2^-40, half a last place above 1", 1 + power(-40), Float48::FromParts(false, 129, 1)},
      {"-(1 + 2^-40)", -(1 + power(-40)), Float48::FromParts(true, 129, 1)},
      {"just below that half", 1 + power(-40) - power(-62), Float48::FromParts(false, 129, 0)},
      {"just above it", 1 + power(-40) + power(-62), Float48::FromParts(false, 129, 1)},
      // 3 is 1.5 * 2^1, so its last place is 2^-38 and 9 * 2^-39 is 4.5 of them: what a factor
      // of 3 (--size 3 on a model 1 long) makes of a coordinate 1 + 3 * 2^-39 from the centre.
      {"(1 + 3 * 2^-39) * 3", (1 + 3 * power(-39)) * 3,
       Float48::FromParts(false, 130, (uint64_t{1} << 38) + 5)},
      {"2 - 2^-40, a half that carries into the exponent", 2 - power(-40), Float48(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Float48::FromLongDouble(c.value).ToBytes(), c.expected.ToBytes());
  }
}

// The sums where aligning the smaller operand, and not the exact sum, decides the result.
TEST(Float48Test, SumsRoundAfterAlignment) {
  const Float48 one = 1, two = 2;
  struct Case {
    const char* name;
    Float48 value, expected;
  };
  // What counts is the gap between the biased exponents: 2 - 2^-39 has 130 against 90, a gap of
  // 40, while 1 - 1.5 * 2^-41 has 129 against 88, a gap of 41. The expected values follow this
  // alignment rule, so replacing the addition with a correctly rounded one would break some of
  // them.
  const Case cases[] = {
      // Exactly halfway after alignment: away from zero.
      {"1 + 2^-40", one + PowerOfTwo(-40), Float48::FromParts(false, 129, 1)},
      {"-1 - 2^-40", -one - PowerOfTwo(-40), Float48::FromParts(true, 129, 1)},
      // 41 exponents apart the larger stays unchanged, although 1 - 1.5 * 2^-41 is nearer
      // to 1 - 2^-40 than to 1.
      {"1 - 1.5 * 2^-41", one - Float48::FromParts(false, 88, uint64_t{1} << 38), one},
      {"-1 + 1.5 * 2^-41", -one + Float48::FromParts(false, 88, uint64_t{1} << 38), -one},
      // 40 apart the smaller still counts.
      {"2 - 2^-39", two - PowerOfTwo(-39), Float48::FromParts(false, 129, AllOnes)},
      // The bit below the kept ones is dropped, which turns 2 - (1.5 * 2^-39 + 2^-78), just
      // below a halfway point, into the halfway point itself, rounded away from zero.
      {"2 - (1.5 * 2^-39 + 2^-78)", two - Float48::FromParts(false, 90, (uint64_t{1} << 38) | 1),
       Float48::FromParts(false, 129, AllOnes)},
      // Full cancellation to a value whose exponent needs renormalising.
      {"(1 + 2^-39) - 1", Float48::FromParts(false, 129, 1) - one, PowerOfTwo(-39)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.ToBytes(), c.expected.ToBytes());
  }
}

TEST(Float48Test, NegationFlipsOnlyTheSign) {
  const Float48 x = Float48(17) / Float48(10);
  Bytes expected = x.ToBytes();
  // The sign is the top bit of the last byte. The exponent and the fraction must come through
  // negation untouched.
  expected[5] ^= 0x80;
  EXPECT_EQ((-x).ToBytes(), expected);
  EXPECT_EQ(-(-x), x);
  EXPECT_EQ(Float48(0) - x, -x);
}

// Distance of a result from the exact value in units of the last place of the exact value.
double UlpError(Float48 result, mpfr_srcptr exact) {
  // An exact zero has no exponent to scale by, so it is handled first. A result other than zero
  // then gets an error far above the limit the test allows.
  if (mpfr_zero_p(exact)) return result.IsZero() ? 0.0 : 1e9;
  MpfrValue difference(256);
  SetFromFloat48(difference, result);
  mpfr_sub(difference, difference, exact, MPFR_RNDN);
  mpfr_abs(difference, difference, MPFR_RNDN);
  // MPFR puts a value with exponent e between 2^(e-1) and 2^e, so its last place at 40 bits is
  // 2^(e-40), and multiplying by 2^(40-e) turns the difference into units of it. For an exact
  // value of 1, e is 1 and the factor is 2^39.
  mpfr_mul_2si(difference, difference, 40 - mpfr_get_exp(exact), MPFR_RNDN);
  return mpfr_get_d(difference, MPFR_RNDN);
}

TEST(Float48Test, SineAndCosineWithinOneUnitInTheLastPlace) {
  std::vector<Float48> angles;
  // Whole degrees over two turns each way land on or next to the zeros and extremes of both
  // functions, where the last place of the exact result becomes very small. Degree 0 takes the
  // zero branch of UlpError.
  for (int degrees = -720; degrees <= 720; degrees += 1) angles.push_back(DegToRad * degrees);
  std::mt19937_64 random(7);
  for (int i = 0; i < 3000; ++i) {
    // Magnitudes from 2^-30 to 2^40, spread evenly over the exponents.
    const auto exponent = static_cast<uint8_t>(99 + random() % 71);
    angles.push_back(Float48::FromParts(random() & 1, exponent, random() & AllOnes));
  }
  // Near 2^127 the reduction by multiples of pi needs far more bits of pi than the 40 of a result.
  // At the other end the sine is practically the angle itself and the cosine rounds to 1.
  angles.push_back(Float48::Largest());
  angles.push_back(Float48::Smallest());
  // The input holds the angle without rounding, so MPFR works on the same number as Float48. The
  // 256 bits of the result make the reference's own error negligible beside one unit of a 40-bit
  // value.
  MpfrValue input(40), exact(256);
  for (const Float48 angle : angles) {
    SCOPED_TRACE(testing::Message() << angle.ToLongDouble());
    SetFromFloat48(input, angle);
    mpfr_sin(exact, input, MPFR_RNDN);
    EXPECT_LE(UlpError(Float48::Sin(angle), exact), 1.0);
    mpfr_cos(exact, input, MPFR_RNDN);
    EXPECT_LE(UlpError(Float48::Cos(angle), exact), 1.0);
  }
}

}  // namespace
