// Float48Lanes: chains of Float48 operations two at a time in doubles, for the many-point forms
// of mapping and projecting (TransformPoints, ProjectPoints).
#pragma once

#include <cstdint>

#include "Float48.h"

// Chains of Float48 operations on two numbers at a time, each carried as the double equal to
// it, for mapping many points: each operation rounds as Float48's own does, without packing,
// unpacking and range checks between them, and two at once in the processor's vector
// registers. The chain's operands are checked to lie where no result can leave the format's
// range, so that the double's range stands in for the format's; each operation notes the rare
// result that only the exact path gets right, and where any was noted the caller works the
// chain again with Float48's operators.
class Float48Lanes {
 public:
  using Values = double __attribute__((vector_size(16)));
  // Four 32-bit words, two to a lane.
  using Words = uint32_t __attribute__((vector_size(16)));
  // Short has all bits of a lane's low word set where the number is zero or has 13
  // significant bits or fewer: its product with any number is an exact double.
  struct Operand {
    Values Value;
    Words Short;
  };

  // Two numbers as doubles, whose exponent fields are E + 894. One that is not zero and lies
  // outside 2^low to 2^high is noted as a miss.
  Operand Load(Float48 a, Float48 b, int low, int high) {
    const Bits bits{a.bits_, b.bits_};
    const Words exponent = BitCast<Words>(bits) & HighWord(0xFF << 7);
    const Words zero = exponent == 0;
    missed_ |= ~zero & ((exponent < HighWord(static_cast<uint32_t>(low + Float48::Bias) << 7)) |
                        (exponent > HighWord(static_cast<uint32_t>(high + Float48::Bias) << 7)));
    const auto nonZero = BitCast<Bits>(~__builtin_shufflevector(zero, zero, 1, 1, 3, 3));
    const Bits magnitude = ((bits & ~Float48::SignBit) << 13) + DoubleOffset;
    const Bits value = (magnitude & nonZero) | ((bits & Float48::SignBit) << 16);
    return {BitCast<Values>(value), (BitCast<Words>(bits) & LowWord((1 << 27) - 1)) == 0};
  }
  // The numbers of two doubles that the operations gave: zero of either sign, or 40
  // significant bits within the format's range.
  static void Store(Values values, Float48& a, Float48& b) {
    const auto bits = BitCast<Bits>(values);
    const Bits magnitude = bits & ~(uint64_t{1} << 63);
    const Words zero = BitCast<Words>(magnitude) == 0;
    const auto nonZero = BitCast<Bits>(~__builtin_shufflevector(zero, zero, 1, 1, 3, 3));
    const Bits number =
        (((magnitude - DoubleOffset) >> 13) | ((bits >> 16) & Float48::SignBit)) & nonZero;
    a.bits_ = number[0];
    b.bits_ = number[1];
  }

  // A result as the operand of another operation, not known to be short.
  static Operand Result(Values value) { return {value, Words{}}; }

  // The first lane in both, the second in both, or the first of one and the second of another.
  static Operand Firsts(Operand x) {
    return {__builtin_shufflevector(x.Value, x.Value, 0, 0),
            __builtin_shufflevector(x.Short, x.Short, 0, 1, 0, 1)};
  }
  static Operand Seconds(Operand x) {
    return {__builtin_shufflevector(x.Value, x.Value, 1, 1),
            __builtin_shufflevector(x.Short, x.Short, 2, 3, 2, 3)};
  }

  // The double is the exact product rounded to 53 bits; rounding it again to 40 gives what
  // rounding the exact product gives unless it lies exactly halfway. A product that is an
  // exact double is then a true half, which rounds away from zero as it should; integer
  // coordinates and entries like 1.5 give such halves often.
  Values Multiply(Operand a, Operand b) {
    const auto product = BitCast<Bits>(a.Value * b.Value);
    missed_ |=
        ~(a.Short | b.Short) & ((BitCast<Words>(product) & LowWord(0x1FFF)) == LowWord(0x1000, 1));
    return Round(product);
  }

  // The double sum is exact wherever the alignment drops no bit, that is where the exponents
  // are 8 apart or less. Further apart, the aligned sum lies on a grid of 1/64 of the
  // result's half units or finer, so the sum of the doubles rounds to the same number unless
  // the aligned sum is a half itself and the dropped bits pull the exact sum below it, or the
  // double lands on a half the exact sum is not: a double within 64 units of its last place of
  // a half needs the exact path. Exponents exactly 41 apart are the one distance where the
  // rule keeps the larger operand as it is yet rounding the sum may not, next to a power of 2.
  Values Add(Values a, Values b) {
    const auto sum = BitCast<Bits>(a + b);
    // The exponent fields, times 16, in the top 16 bits of each lane.
    const Shorts exponentA = BitCast<Shorts>(a) & TopShort(0x7FF0);
    const Shorts exponentB = BitCast<Shorts>(b) & TopShort(0x7FF0);
    const Shorts difference = exponentA - exponentB, negative = difference >> 15;
    const Shorts gap = (difference ^ negative) - negative;
    const auto apart = BitCast<Words>(gap > (8 << 4));
    const auto fortyOne = BitCast<Words>(gap == (41 << 4));
    const Words nearHalf =
        ((BitCast<Words>(sum) + LowWord(0x40)) & LowWord(0x1F80)) == LowWord(0x1000, 1);
    missed_ |= (apart & BitCast<Words>(BitCast<Bits>(nearHalf) << 48)) | fortyOne;
    return Round(sum);
  }

  // As Float48's own, a quotient whose double lies halfway needs the exact path, and so does
  // one of a zero divisor, which is no double of the format's range.
  Values Divide(Values a, Values b) {
    const auto quotient = BitCast<Bits>(a / b);
    const Words words = BitCast<Words>(quotient);
    missed_ |= ((words & LowWord(0x1FFF)) == LowWord(0x1000, 1)) |
               ((words & HighWord(0x7FF00000)) == LowWord(1, 0x7FF00000));
    return Round(quotient);
  }

  // Float48's Round of each, to nearest with halves away from zero and INT32_MIN or INT32_MAX
  // outside 32 bits, in the first two words. Adding a half is exact where the number has a
  // unit or more, and cannot reach the next integer where it has less.
  static Words Round32(Values values) {
    const Values half =
        BitCast<Values>((BitCast<Bits>(values) & (uint64_t{1} << 63)) | BitCast<uint64_t>(0.5));
    const Values rounded = Clamp(values + half, -2147483648.0, 2147483647.0);
    using Integers = int32_t __attribute__((vector_size(8)));
    const auto integers = __builtin_convertvector(rounded, Integers);
    return Words{static_cast<uint32_t>(integers[0]), static_cast<uint32_t>(integers[1]), 0, 0};
  }

  bool Missed() const {
    const auto bits = BitCast<Bits>(missed_);
    return (bits[0] | bits[1]) != 0;
  }

 private:
  using Bits = uint64_t __attribute__((vector_size(16)));
  using Shorts = int16_t __attribute__((vector_size(16)));

  static constexpr uint64_t DoubleOffset = uint64_t{894} << 52;

  template <typename To, typename From>
  static constexpr To BitCast(From from) {
    return Float48::BitCast<To>(from);
  }
  // A value for the low 32 bits of each double and another for the high 32.
  static constexpr Words LowWord(uint32_t low, uint32_t high = 0) {
    return Words{low, high, low, high};
  }
  static constexpr Words HighWord(uint32_t high) { return Words{0, high, 0, high}; }
  static constexpr Shorts TopShort(int16_t top) { return Shorts{0, 0, 0, top, 0, 0, 0, top}; }

  static Values Clamp(Values values, double low, double high) {
    const auto below = BitCast<Bits>(values < low), above = BitCast<Bits>(values > high);
    const Bits bits = (BitCast<Bits>(values) & ~(below | above)) |
                      (BitCast<Bits>(Values{low, low}) & below) |
                      (BitCast<Bits>(Values{high, high}) & above);
    return BitCast<Values>(bits);
  }

  // On the first of the 13 dropped bits, halves away from zero, the carry running into the
  // exponent.
  static Values Round(Bits bits) { return BitCast<Values>((bits + 0x1000) & ~uint64_t{0x1FFF}); }

  Words missed_{};
};
