// Float48: the 6-byte base-2 floating-point number of all geometry and of the object file.
// Arithmetic is carried out in the 48-bit format itself, so every machine gives the same bits
// and what is written to a file is exactly what the arithmetic produced. Wider types (double,
// 128-bit integers) serve only where they hold the intermediate values exactly.
//
// Layout (byte 0 first): byte 0 the biased exponent E (bias 129, 0 means zero); bytes 1 to 5
// the 39-bit fraction F, least significant byte first, with the sign in bit 7 of byte 5.
// Value = (-1)^S * (1 + F / 2^39) * 2^(E - 129). No infinities, no NaNs, no denormals.
//
// Arithmetic faults have defined results rather than undefined behaviour, because object
// files can lead to them:
// - a result above the largest magnitude becomes the largest magnitude with its sign;
// - x / 0 is the largest magnitude with the sign of x, and 0 / 0 is 0;
// - a result below the smallest magnitude becomes zero;
// - Trunc and Round outside the signed 32-bit range give INT32_MIN or INT32_MAX.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

class Float48 {
 public:
  using Bytes = std::array<uint8_t, 6>;

  static constexpr int Bias = 129;
  static constexpr int FractionBits = 39;
  static constexpr uint64_t FractionMask = (uint64_t{1} << FractionBits) - 1;
  static constexpr uint64_t HiddenBit = uint64_t{1} << FractionBits;

  constexpr Float48() = default;
  // Exact conversion; covers signed 16-bit and unsigned 16-bit values as well.
  constexpr Float48(int32_t value) : bits_(FromInteger(value)) {}  // NOLINT: implicit on purpose

  // Byte 0 = 0 decodes as zero whatever the other bytes hold.
  // The six bytes are read and written as one little-endian integer, its fields then moved.
  static constexpr Float48 FromBytes(const Bytes& bytes) {
    if (bytes[0] == 0) return Float48();
    uint64_t raw = 0;
    for (int i = 5; i >= 0; --i) raw = (raw << 8) | bytes[i];
    return FromBits(((raw & 0xFF) << FractionBits) | ((raw >> 8) & FractionMask) | (raw & SignBit));
  }
  constexpr Bytes ToBytes() const {
    const uint64_t raw = Exponent() | (Fraction() << 8) | (bits_ & SignBit);
    Bytes bytes{};
    for (int i = 0; i < 6; ++i) bytes[i] = static_cast<uint8_t>(raw >> (8 * i));
    return bytes;
  }

  // From sign, biased exponent (1 to 255) and 39-bit fraction; exponent 0 gives zero.
  static constexpr Float48 FromParts(bool negative, uint8_t exponent, uint64_t fraction) {
    if (exponent == 0) return Float48();
    return FromBits((uint64_t{exponent} << FractionBits) | (fraction & FractionMask) |
                    (negative ? SignBit : uint64_t{0}));
  }

  constexpr uint8_t Exponent() const { return static_cast<uint8_t>(bits_ >> FractionBits); }
  constexpr uint64_t Fraction() const { return bits_ & FractionMask; }
  constexpr bool Negative() const { return (bits_ & SignBit) != 0; }
  constexpr bool IsZero() const { return bits_ == 0; }
  // The 40-bit significand with its hidden leading 1 (0 for zero).
  constexpr uint64_t Significand() const { return IsZero() ? 0 : Fraction() | HiddenBit; }

  static constexpr Float48 Largest(bool negative = false) {
    return FromParts(negative, 255, FractionMask);
  }
  static constexpr Float48 Smallest() { return FromParts(false, 1, 0); }

  // Toward zero, and to nearest with halves away from zero.
  constexpr int32_t Trunc() const { return ToInteger(false); }
  constexpr int32_t Round() const { return ToInteger(true); }

  constexpr Float48 operator-() const { return IsZero() ? *this : FromBits(bits_ ^ SignBit); }
  friend constexpr Float48 operator+(Float48 a, Float48 b) { return Add(a, b, false); }
  friend constexpr Float48 operator-(Float48 a, Float48 b) { return Add(a, b, true); }
  friend constexpr Float48 operator*(Float48 a, Float48 b) { return Multiply(a, b); }
  friend constexpr Float48 operator/(Float48 a, Float48 b) { return Divide(a, b); }
  Float48& operator+=(Float48 b) { return *this = *this + b; }
  Float48& operator-=(Float48 b) { return *this = *this - b; }
  Float48& operator*=(Float48 b) { return *this = *this * b; }
  Float48& operator/=(Float48 b) { return *this = *this / b; }

  friend constexpr bool operator==(Float48 a, Float48 b) { return a.bits_ == b.bits_; }
  friend constexpr bool operator<(Float48 a, Float48 b) { return a.OrderKey() < b.OrderKey(); }
  friend constexpr bool operator>(Float48 a, Float48 b) { return b < a; }
  friend constexpr bool operator<=(Float48 a, Float48 b) { return !(b < a); }
  friend constexpr bool operator>=(Float48 a, Float48 b) { return !(a < b); }

  // Sine and cosine of an angle in radians, computed in long double and rounded to the nearest
  // Float48.
  static Float48 Sin(Float48 radians);
  static Float48 Cos(Float48 radians);

  // Exact conversions to and from long double, which holds every Float48 exactly; the way in
  // rounds to nearest with halves away from zero, and saturates or flushes like arithmetic.
  long double ToLongDouble() const;
  static Float48 FromLongDouble(long double value);

  // Decimal text. Parse gives the nearest Float48 to the exact decimal value (halves away from
  // zero): an optional sign, digits with an optional point, an optional exponent ("-1.25e-3").
  // Values beyond the largest magnitude are refused rather than saturated.
  enum class ParseStatus { Ok, Syntax, OutOfRange };
  static ParseStatus Parse(std::string_view text, Float48& value);
  // The fewest significant digits that Parse reads back to the same six bytes.
  std::string ToString() const;

 private:
  friend class Float48Lanes;

  static constexpr uint64_t SignBit = uint64_t{1} << 47;

  // In memory the number is one integer ordered like its magnitude: the fraction in bits 0-38,
  // the exponent above it in bits 39-46, the sign in bit 47. Zero is always all bits clear.
  // Only FromBytes and ToBytes deal in the byte layout.
  uint64_t bits_ = 0;

  static constexpr Float48 FromBits(uint64_t bits) {
    Float48 f;
    f.bits_ = bits;
    return f;
  }

  // Packs a sign, an unbiased scale and a significand in [2^39, 2^40) standing for
  // significand * 2^(exponent - 168), with overflow saturating and underflow flushing.
  static constexpr Float48 Pack(bool negative, int exponent, uint64_t significand) {
    if (exponent < 1) return Float48();
    if (exponent > 255) return Largest(negative);
    return FromBits((static_cast<uint64_t>(exponent) << FractionBits) |
                    (significand & FractionMask) | (negative ? SignBit : uint64_t{0}));
  }

  // Rounds value * 2^(exponent - 168), value of any width up to 64 bits and not zero, to a
  // 40-bit significand with halves away from zero, and packs it.
  static constexpr Float48 RoundAndPack(bool negative, int exponent, uint64_t value) {
    const int width = 64 - __builtin_clzll(value);
    if (width <= 40) return Pack(negative, exponent - (40 - width), value << (40 - width));
    const int shift = width - 40;
    uint64_t significand = (value >> shift) + ((value >> (shift - 1)) & 1);
    if (significand >> 40) {
      significand >>= 1;
      ++exponent;
    }
    return Pack(negative, exponent + shift, significand);
  }

  // Packs a sign bit and a magnitude given as (E - 1) * 2^39 + significand, the significand
  // in [2^39, 2^40], which is the magnitude's bits: a significand rounded up to 2^40 carries
  // into the exponent by itself. Exponents below 1 flush to zero and above 255 saturate.
  static constexpr Float48 PackMagnitude(uint64_t sign, int64_t magnitude) {
    constexpr int64_t smallest = int64_t{1} << FractionBits;  // exponent 1, fraction 0
    if (static_cast<uint64_t>(magnitude - smallest) >= SignBit - smallest) {
      return magnitude < smallest ? Float48() : Largest(sign != 0);
    }
    return FromBits(static_cast<uint64_t>(magnitude) | sign);
  }
  static constexpr int64_t Magnitude(int64_t exponent, uint64_t significand) {
    return (exponent - 1) * (int64_t{1} << FractionBits) + static_cast<int64_t>(significand);
  }

  static constexpr uint64_t FromInteger(int32_t value) {
    if (value == 0) return 0;
    const bool negative = value < 0;
    const uint64_t magnitude =
        negative ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(value))
                 : static_cast<uint64_t>(value);
    return RoundAndPack(negative, 168, magnitude).bits_;
  }

  constexpr int64_t OrderKey() const {
    const auto magnitude = static_cast<int64_t>(bits_ & ~SignBit);
    return Negative() ? -magnitude : magnitude;
  }

  constexpr int32_t ToInteger(bool round) const {
    if (IsZero()) return 0;
    const int e = Exponent() - Bias;  // |value| = significand * 2^(e - 39)
    if (e < (round ? -1 : 0)) return 0;
    if (e >= 32) return Negative() ? INT32_MIN : INT32_MAX;
    const int shift = 39 - e;  // 8 to 40
    uint64_t magnitude = Significand() >> shift;
    if (round) magnitude += (Significand() >> (shift - 1)) & 1;
    if (Negative()) {
      return magnitude >= uint64_t{1} << 31 ? INT32_MIN : -static_cast<int32_t>(magnitude);
    }
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
  }

  // Sums and quotients are formed with doubles, where a double holds exactly what the 48-bit
  // arithmetic needs, so every machine still gives the same bits. A magnitude's bits shifted
  // up by 13 are a double's exponent field and fraction; 512 is added to the exponent so that
  // no sum or quotient comes near the double's subnormal range. Shifted back down by 13 after
  // rounding, a double's bits are a magnitude again with its exponent as high. A double's
  // addition and division, its normalisation done in hardware, are cheaper than the same in
  // integers, and need no branches that depend on the operands' signs or sizes, which vary
  // at random in geometry.
  static_assert(std::numeric_limits<double>::is_iec559 &&
                std::numeric_limits<double>::digits == 53);
  static constexpr uint64_t DoubleExponentBias = uint64_t{512} << 52;
  // The web build's libc++ (Emscripten 3.1) has no std::bit_cast; its compiler has the
  // builtin that the standard one is made of.
  template <typename To, typename From>
  static constexpr To BitCast(From from) {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    return __builtin_bit_cast(To, from);
#endif
  }
  static constexpr double AsDouble(uint64_t magnitude) {
    return BitCast<double>((magnitude << 13) + DoubleExponentBias);
  }
  // A positive double's bits, rounded on the first of the 13 dropped bits with the carry
  // running into the exponent, as a magnitude whose exponent is the given amount too high.
  static constexpr int64_t RoundedMagnitude(uint64_t bits, int64_t exponentExcess) {
    return static_cast<int64_t>((bits + 0x1000) >> 13) - (exponentExcess << FractionBits);
  }

  // Sums align the operand of smaller exponent to the other keeping 8 bits below its last
  // place; further bits are dropped before the exact sum is rounded.
  static constexpr Float48 Add(Float48 a, Float48 b, bool subtract) {
    if (b.IsZero()) return a;
    if (a.IsZero()) return subtract ? -b : b;
    if (subtract) b.bits_ ^= SignBit;
    // Without the sign the bits order the magnitudes.
    const uint64_t magnitudeA = a.bits_ & ~SignBit, magnitudeB = b.bits_ & ~SignBit;
    const bool swap = magnitudeB > magnitudeA;
    const uint64_t larger = swap ? magnitudeB : magnitudeA;
    const uint64_t smaller = swap ? magnitudeA : magnitudeB;
    const uint64_t sign = (swap ? b.bits_ : a.bits_) & SignBit;
    const int gap =
        static_cast<int>(larger >> FractionBits) - static_cast<int>(smaller >> FractionBits);
    if (gap >= 41) return FromBits(larger | sign);
    // Of the smaller's 53-bit double significand the lowest 5 + gap bits lie below the 8 kept
    // under the larger's last place. The exact sum then needs 49 bits at most, so the double
    // sum is exact; it is not negative, the larger being the larger. Zero and sums below the
    // smallest magnitude round to magnitudes below it too.
    const uint64_t truncated = (smaller << 13) & (~uint64_t{0} << (5 + gap));
    const uint64_t differ = ((a.bits_ ^ b.bits_) & SignBit) << 16;  // the double's sign bit
    const double aligned = BitCast<double>((truncated + DoubleExponentBias) | differ);
    const auto sum = BitCast<uint64_t>(AsDouble(larger) + aligned);
    return PackMagnitude(sign, RoundedMagnitude(sum, 512));
  }

  static constexpr Float48 Multiply(Float48 a, Float48 b) {
    if (a.IsZero() || b.IsZero()) return Float48();
    // The significands moved to the top of 64 bits: the fraction shifted up, the hidden bit
    // over what is left of the exponent. The high half of their product, floor(x * y / 2^16),
    // is in [2^62, 2^64).
    const uint64_t x = (a.bits_ << 24) | (uint64_t{1} << 63);
    const uint64_t y = (b.bits_ << 24) | (uint64_t{1} << 63);
    __extension__ using Wide = unsigned __int128;
    const auto high = static_cast<uint64_t>((Wide{x} * y) >> 64);
    const int over = static_cast<int>(high >> 63);  // x * y is 2^79 or more
    // The leading bit at 63, the 40 kept bits end at bit 24 and bit 23 decides the rounding;
    // rounding needs no bits below it, as halves go away from zero.
    const uint64_t significand = (((high << (1 - over)) >> 23) + 1) >> 1;
    return PackMagnitude((a.bits_ ^ b.bits_) & SignBit,
                         Magnitude(a.Exponent() + b.Exponent() - 129 + over, significand));
  }

  static constexpr Float48 Divide(Float48 a, Float48 b) {
    if (b.IsZero()) return a.IsZero() ? Float48() : Largest(a.Negative());
    if (a.IsZero()) return Float48();
    // The double quotient of the two magnitudes is the exact quotient rounded to 53 bits; its
    // exponent is the difference of theirs. Rounding it again to 40 bits gives what rounding
    // the exact quotient gives, unless it lies exactly halfway: the exact quotient, never
    // halfway itself, may then lie on either side.
    const auto quotient =
        BitCast<uint64_t>(AsDouble(a.bits_ & ~SignBit) / AsDouble(b.bits_ & ~SignBit));
    if ((quotient & 0x1FFF) == 0x1000) return DivideExactly(a, b);
    // The biases cancel: the double is the quotient itself, its exponent field E + 894.
    return PackMagnitude((a.bits_ ^ b.bits_) & SignBit, RoundedMagnitude(quotient, 894));
  }

  // Division in integers alone, for the quotients whose double lies halfway.
  static constexpr Float48 DivideExactly(Float48 a, Float48 b) {
    // quotient = floor(x * 2^41 / y) in (2^40, 2^42). A double division gives it to within
    // one either way (its error there is below 2^-11), and the remainder, exact in 64 bits
    // wrapping around as its size is far below 2^63, corrects it.
    const uint64_t x = a.Significand(), y = b.Significand();
    uint64_t quotient = static_cast<uint64_t>(
        static_cast<int64_t>(static_cast<double>(x) * 0x1p41 / static_cast<double>(y)));
    const auto remainder = static_cast<int64_t>((x << 41) - quotient * y);
    quotient = quotient - (remainder < 0) + (remainder >= static_cast<int64_t>(y));
    // Rounding the floor of the exact quotient on its first dropped bit rounds the exact
    // quotient, halves away from zero.
    const int over = static_cast<int>(quotient >> 41);  // x / y is 1 or more
    const uint64_t significand = ((quotient >> over) + 1) >> 1;
    return PackMagnitude((a.bits_ ^ b.bits_) & SignBit,
                         Magnitude(a.Exponent() - b.Exponent() + 128 + over, significand));
  }
};

// Where a 32-bit result is stored in a 16-bit field, its low 16 bits are kept.
constexpr int16_t Low16(int32_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF));
}
