// Float48 arithmetic against GNU MPFR at 40 bits with rounding to nearest, halves away from
// zero. Products and quotients are MPFR's correctly rounded ones; sums and differences go
// through a model of the alignment rule. The exponent range of the format (flushing below
// the smallest magnitude, saturating above the largest) is applied to MPFR's result here.
//
// The operands are random across the whole exponent range, with exact ties, results at the
// edges of the range and cancellations built on purpose. WIREDEMO_FLOAT48_SEED sets the seed.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>

#include "Float48.h"
#include "Float48Lanes.h"
#include "Float48Testing.h"
#include "MpfrReference.h"

#if defined(__SANITIZE_ADDRESS__)
#define FLOAT48_MPFR_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define FLOAT48_MPFR_SANITIZED 1
#endif
#endif

namespace {

#ifdef FLOAT48_MPFR_SANITIZED
constexpr int CasesPerOperation = 200'000;
#else
constexpr int CasesPerOperation = 1'000'000;
#endif

constexpr uint64_t AllOnes = Float48::FractionMask;

uint64_t Seed() {
  static const uint64_t seed = [] {
    const char* text = std::getenv("WIREDEMO_FLOAT48_SEED");
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 0) : uint64_t{4848};
  }();
  return seed;
}

int Width(uint64_t value) { return 64 - __builtin_clzll(value); }

// Random operands with more weight where rounding and the range have their edges.
class Operands {
 public:
  explicit Operands(uint64_t salt) : random_(Seed() ^ salt) {}

  uint64_t Bits(int count) { return count == 0 ? 0 : random_() >> (64 - count); }
  int Between(int low, int high) {  // inclusive
    return low + static_cast<int>(random_() % static_cast<uint64_t>(high - low + 1));
  }
  bool OneIn(int n) { return random_() % static_cast<uint64_t>(n) == 0; }

  uint64_t Fraction() {
    switch (Between(0, 9)) {
      case 0:
        return 0;
      case 1:
        return AllOnes;
      case 2:
        return Bits(Between(1, 8));  // a few low bits
      case 3:
        return AllOnes ^ Bits(Between(1, 8));  // nearly all ones
      case 4:
        return (Bits(Between(1, 12)) << 27) & AllOnes;  // a few high bits
      default:
        return Bits(39);
    }
  }

  // Exponent 0 gives zero.
  Float48 WithExponent(int exponent) {
    if (exponent < 1 || exponent > 255) return Float48();
    return Float48::FromParts(Bits(1) != 0, static_cast<uint8_t>(exponent), Fraction());
  }

  Float48 Any() {
    switch (Between(0, 39)) {
      case 0:
        return Float48();
      case 1:
        return WithExponent(Between(0, 1) == 0 ? 1 : 255);
      case 2:
        return WithExponent(Between(1, 4));
      case 3:
        return WithExponent(Between(252, 255));
      default:
        return WithExponent(Between(1, 255));
    }
  }

  // 40-bit significands whose product, exactly, lies halfway between two Float48: an odd m of
  // a few bits times an odd o such that m * o has 41 bits.
  std::pair<uint64_t, uint64_t> TiedSignificands() {
    const int width = Between(2, 20);
    const uint64_t m = Bits(width) | 1 | (uint64_t{1} << (width - 1));
    const uint64_t low = ((uint64_t{1} << 40) + m - 1) / m, high = ((uint64_t{1} << 41) - 1) / m;
    uint64_t o = (low + random_() % (high - low + 1)) | 1;
    if (o > high) o -= 2;
    return {o << (40 - Width(o)), m << (40 - Width(m))};
  }

  // 40-bit significands x and y whose exact quotient lies within y^-1 * 2^-k of a point
  // halfway between two Float48 (M / 2^k with M odd, of 41 bits): x * 2^k - M * y = d for a
  // small odd d. Rounded to 53 bits, such a quotient is the halfway point itself.
  std::pair<uint64_t, uint64_t> NearlyHalfwayQuotient() {
    __extension__ using Wide = unsigned __int128;
    for (;;) {
      const uint64_t y = Bits(39) | (uint64_t{1} << 39) | 1;
      uint64_t inverse = y;  // y * y = 1 modulo 8, and each step doubles the bits that agree
      for (int i = 0; i < 5; ++i) inverse *= 2 - y * inverse;
      const int k = Between(40, 41);
      const auto d = static_cast<int64_t>(Bits(20) | 1) * (OneIn(2) ? 1 : -1);
      const uint64_t residue = (0 - static_cast<uint64_t>(d)) * inverse & ((uint64_t{1} << k) - 1);
      if (k == 41 && residue >> 40 == 0) continue;  // M modulo 2^41 is M, and needs 41 bits
      const uint64_t m = residue | (uint64_t{1} << 40);
      const Wide numerator = Wide{m} * y + static_cast<Wide>(d);  // M * y + d, divisible by 2^k
      const auto x = static_cast<uint64_t>(numerator >> k);
      if (x >> 39 == 1) return {x, y};
    }
  }

  static Float48 FromSignificand(bool negative, int exponent, uint64_t significand) {
    return Float48::FromParts(negative, static_cast<uint8_t>(exponent), significand & AllOnes);
  }

 private:
  std::mt19937_64 random_;
};

// Counts the mismatches of one operation and reports the first few in full.
class Judge {
 public:
  explicit Judge(const char* operation, const char* ties = "exact ties")
      : operation_(operation), tiesName_(ties) {}

  void Check(Float48 a, Float48 b, Float48 actual, Float48 expected) {
    ++cases_;
    if (expected.IsZero() && !a.IsZero() && !b.IsZero()) ++zeros_;
    if (expected.Exponent() == 255 && expected.Fraction() == AllOnes) ++largest_;
    if (actual.ToBytes() == expected.ToBytes()) return;
    if (++mismatches_ <= 10) {
      ADD_FAILURE() << operation_ << " of " << Hex(a) << " and " << Hex(b) << " gives "
                    << Hex(actual) << ", expected " << Hex(expected);
    }
  }
  void CountTie() { ++ties_; }

  ~Judge() {
    std::printf(
        "%s: %d cases (%d %s, %d zero results of non-zero operands, %d of the largest "
        "magnitude), seed %" PRIu64 " (WIREDEMO_FLOAT48_SEED), %d mismatches\n",
        operation_, cases_, ties_, tiesName_, zeros_, largest_, Seed(), mismatches_);
    EXPECT_EQ(mismatches_, 0) << operation_;
  }

 private:
  const char* operation_;
  const char* tiesName_;
  int cases_ = 0, ties_ = 0, zeros_ = 0, largest_ = 0, mismatches_ = 0;
};

class Float48MpfrTest : public testing::Test {
 protected:
  MpfrValue left_{40}, right_{40}, exact_{128};

  void Load(Float48 a, Float48 b) {
    SetFromFloat48(left_, a);
    SetFromFloat48(right_, b);
  }
};

TEST_F(Float48MpfrTest, MultiplyRoundsTheExactProduct) {
  Operands operands(0x6D756C);
  Judge judge("multiply");
  for (int i = 0; i < CasesPerOperation; ++i) {
    Float48 a = operands.Any(), b = operands.Any();
    switch (operands.Between(0, 9)) {
      case 0: {  // an exact tie
        const auto [x, y] = operands.TiedSignificands();
        a = Operands::FromSignificand(operands.Bits(1), operands.Between(1, 255), x);
        b = Operands::FromSignificand(operands.Bits(1), operands.Between(1, 255), y);
        break;
      }
      case 1: {  // a result next to the smallest or the largest magnitude
        const int target = operands.OneIn(2) ? operands.Between(-1, 2) : operands.Between(253, 257);
        const int exponent = target + 128 - a.Exponent() + operands.Between(-1, 1);
        b = operands.WithExponent(a.IsZero() || exponent < 1 || exponent > 255 ? 129 : exponent);
        break;
      }
      default:
        break;
    }
    Load(a, b);
    mpfr_mul(exact_, left_, right_, MPFR_RNDN);  // exact at 128 bits
    if (IsTie(exact_)) judge.CountTie();
    judge.Check(a, b, a * b, NearestAway(mpfr_mul, left_, right_));
  }
}

// A quotient of two 40-bit significands is never exactly halfway; the ties counted here are
// the quotients that are halfway once rounded to 53 bits, built on purpose.
TEST_F(Float48MpfrTest, DivideRoundsTheExactQuotient) {
  Operands operands(0x646976);
  Judge judge("divide", "quotients halfway at 53 bits");
  for (int i = 0; i < CasesPerOperation; ++i) {
    Float48 a = operands.Any(), b = operands.Any();
    switch (operands.Between(0, 9)) {
      case 0: {  // an exact quotient: a = b * q with few enough bits
        const uint64_t y = operands.Bits(operands.Between(1, 20)) | 1;
        const uint64_t q = operands.Bits(operands.Between(1, 20)) | 1;
        const uint64_t x = y * q;
        a = Operands::FromSignificand(operands.Bits(1), operands.Between(1, 255),
                                      x << (40 - Width(x)));
        b = Operands::FromSignificand(operands.Bits(1), operands.Between(1, 255),
                                      y << (40 - Width(y)));
        break;
      }
      case 1: {  // a result next to the smallest or the largest magnitude
        const int target = operands.OneIn(2) ? operands.Between(-1, 2) : operands.Between(253, 257);
        const int exponent = a.Exponent() + 128 - target + operands.Between(-1, 1);
        b = operands.WithExponent(a.IsZero() || exponent < 1 || exponent > 255 ? 129 : exponent);
        break;
      }
      case 2:
        b = Float48();
        break;
      case 3: {  // a quotient whose 53-bit rounding lies halfway between two Float48
        const auto [x, y] = operands.NearlyHalfwayQuotient();
        a = Operands::FromSignificand(operands.Bits(1), operands.Between(1, 255), x);
        b = Operands::FromSignificand(operands.Bits(1), operands.Between(1, 255), y);
        break;
      }
      default:
        break;
    }
    const Float48 actual = a / b;
    if (b.IsZero()) {
      judge.Check(a, b, actual, a.IsZero() ? Float48() : Float48::Largest(a.Negative()));
      continue;
    }
    Load(a, b);
    MpfrValue at53(53);
    mpfr_div(at53, left_, right_, MPFR_RNDN);
    if (IsTie(at53)) judge.CountTie();
    judge.Check(a, b, actual, NearestAway(mpfr_div, left_, right_));
  }
}

void CheckSums(bool subtract) {
  Operands operands(subtract ? 0x737562 : 0x616464);
  Judge judge(subtract ? "subtract" : "add");
  for (int i = 0; i < CasesPerOperation; ++i) {
    Float48 a, b;
    switch (operands.Between(0, 9)) {
      case 0:
      case 1: {  // the same magnitude or nearly, either sign: cancellation
        a = operands.Any();
        const uint64_t nudge = operands.Bits(operands.Between(0, 12));
        const uint64_t fraction = operands.OneIn(2) ? a.Fraction() + nudge : a.Fraction() - nudge;
        b = Float48::FromParts(operands.Bits(1), a.Exponent(), fraction & AllOnes);
        if (operands.OneIn(4) && a.Exponent() > 1) {
          b = Float48::FromParts(operands.Bits(1), static_cast<uint8_t>(a.Exponent() - 1), AllOnes);
        }
        break;
      }
      case 2:  // whatever two operands
        a = operands.Any();
        b = operands.Any();
        break;
      default: {  // exponents 0 to 45 apart, at any height
        const int gap = operands.Between(0, 45);
        const int high = operands.Between(1 + gap, 255);
        a = operands.WithExponent(high);
        b = operands.WithExponent(high - gap);
        if (operands.OneIn(2)) std::swap(a, b);
        break;
      }
    }
    bool tie = false;
    const Float48 expected = AlignedSum(a, b, subtract, &tie);
    if (tie) judge.CountTie();
    judge.Check(a, b, subtract ? a - b : a + b, expected);
  }
}

TEST_F(Float48MpfrTest, AddRoundsTheAlignedSum) { CheckSums(false); }
TEST_F(Float48MpfrTest, SubtractRoundsTheAlignedDifference) { CheckSums(true); }

// Float48Lanes, two operations at a time in doubles, gives the operators' bits or notes a
// miss: on operands where the doubles are used, with exact and 53-bit ties, exponents 0 to 45
// apart and cancellations, and on operands from anywhere, which must be noted where they
// leave that range. A good share of them must not be noted, or the test would show nothing.
TEST_F(Float48MpfrTest, LanesGiveTheOperatorsBitsOrNoteAMiss) {
  constexpr int Low = -40, High = 60;
  Operands operands(0x6C616E);
  const auto inRange = [&] { return operands.Between(Float48::Bias + Low, Float48::Bias + High); };
  const auto pair = [&](int operation) -> std::pair<Float48, Float48> {
    const bool sign = operands.Bits(1) != 0, otherSign = operands.Bits(1) != 0;
    switch (operation == 2 ? operands.Between(0, 9) : operands.Between(0, 4)) {
      case 0:
        return {operands.Any(), operands.Any()};
      case 1:
        if (operation == 0) {
          const auto [x, y] = operands.TiedSignificands();
          return {Operands::FromSignificand(sign, inRange(), x),
                  Operands::FromSignificand(otherSign, inRange(), y)};
        }
        if (operation == 1) {
          const auto [x, y] = operands.NearlyHalfwayQuotient();
          return {Operands::FromSignificand(sign, inRange(), x),
                  Operands::FromSignificand(otherSign, inRange(), y)};
        }
        [[fallthrough]];
      case 2: {  // the same magnitude or nearly, either sign
        const Float48 a = operands.WithExponent(inRange());
        const uint64_t nudge = operands.Bits(operands.Between(0, 12));
        return {a, Float48::FromParts(otherSign, a.Exponent(), (a.Fraction() + nudge) & AllOnes)};
      }
      default: {  // exponents 0 to 45 apart
        const int high = operands.Between(Float48::Bias + Low + 45, Float48::Bias + High);
        return {operands.WithExponent(high), operands.WithExponent(high - operands.Between(0, 45))};
      }
    }
  };
  const char* const names[] = {"multiply", "divide", "add"};
  for (int operation = 0; operation < 3; ++operation) {
    SCOPED_TRACE(names[operation]);
    int cases = 0, noted = 0, mismatches = 0;
    for (int i = 0; i < CasesPerOperation / 4; ++i) {
      const auto [a0, b0] = pair(operation);
      const auto [a1, b1] = pair(operation);
      Float48Lanes lanes;
      const Float48Lanes::Operand a = lanes.Load(a0, a1, Low, High);
      const Float48Lanes::Operand b = lanes.Load(b0, b1, Low, High);
      const Float48Lanes::Values result = operation == 0   ? lanes.Multiply(a, b)
                                          : operation == 1 ? lanes.Divide(a.Value, b.Value)
                                                           : lanes.Add(a.Value, b.Value);
      cases += 2;
      if (lanes.Missed()) {
        noted += 2;
        continue;
      }
      Float48 r0, r1;
      Float48Lanes::Store(result, r0, r1);
      const Float48 expected[] = {operation == 0   ? a0 * b0
                                  : operation == 1 ? a0 / b0
                                                   : a0 + b0,
                                  operation == 0   ? a1 * b1
                                  : operation == 1 ? a1 / b1
                                                   : a1 + b1};
      const Float48 actual[] = {r0, r1};
      const Float48 left[] = {a0, a1}, right[] = {b0, b1};
      for (int lane = 0; lane < 2; ++lane) {
        if (actual[lane] == expected[lane]) continue;
        if (++mismatches <= 10) {
          ADD_FAILURE() << names[operation] << " of " << Hex(left[lane]) << " and "
                        << Hex(right[lane]) << " gives " << Hex(actual[lane]) << ", expected "
                        << Hex(expected[lane]);
        }
      }
    }
    std::printf("lanes %s: %d cases, %d noted for the exact path, %d mismatches\n",
                names[operation], cases, noted, mismatches);
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(cases - noted, cases / 4);
  }
}

}  // namespace
