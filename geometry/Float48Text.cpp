// Decimal text of Float48: exact reading of decimal strings and shortest round-trip writing,
// both done in integers so that no wider floating type rounds first, and the quick reading
// through the library's correctly rounded double wherever that gives the same result.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "Float48.h"

namespace {

// Significant digits kept exactly when reading. Every Float48 and every midpoint between two
// neighbouring ones (the places where rounding changes its mind) is m * 2^k with m below 2^41,
// whose decimal expansion has at most 131 significant digits. A text cut after more digits
// than that therefore lies on the same side of every such point as the whole text, or on the
// point itself when the whole text is just above it, which reads the same because halves go
// up. So the digits beyond the kept ones cannot change the result, whatever they are.
constexpr int MaxDigits = 256;

// Decimal exponents of the leading digit that are worked out exactly. 10^39 is above the
// largest magnitude, and 10^-40 below everything that rounds to the smallest one.
constexpr int64_t MaxLeadExponent = 38;
constexpr int64_t MinLeadExponent = -40;

// Counters and exponents stop growing here: a text would need this many characters before
// the clamp could change a result, far more than fits in memory.
constexpr int64_t CountLimit = 100'000'000'000'000'000;

constexpr void CountUp(int64_t& count) {
  if (count < CountLimit) ++count;
}

// An upper bound on the bits of 10^n (log2 10 < 3.322).
constexpr int BitsOfPow10(int64_t n) { return static_cast<int>(n * 3322 / 1000 + 1); }

// A fixed-capacity unsigned integer for the exact reading, 32-bit limbs, least significant
// first.
class BigUnsigned {
 public:
  static constexpr int Capacity = 40;

  explicit BigUnsigned(uint32_t value = 0) {
    if (value != 0) limbs_[size_++] = value;
  }

  bool IsZero() const { return size_ == 0; }

  int BitLength() const {
    if (size_ == 0) return 0;
    return 32 * (size_ - 1) + (32 - __builtin_clz(limbs_[size_ - 1]));
  }

  // *this = *this * factor + addend.
  void MultiplyAdd(uint32_t factor, uint32_t addend) {
    uint64_t carry = addend;
    for (int i = 0; i < size_; ++i) {
      const uint64_t t = uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    Push(carry);
  }

  void MultiplyPow10(int64_t n) {
    for (; n >= 9; n -= 9) MultiplyAdd(1'000'000'000, 0);
    uint32_t factor = 1;
    for (; n > 0; --n) factor *= 10;
    MultiplyAdd(factor, 0);
  }

  void ShiftLeft(int bits) {
    if (size_ == 0 || bits <= 0) return;
    const int limbShift = bits / 32, bitShift = bits % 32;
    if (size_ + limbShift + 1 > Capacity) return;  // out of reach of Parse's bounds
    const uint32_t top = bitShift == 0 ? 0 : limbs_[size_ - 1] >> (32 - bitShift);
    for (int i = size_ - 1; i >= 0; --i) {
      const uint32_t below = (bitShift == 0 || i == 0) ? 0 : limbs_[i - 1] >> (32 - bitShift);
      limbs_[i + limbShift] = (bitShift == 0 ? limbs_[i] : limbs_[i] << bitShift) | below;
    }
    std::fill(limbs_.begin(), limbs_.begin() + limbShift, 0u);
    size_ += limbShift;
    Push(top);
  }

  void ShiftRightOne() {
    for (int i = 0; i < size_; ++i) {
      const uint32_t above = i + 1 < size_ ? limbs_[i + 1] << 31 : 0;
      limbs_[i] = (limbs_[i] >> 1) | above;
    }
    Trim();
  }

  friend bool operator>=(const BigUnsigned& a, const BigUnsigned& b) {
    if (a.size_ != b.size_) return a.size_ > b.size_;
    for (int i = a.size_ - 1; i >= 0; --i) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] > b.limbs_[i];
    }
    return true;
  }

  // *this -= b, for b not above *this.
  void Subtract(const BigUnsigned& b) {
    int64_t borrow = 0;
    for (int i = 0; i < size_; ++i) {
      int64_t t = int64_t{limbs_[i]} - borrow - (i < b.size_ ? int64_t{b.limbs_[i]} : 0);
      borrow = t < 0 ? 1 : 0;
      if (t < 0) t += int64_t{1} << 32;
      limbs_[i] = static_cast<uint32_t>(t);
    }
    Trim();
  }

 private:
  std::array<uint32_t, Capacity> limbs_{};
  int size_ = 0;

  void Push(uint64_t carry) {
    if (carry != 0 && size_ < Capacity) limbs_[size_++] = static_cast<uint32_t>(carry);
  }
  void Trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }
};

// The widest number of the reading: the kept digits times 2^s, s up to 42 plus the bits of
// the smallest leading power 10^MinLeadExponent; and the divisor shifted by 41 bits.
static_assert(BigUnsigned::Capacity * 32 >=
              BitsOfPow10(MaxDigits) + 43 + BitsOfPow10(1 - MinLeadExponent) + 32);
static_assert(BigUnsigned::Capacity * 32 >= BitsOfPow10(MaxDigits - MinLeadExponent) + 41 + 32);

// floor(numerator / divisor) for a quotient known to be below 2^42, by binary long division.
uint64_t SmallQuotient(BigUnsigned numerator, BigUnsigned divisor) {
  divisor.ShiftLeft(41);
  uint64_t quotient = 0;
  for (int bit = 41; bit >= 0; --bit) {
    if (numerator >= divisor) {
      numerator.Subtract(divisor);
      quotient |= uint64_t{1} << bit;
    }
    divisor.ShiftRightOne();
  }
  return quotient;
}

// The decimal digits of value * 2^scale when scale >= 0, or of value * 5^-scale when it is
// negative (then the digits stand for units of 10^scale). value is below 2^43 and scale in
// [-170, 86], so 20 limbs of nine digits hold the result.
std::string DecimalDigits(uint64_t value, int scale) {
  constexpr uint32_t Base = 1'000'000'000;
  std::array<uint32_t, 20> limbs{};
  int size = 0;
  for (; value != 0; value /= Base) limbs[size++] = static_cast<uint32_t>(value % Base);
  auto multiply = [&](uint32_t factor) {
    uint64_t carry = 0;
    for (int i = 0; i < size; ++i) {
      const uint64_t t = uint64_t{limbs[i]} * factor + carry;
      limbs[i] = static_cast<uint32_t>(t % Base);
      carry = t / Base;
    }
    for (; carry != 0 && size < static_cast<int>(limbs.size()); carry /= Base) {
      limbs[size++] = static_cast<uint32_t>(carry % Base);
    }
  };
  if (scale >= 0) {
    for (; scale >= 31; scale -= 31) multiply(uint32_t{1} << 31);
    multiply(uint32_t{1} << scale);
  } else {
    constexpr uint32_t FivePow13 = 1'220'703'125;
    int n = -scale;
    for (; n >= 13; n -= 13) multiply(FivePow13);
    uint32_t factor = 1;
    for (; n > 0; --n) factor *= 5;
    multiply(factor);
  }
  std::string digits(9 * static_cast<size_t>(size), '0');
  for (int i = 0; i < size; ++i) {
    uint32_t limb = limbs[i];
    for (size_t at = 9 * static_cast<size_t>(size - i); limb != 0; limb /= 10) {
      digits[--at] = static_cast<char>('0' + limb % 10);
    }
  }
  digits.erase(0, digits.find_first_not_of('0'));
  return digits;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text read as the library's nearest double d, then d rounded to 40 bits. That is the
// nearest Float48 to the text itself whenever d is not a midpoint between two neighbouring
// Float48: every such midpoint is a double, so none lies between the text and its nearest
// double, and the text and d are on the same side of all of them. Where d is a midpoint, near
// the ends of the range and for whatever the library does not take whole, false: the exact
// reading decides. The library's syntax within what it takes whole is a part of Parse's
// (sign, digits, point, exponent; "inf" and "nan" give no finite value), except the plus sign,
// which it does not take and which is dropped here.
bool ReadThroughDouble(std::string_view text, Float48& value) {
#if defined(__cpp_lib_to_chars)
  const char* begin = text.data();
  const char* const end = begin + text.size();
  if (begin != end && *begin == '+') {
    ++begin;
    if (begin != end && *begin == '-') return false;
  }
  double nearest = 0;
  const std::from_chars_result read = std::from_chars(begin, end, nearest);
  if (read.ec != std::errc() || read.ptr != end || !std::isfinite(nearest)) return false;
  if (nearest == 0) {
    value = Float48();
    return true;
  }
  uint64_t bits = 0;
  std::memcpy(&bits, &nearest, sizeof bits);
  // Well inside both ends, where no flushing or saturating can come into it.
  int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023 + Float48::Bias;
  if (exponent < 8 || exponent > 247) return false;
  // The double's 53-bit significand, of which the 13 lowest bits go.
  constexpr int Dropped = 52 - Float48::FractionBits;
  constexpr uint64_t Half = uint64_t{1} << (Dropped - 1);
  const uint64_t significand = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const uint64_t below = significand & ((uint64_t{1} << Dropped) - 1);
  if (below == Half) return false;
  uint64_t kept = (significand >> Dropped) + (below > Half ? 1 : 0);
  if (kept >> (Float48::FractionBits + 1)) {
    kept >>= 1;
    ++exponent;
  }
  value = Float48::FromParts((bits >> 63) != 0, static_cast<uint8_t>(exponent),
                             kept & Float48::FractionMask);
  return true;
#else
  (void)text;
  (void)value;
  return false;
#endif
}

}  // namespace

// Reads [+|-] digits [. digits] [(e|E) [+|-] digits], with at least one digit before or after
// the point; anything else, including spaces, "inf", "nan" and trailing characters, is a
// Syntax error. The exact decimal value is rounded to 40 significant bits, halves away from
// zero; a rounded magnitude below 2^-128 gives zero (status Ok; "-0" is zero too), one above
// the largest magnitude gives OutOfRange. The text may be of any length: only the first
// MaxDigits significant digits are kept, which never changes the result (see MaxDigits), and
// exponents are clamped far outside the range, so time is linear in the length. On Syntax
// and OutOfRange, value is left unchanged.
Float48::ParseStatus Float48::Parse(std::string_view text, Float48& value) {
  if (ReadThroughDouble(text, value)) return ParseStatus::Ok;
  size_t i = 0;
  const size_t n = text.size();
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  BigUnsigned digits;
  int kept = 0;
  uint32_t chunk = 0, chunkFactor = 1;
  bool anyDigit = false, seenPoint = false, seenNonZero = false;
  int64_t integerDigits = 0;  // from the first non-zero digit up to the point
  int64_t fractionZeros = 0;  // between the point and the first non-zero digit
  for (; i < n; ++i) {
    const char c = text[i];
    if (c == '.' && !seenPoint) {
      seenPoint = true;
      continue;
    }
    if (!IsDigit(c)) break;
    anyDigit = true;
    if (!seenNonZero && c == '0') {
      if (seenPoint) CountUp(fractionZeros);
      continue;
    }
    seenNonZero = true;
    if (!seenPoint) CountUp(integerDigits);
    if (kept < MaxDigits) {
      ++kept;
      chunk = chunk * 10 + static_cast<uint32_t>(c - '0');
      chunkFactor *= 10;
      if (chunkFactor == 1'000'000'000) {
        digits.MultiplyAdd(chunkFactor, chunk);
        chunk = 0;
        chunkFactor = 1;
      }
    }
  }
  if (!anyDigit) return ParseStatus::Syntax;
  digits.MultiplyAdd(chunkFactor, chunk);

  int64_t exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exponentNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      exponentNegative = text[i] == '-';
      ++i;
    }
    if (i == n || !IsDigit(text[i])) return ParseStatus::Syntax;
    for (; i < n && IsDigit(text[i]); ++i) {
      exponent = std::min(exponent * 10 + (text[i] - '0'), CountLimit);
    }
    if (exponentNegative) exponent = -exponent;
  }
  if (i != n) return ParseStatus::Syntax;

  if (!seenNonZero) {
    value = Float48();
    return ParseStatus::Ok;
  }
  // value = digits * 10^(leadExponent - kept + 1), the leading digit standing for
  // 10^leadExponent.
  const int64_t leadExponent =
      (integerDigits > 0 ? integerDigits - 1 : -fractionZeros - 1) + exponent;
  if (leadExponent > MaxLeadExponent) return ParseStatus::OutOfRange;
  if (leadExponent < MinLeadExponent) {
    value = Float48();
    return ParseStatus::Ok;
  }
  const int64_t scale = leadExponent - kept + 1;

  // Find s with floor(value * 2^s) in [2^40, 2^41): 40 significant bits and the first bit
  // below them, which alone decides rounding with halves away from zero.
  BigUnsigned numerator = digits, divisor(1);
  if (scale >= 0) {
    numerator.MultiplyPow10(scale);
  } else {
    divisor.MultiplyPow10(-scale);
  }
  // numerator / divisor lies in (2^(a-b-1), 2^(a-b+1)), so this s gives a quotient in
  // [2^40, 2^42).
  int s = 41 - (numerator.BitLength() - divisor.BitLength());
  if (s >= 0) {
    numerator.ShiftLeft(s);
  } else {
    divisor.ShiftLeft(-s);
  }
  uint64_t quotient = SmallQuotient(numerator, divisor);
  if (quotient >> 41) {
    quotient >>= 1;  // floor(floor(y) / 2) = floor(y / 2)
    --s;
  }
  uint64_t significand = (quotient >> 1) + (quotient & 1);
  int biased = 169 - s;  // value = significand * 2^(biased - 168)
  if (significand >> 40) {
    significand >>= 1;
    ++biased;
  }
  if (biased > 255) return ParseStatus::OutOfRange;
  value = biased < 1
              ? Float48()
              : FromParts(negative, static_cast<uint8_t>(biased), significand & FractionMask);
  return ParseStatus::Ok;
}

// Writes the fewest significant digits that Parse reads back to the same bytes, and of two
// such candidates the one nearer the exact value (halves to the larger magnitude). The
// number is plain ("0.017", "500", "123456789012") when its leading digit stands for 10^-5
// up to 10^14, and otherwise scientific with a signed exponent ("1.5e-30", "1.7e+38").
std::string Float48::ToString() const {
  if (IsZero()) return "0";

  // Parse reads back to this value exactly the decimals in [low, high), the midpoints to the
  // neighbours (the one below is half as far away at a power of two). In units of
  // 2^(Exponent - 170) they are integers; their decimal digits are aligned to one width with
  // a spare leading zero for the carry of rounding up.
  const uint64_t significand = Significand();
  const int scale = Exponent() - 170;
  std::string exact = DecimalDigits(4 * significand, scale);
  std::string low = DecimalDigits(4 * significand - (significand == HiddenBit ? 1 : 2), scale);
  std::string high = DecimalDigits(4 * significand + 2, scale);
  const size_t width = high.size() + 1;
  exact.insert(0, width - exact.size(), '0');
  low.insert(0, width - low.size(), '0');
  high.insert(0, width - high.size(), '0');
  const size_t lead = exact.find_first_not_of('0');

  // Try d digits: the exact digits cut after d (rounded down) and that plus one in the last
  // kept place (rounded up); one of them lies in the interval whenever any d-digit decimal does.
  std::string chosen = exact, down, up;
  for (size_t d = 1; lead + d <= width; ++d) {
    const size_t cut = lead + d;
    const std::string_view rest = std::string_view(exact).substr(cut);
    if (rest.find_first_not_of('0') == std::string_view::npos) break;  // exact already
    down.assign(exact, 0, cut);
    down.append(width - cut, '0');
    up = down;
    size_t carry = cut;
    while (up[--carry] == '9') up[carry] = '0';
    ++up[carry];
    const bool downFits = down >= low;
    const bool upFits = up < high;
    if (!downFits && !upFits) continue;
    // Both fit: the nearer, and up when the rest is exactly half a unit.
    const bool takeUp = upFits && (!downFits || rest[0] >= '5');
    chosen = takeUp ? up : down;
    break;
  }

  const size_t first = chosen.find_first_not_of('0');
  const size_t last = chosen.find_last_not_of('0');
  const std::string digits = chosen.substr(first, last - first + 1);
  const int leadExponent = static_cast<int>(width - 1 - first) + std::min(scale, 0);

  std::string text = Negative() ? "-" : "";
  if (leadExponent >= -5 && leadExponent <= 14) {
    if (leadExponent < 0) {
      text += "0.";
      text.append(static_cast<size_t>(-leadExponent - 1), '0');
      text += digits;
    } else {
      const auto integerDigits = static_cast<size_t>(leadExponent + 1);
      if (digits.size() <= integerDigits) {
        text += digits;
        text.append(integerDigits - digits.size(), '0');
      } else {
        text += digits.substr(0, integerDigits);
        text += '.';
        text += digits.substr(integerDigits);
      }
    }
  } else {
    text += digits[0];
    if (digits.size() > 1) {
      text += '.';
      text += digits.substr(1);
    }
    text += leadExponent < 0 ? "e-" : "e+";
    text += std::to_string(leadExponent < 0 ? -leadExponent : leadExponent);
  }
  return text;
}
