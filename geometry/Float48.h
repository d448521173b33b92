// Float48: the 6-byte base-2 floating-point number of all geometry and of the object file.
// Arithmetic is carried out in the 48-bit format itself, so every machine gives the same bits
// and what is written to a file is exactly what the arithmetic produced.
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
#include <cstdint>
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
  static constexpr Float48 FromBytes(const Bytes& bytes) {
    if (bytes[0] == 0) return Float48();
    uint64_t bits = 0;
    for (int i = 5; i >= 0; --i) bits = (bits << 8) | bytes[i];
    return FromBits(bits);
  }
  constexpr Bytes ToBytes() const {
    Bytes bytes{};
    for (int i = 0; i < 6; ++i) bytes[i] = static_cast<uint8_t>(bits_ >> (8 * i));
    return bytes;
  }

  // From sign, biased exponent (1 to 255) and 39-bit fraction; exponent 0 gives zero.
  static constexpr Float48 FromParts(bool negative, uint8_t exponent, uint64_t fraction) {
    if (exponent == 0) return Float48();
    return FromBits(exponent | ((fraction & FractionMask) << 8) |
                    (negative ? SignBit : uint64_t{0}));
  }

  constexpr uint8_t Exponent() const { return static_cast<uint8_t>(bits_ & 0xFF); }
  constexpr uint64_t Fraction() const { return (bits_ >> 8) & FractionMask; }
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

  constexpr Float48 operator-() const {
    return IsZero() ? *this : FromBits(bits_ ^ SignBit);
  }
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
  static constexpr uint64_t SignBit = uint64_t{1} << 47;

  // The six bytes as one little-endian integer; zero is always all bits clear.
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
    return FromBits(static_cast<uint64_t>(exponent) | ((significand & FractionMask) << 8) |
                    (negative ? SignBit : uint64_t{0}));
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

  static constexpr uint64_t FromInteger(int32_t value) {
    if (value == 0) return 0;
    const bool negative = value < 0;
    const uint64_t magnitude =
        negative ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(value))
                 : static_cast<uint64_t>(value);
    return RoundAndPack(negative, 168, magnitude).bits_;
  }

  // Magnitude in bits 0-46 ordered by exponent then fraction, sign applied on top.
  constexpr int64_t OrderKey() const {
    const int64_t magnitude = static_cast<int64_t>((Fraction()) | (uint64_t{Exponent()} << 39));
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
      return magnitude >= uint64_t{1} << 31 ? INT32_MIN
                                            : -static_cast<int32_t>(magnitude);
    }
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
  }

  // Sums align the operand of smaller exponent to the other keeping 8 bits below its last
  // place; further bits are dropped before the exact sum is rounded.
  static constexpr Float48 Add(Float48 a, Float48 b, bool subtract) {
    if (subtract) b = -b;
    if (b.IsZero()) return a;
    if (a.IsZero()) return b;
    if (b.Exponent() > a.Exponent() ||
        (b.Exponent() == a.Exponent() && b.Fraction() > a.Fraction())) {
      const Float48 t = a;
      a = b;
      b = t;
    }
    const int gap = a.Exponent() - b.Exponent();
    if (gap >= 41) return a;
    const uint64_t larger = a.Significand() << 8;
    const uint64_t smaller = (b.Significand() << 8) >> gap;
    const uint64_t sum = a.Negative() == b.Negative() ? larger + smaller : larger - smaller;
    if (sum == 0) return Float48();
    return RoundAndPack(a.Negative(), a.Exponent() - 8, sum);
  }

  static constexpr Float48 Multiply(Float48 a, Float48 b) {
    if (a.IsZero() || b.IsZero()) return Float48();
    const bool negative = a.Negative() != b.Negative();
    // Each significand is split so the 80-bit product is formed exactly in 64-bit pieces.
    const uint64_t x = a.Significand(), y = b.Significand();
    const uint64_t xl = x & 0xFFFFF, xh = x >> 20, yl = y & 0xFFFFF, yh = y >> 20;
    const uint64_t low = xl * yl;                    // < 2^40, weight 2^0
    const uint64_t middle = xl * yh + xh * yl;       // < 2^41, weight 2^20
    const uint64_t high = xh * yh;                   // < 2^40, weight 2^40
    // product = high * 2^40 + middle * 2^20 + low, in [2^78, 2^80).
    const uint64_t lowPart = low + ((middle & 0xFFFFF) << 20);      // < 2^41
    const uint64_t upper = high + (middle >> 20) + (lowPart >> 40);  // product >> 40
    const uint64_t rest = lowPart & ((uint64_t{1} << 40) - 1);       // product mod 2^40
    // upper is in [2^38, 2^40): keep 40 significant bits and round on the first dropped one.
    int exponent = a.Exponent() + b.Exponent() - 168;
    uint64_t significand;
    if (upper >> 39) {
      significand = upper + (rest >> 39);
      exponent += 40;
    } else {
      significand = (upper << 1) | (rest >> 39);
      significand += (rest >> 38) & 1;
      exponent += 39;
    }
    if (significand >> 40) {
      significand >>= 1;
      ++exponent;
    }
    return Pack(negative, exponent, significand);
  }

  static constexpr Float48 Divide(Float48 a, Float48 b) {
    const bool negative = a.Negative() != b.Negative();
    if (b.IsZero()) return a.IsZero() ? Float48() : Largest(a.Negative());
    if (a.IsZero()) return Float48();
    // quotient = floor(x * 2^41 / y) in (2^40, 2^42), in two 64-bit long-division steps.
    const uint64_t x = a.Significand(), y = b.Significand();
    const uint64_t first = (x << 23) / y;
    const uint64_t remainder = (x << 23) % y;
    const uint64_t quotient = (first << 18) | ((remainder << 18) / y);
    // Rounding the floor of the exact quotient on its first dropped bit rounds the exact
    // quotient, halves away from zero.
    const int shift = (quotient >> 41) ? 2 : 1;
    uint64_t significand = (quotient >> shift) + ((quotient >> (shift - 1)) & 1);
    int exponent = a.Exponent() - b.Exponent() + 127 + shift;
    if (significand >> 40) {
      significand >>= 1;
      ++exponent;
    }
    return Pack(negative, exponent, significand);
  }
};

// Where a 32-bit result is stored in a 16-bit field, its low 16 bits are kept.
constexpr int16_t Low16(int32_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF));
}
