// Decimal reading and writing of Float48: hand cases, exact halves, GNU MPFR as the reference
// for reading, and round trips with a check that the written digits are the fewest.
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "Float48.h"
#include "Float48Testing.h"

#if defined(__SANITIZE_ADDRESS__)
// Defining this lowers the number of values in the round-trip test at the end. The Clang check is
// nested because a compiler without __has_feature could not parse the call to it in a single
// condition.
#define FLOAT48_TEXT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FLOAT48_TEXT_SANITIZED 1
#endif
#endif

namespace {

using Status = Float48::ParseStatus;

Float48 FromBytes(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5) {
  return Float48::FromBytes({b0, b1, b2, b3, b4, b5});
}

// Reads text that must be accepted.
Float48 Read(std::string_view text) {
  // The non-zero fill makes a Parse that reports Ok without storing anything show up as a wrong
  // value in the caller's comparison.
  Float48 value = FromBytes(0x55, 0x55, 0x55, 0x55, 0x55, 0x55);
  EXPECT_EQ(Float48::Parse(text, value), Status::Ok) << text;
  return value;
}

// A decimal as its significant digits and the power of ten of the last one.
struct Decimal {
  std::string digits;
  long exponent;
  // No decimal point is written: digits 25 with exponent -1 become "25e-1".
  std::string Text(bool negative = false) const {
    return (negative ? "-" : "") + digits + "e" + std::to_string(exponent);
  }
};

// The exact decimal value of m * 2^k, worked out with GMP.
Decimal Exact(uint64_t m, int k) {
  mpz_t z;
  mpz_init_set_ui(z, m);
  if (k >= 0) {
    mpz_mul_2exp(z, z, static_cast<mp_bitcnt_t>(k));
  } else {
    mpz_t five;
    mpz_init(five);
    // For negative k, m * 2^k equals m * 5^-k * 10^k, so the digits stay an exact integer and k
    // becomes the decimal exponent. Exact(3, -1) gives 3 * 5 = 15 with exponent -1, which is 1.5.
    mpz_ui_pow_ui(five, 5, static_cast<unsigned long>(-k));
    mpz_mul(z, z, five);
    mpz_clear(five);
  }
  char* text = mpz_get_str(nullptr, 10, z);
  Decimal d{text, k >= 0 ? 0 : k};
  void (*release)(void*, size_t);
  // Given a null buffer, mpz_get_str allocates with GMP's current allocator, so the text must go
  // back through the matching release function. That function wants the block size, which is the
  // length plus the terminator.
  mp_get_memory_functions(nullptr, nullptr, &release);
  release(text, std::char_traits<char>::length(text) + 1);
  mpz_clear(z);
  return d;
}

// The same decimal one unit lower in its last digit.
Decimal OneBelow(Decimal d) {
  // Borrows as in subtraction by hand: trailing zeros turn into nines and the digit before them
  // drops by one, so 1500 becomes 1499. The digits must contain a non-zero one, or the index would
  // run past the front. A leading zero may remain, as in 10 to 09.
  size_t i = d.digits.size();
  while (d.digits[--i] == '0') d.digits[i] = '9';
  --d.digits[i];
  return d;
}

// The same decimal with more digits after its last one.
Decimal Extended(Decimal d, const std::string& tail) {
  d.digits += tail;
  // Lowering the exponent by the tail's length keeps the old digits at their places: 15e-1 with
  // tail "01" becomes 1501e-3, that is 1.501.
  d.exponent -= static_cast<long>(tail.size());
  return d;
}

// The exact midpoint between a non-zero value and its neighbour of larger magnitude.
Decimal MidpointAbove(Float48 value) {
  // The value is s * 2^(E - 168) and its neighbour (s + 1) * 2^(E - 168), so the middle is (2s +
  // 1) * 2^(E - 169). This also holds when s is all ones and the neighbour starts the next binade.
  // The sign is left out; callers pass it to Text.
  return Exact(2 * value.Significand() + 1, value.Exponent() - 169);
}

// GNU MPFR's reading at 40 bits, nearest with halves away from zero, mapped onto Float48:
// MPFR's 0.1xxx * 2^e is biased exponent e + 128.
Status ReferenceParse(const std::string& text, Float48& value) {
  mpfr_t x;
  mpfr_init2(x, 40);
  char* end = nullptr;
  // What the macro mpfr_round_nearest_away expands to in C99, which it is not in C++.
  mpfr_round_nearest_away_begin(x);
  // The begin call must come before the conversion because it prepares x for it; the end call then
  // finishes the rounding from the conversion's ternary result.
  mpfr_round_nearest_away_end(x, mpfr_strtofr(x, text.c_str(), &end, 10, MPFR_RNDN));
  // mpfr_strtofr stops at the first character it can't use, so without this check a reference
  // value could come from just the front of the text.
  EXPECT_EQ(*end, '\0') << "MPFR did not read all of " << text;
  Status status = Status::Ok;
  if (mpfr_zero_p(x)) {
    value = Float48();
  } else {
    // For 1, MPFR holds 0.1 binary * 2^1, so e = 1 and the biased exponent is 129, or 0x81.
    // Rounding to 40 bits has already happened, so a text that rounds up to 2^-128 counts as in
    // range.
    const long biased = mpfr_get_exp(x) + 128;
    const bool negative = mpfr_signbit(x) != 0;
    if (biased > 255) {
      // The output is left untouched here, whereas a magnitude that is too small gives zero and
      // stays Ok.
      status = Status::OutOfRange;
    } else if (biased < 1) {
      value = Float48();
    } else {
      mpfr_abs(x, x, MPFR_RNDN);
      // Scaling by 2^(40 - e) moves the 40 bits into an integer from 2^39 up to 2^40 - 1. It is
      // exact, so the rounding mode has no effect. The mask below then drops the leading one,
      // which the format does not store.
      mpfr_mul_2si(x, x, 40 - mpfr_get_exp(x), MPFR_RNDN);
      const uint64_t significand = mpfr_get_ui(x, MPFR_RNDN);
      value = Float48::FromParts(negative, static_cast<uint8_t>(biased),
                                 significand & Float48::FractionMask);
    }
  }
  mpfr_clear(x);
  return status;
}

// Seed of the random cases, from WIREDEMO_SEED when set, printed so a failure can be replayed.
uint64_t Seed(const char* test) {
  const char* fixed = std::getenv("WIREDEMO_SEED");
  // The generator's sequence is fixed by the C++ standard and the tests reduce its output with %
  // rather than a library distribution, so one seed gives the same draws on different platforms.
  const uint64_t seed =
      fixed != nullptr ? std::strtoull(fixed, nullptr, 10) : std::random_device{}();
  std::printf("%s: seed %llu (set WIREDEMO_SEED to replay)\n", test,
              static_cast<unsigned long long>(seed));
  return seed;
}

// Any encoding; one in eight has a fraction at the ends of a binade, where the neighbour
// below a power of two is nearer than the one above.
Float48 RandomValue(std::mt19937_64& random) {
  // Runs from 1 to 255, the biased exponents that ReferenceParse maps to non-zero values.
  const auto exponent = static_cast<uint8_t>(1 + random() % 255);
  uint64_t fraction = random() & Float48::FractionMask;
  if (random() % 8 == 0) {
    const uint64_t ends[] = {0, 1, 2, Float48::FractionMask - 1, Float48::FractionMask};
    fraction = ends[random() % 5];
  }
  return Float48::FromParts(random() & 1, exponent, fraction);
}

TEST(Float48TextTest, ReadsDecimals) {
  struct Case {
    const char* text;
    Float48 value;
  };
  const Float48 zero;
  // The first byte is the biased exponent; the last holds the sign in its top bit and the highest
  // fraction bits below it. 1.5 is thus 0x81 with 0x40 at the end, and -1 is 0x81 with 0x80.
  // Comparing through Hex also pins the zeros: "-0" must give the same bytes as a default Float48.
  const Case cases[] = {
      {"1.7", FromBytes(0x81, 0x9A, 0x99, 0x99, 0x99, 0x59)},
      {"1.5", FromBytes(0x81, 0x00, 0x00, 0x00, 0x00, 0x40)},
      {"-1", FromBytes(0x81, 0x00, 0x00, 0x00, 0x00, 0x80)},
      {"500", FromBytes(0x89, 0x00, 0x00, 0x00, 0x00, 0x7A)},
      {"1e3", FromBytes(0x8A, 0x00, 0x00, 0x00, 0x00, 0x7A)},
      {"+1000.000", FromBytes(0x8A, 0x00, 0x00, 0x00, 0x00, 0x7A)},
      {"0.017453292519943295769", FromBytes(0x7B, 0x95, 0x12, 0x35, 0xFA, 0x0E)},
      {"-0.1", FromBytes(0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0xCC)},
      {".5", FromBytes(0x80, 0x00, 0x00, 0x00, 0x00, 0x00)},
      {"5.", Float48(5)},
      {"5E-1", FromBytes(0x80, 0x00, 0x00, 0x00, 0x00, 0x00)},
      {"0000015.000e-1", FromBytes(0x81, 0x00, 0x00, 0x00, 0x00, 0x40)},
      {"0.00015e+4", FromBytes(0x81, 0x00, 0x00, 0x00, 0x00, 0x40)},
      {"2147483647", Float48(INT32_MAX)},
      {"-2147483648", Float48(INT32_MIN)},
      {"0", zero},
      {"-0", zero},
      {"+0.000e-7", zero},
      {"0e999999999999", zero},
      {"1e-39", zero},
      {"2.9e-39", zero},
      {"-1e-999999999999", zero},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Hex(Read(c.text)), Hex(c.value));
  }
}

TEST(Float48TextTest, RefusesMalformedText) {
  // The last case passes its length explicitly, since a string_view built from the literal alone
  // would end at the null character and hold a valid "1".
  const std::string_view cases[] = {
      "",       "+",   "-",        ".",     "+.",    "e5",    ".e5",
      "1e",     "1e+", "1E-",      "1.2.3", "1..2",  " 1",    "1 ",
      "- 1",    "--1", "+-1",      "1e--5", "1e5.5", "1e5e5", "inf",
      "-inf",   "nan", "Infinity", "0x10",  "0x1p3", "+inf",  "+nan",
      "nan(1)", "1,5", "1d5",      "1f",    "e",     "\t1",   std::string_view("1\0", 2)};
  const Float48 sentinel = FromBytes(0x81, 1, 2, 3, 4, 5);
  for (const std::string_view text : cases) {
    SCOPED_TRACE(std::string(text));
    Float48 value = sentinel;
    EXPECT_EQ(Float48::Parse(text, value), Status::Syntax);
    // A refused text must leave the caller's value as it was.
    EXPECT_EQ(value, sentinel);
  }
}

TEST(Float48TextTest, RefusesValuesAboveTheLargest) {
  const Float48 sentinel = FromBytes(0x81, 1, 2, 3, 4, 5);
  // The range is judged by value, not by the written exponent: 0.01e41 is 1e39. The midpoint above
  // the largest value is itself refused, because halves round away from zero and so out of the
  // range.
  const std::string cases[] = {"1e39",
                               "-2e38",
                               "1.8e38",
                               "1e999999999999",
                               "1" + std::string(5000, '0'),
                               "0.01e41",
                               MidpointAbove(Float48::Largest()).Text(),
                               MidpointAbove(Float48::Largest()).Text(true)};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 60));
    Float48 value = sentinel;
    EXPECT_EQ(Float48::Parse(text, value), Status::OutOfRange);
    EXPECT_EQ(value, sentinel);
  }
}

TEST(Float48TextTest, ReadsTheEdgesOfTheRange) {
  const Float48 largest = Float48::Largest();
  const Float48 smallest = Float48::Smallest();
  // The scale is 255 - 168 = 87 for the largest value and 1 - 168 = -167 for the smallest, 2^39 *
  // 2^-167 = 2^-128.
  EXPECT_EQ(Read(Exact(largest.Significand(), 87).Text()), largest);
  EXPECT_EQ(Read(OneBelow(MidpointAbove(largest)).Text(true)), -largest);
  EXPECT_EQ(Read(Exact(smallest.Significand(), -167).Text()), smallest);
  // Below 2^-128 the neighbour is 2^-128 - 2^-168 at 40 bits, so halfway to it is where zero
  // begins.
  const Decimal threshold = Exact((uint64_t{1} << 41) - 1, -169);
  EXPECT_EQ(Read(threshold.Text(true)), -smallest);
  EXPECT_TRUE(Read(OneBelow(threshold).Text()).IsZero());
  EXPECT_TRUE(Read(OneBelow(threshold).Text(true)).IsZero());
}

TEST(Float48TextTest, ReadsLongTexts) {
  const std::string zeros(5000, '0');
  EXPECT_EQ(Read("1" + zeros + "e-5000"), Float48(1));
  // The 1 stands at 10^-5001, so the exponent brings it back to the units place. A reader that
  // limited the digits or the exponent separately would miss this.
  EXPECT_EQ(Read("0." + zeros + "17e5001"), Read("1.7"));
  EXPECT_EQ(Read(zeros + "1.5" + zeros), Read("1.5"));
  EXPECT_TRUE(Read("0." + zeros + "1").IsZero());
  // Leaves ten digits before the point. The shorter text agrees far beyond the 40 bits kept, so
  // both must round alike.
  EXPECT_EQ(Read(std::string(100000, '1') + "e-99990"), Read("1111111111.11111111111111"));
  EXPECT_EQ(Read("1e00000000000000000000000000000000000001"), Float48(10));
}

// Exact halves go to the larger magnitude; anything below a half, however far down in the
// digits, goes to the smaller one.
TEST(Float48TextTest, RoundsExactHalvesAwayFromZero) {
  const Float48 values[] = {
      Read("1.7"),
      Float48(1),
      Float48(500),
      Float48::Smallest(),
      Float48::FromParts(false, 1, 12345),
      Float48::FromParts(false, 2, 0),
      Float48::FromParts(false, 3, Float48::FractionMask),
      Float48::FromParts(false, 200, 0x123456789),
      Float48::FromParts(false, 254, Float48::FractionMask),
      FromBytes(0x7B, 0x95, 0x12, 0x35, 0xFA, 0x0E),
  };
  const std::string nines(1000, '9');
  // Puts the deciding digit a thousand places further down, while the nines approach the half from
  // below without reaching it. A reader that dropped or rounded the far digits could take the
  // latter for the half.
  const std::string far = std::string(1000, '0') + "1";
  for (const Float48 value : values) {
    SCOPED_TRACE(Hex(value));
    // With all fraction bits set, the next value has fraction 0 and an exponent one higher. The
    // list's highest such exponent is 254, so the step to 255 still fits in the byte.
    const bool carries = value.Fraction() == Float48::FractionMask;
    const Float48 above =
        Float48::FromParts(false, static_cast<uint8_t>(value.Exponent() + (carries ? 1 : 0)),
                           carries ? 0 : value.Fraction() + 1);
    const Decimal half = MidpointAbove(value);
    for (const bool negative : {false, true}) {
      const Float48 down = negative ? -value : value;
      const Float48 up = negative ? -above : above;
      EXPECT_EQ(Read(half.Text(negative)), up);
      EXPECT_EQ(Read(Extended(half, far).Text(negative)), up);
      EXPECT_EQ(Read(OneBelow(half).Text(negative)), down);
      EXPECT_EQ(Read(Extended(OneBelow(half), nines).Text(negative)), down);
    }
  }
  // Below a power of two the neighbour is half as far away.
  const Float48 power = Float48::FromParts(false, 140, 0);
  const Float48 below = Float48::FromParts(false, 139, Float48::FractionMask);
  // Here power is 2^11 = 2048 and below is 2048 - 2^-29, so the half is 2048 - 2^-30, written as
  // (2^41 - 1) * 2^-30.
  const Decimal half = Exact((uint64_t{1} << 41) - 1, 140 - 170);
  EXPECT_EQ(Read(half.Text()), power);
  EXPECT_EQ(Read(OneBelow(half).Text()), below);
}

TEST(Float48TextTest, ReadsLikeMpfrOnRandomText) {
  std::mt19937_64 random(Seed("ReadsLikeMpfrOnRandomText"));
  constexpr int Count = 200000;
  std::printf("%d random texts\n", Count);
  for (int i = 0; i < Count; ++i) {
    std::string text;
    if (random() % 4 == 0) text += random() % 2 ? '-' : '+';
    const int digits = 1 + static_cast<int>(random() % 40);
    // Ranges from -1 to digits: 0 puts the point before the first drawn digit and digits puts it
    // after the last one.
    const int point = static_cast<int>(random() % (digits + 2)) - 1;  // -1: no point
    const int zeros = random() % 8 == 0 ? static_cast<int>(random() % 5) : 0;
    text.append(static_cast<size_t>(zeros), '0');
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    if (point == digits) text += '.';
    if (random() % 8 != 0) {
      text += random() % 2 ? 'e' : 'E';
      // Leading digits from 10^-45 to 10^42, across both ends of the range.
      const long lead = static_cast<long>(random() % 88) - 45;
      // The first drawn digit stands at 10^(integer digits - 1), so this exponent moves it to
      // 10^lead. For 123.45 and lead 5 it is 5 - 3 + 1 = 3, and 123.45e3 is 1.2345e5.
      text += std::to_string(lead - (point < 0 ? digits : point) + 1);
    }
    Float48 ours, reference;
    const Status expected = ReferenceParse(text, reference);
    ASSERT_EQ(Float48::Parse(text, ours), expected) << text;
    if (expected == Status::Ok) {
      ASSERT_EQ(Hex(ours), Hex(reference)) << text;
    }
  }
}

TEST(Float48TextTest, ReadsLikeMpfrNearMidpoints) {
  std::mt19937_64 random(Seed("ReadsLikeMpfrNearMidpoints"));
  constexpr int Count = 20000;
  std::printf("%d random midpoints, 5 texts each\n", Count);
  for (int i = 0; i < Count; ++i) {
    const Float48 value = RandomValue(random);
    const Decimal half = MidpointAbove(value);
    std::string tail(1 + random() % 30, '0');
    for (char& c : tail) c = static_cast<char>('0' + random() % 10);
    Decimal cut = half;
    const size_t keep = std::min(cut.digits.size(), size_t{10} + random() % 30);
    // Cutting keeps 10 to 39 leading digits, or all of them if there are fewer, and raises the
    // exponent by the number dropped, so the text stays just below or at the midpoint.
    cut.exponent += static_cast<long>(cut.digits.size() - keep);
    cut.digits.resize(keep);
    const Decimal texts[] = {half, OneBelow(half), Extended(half, "1"), Extended(half, tail), cut};
    for (const Decimal& d : texts) {
      const std::string text = d.Text(value.Negative());
      Float48 ours, reference;
      const Status expected = ReferenceParse(text, reference);
      ASSERT_EQ(Float48::Parse(text, ours), expected) << text;
      if (expected == Status::Ok) {
        ASSERT_EQ(Hex(ours), Hex(reference)) << text;
      }
    }
  }
}

TEST(Float48TextTest, WritesDecimals) {
  struct Case {
    Float48 value;
    const char* text;
  };
  // The cases stand on both sides of each change of notation: 1e14 is written out and 1e15 is not,
  // 0.00001 is written out and 0.000001 is not. Positive exponents carry a plus sign.
  const Case cases[] = {
      {Float48(), "0"},
      {Float48(1), "1"},
      {Float48(-1), "-1"},
      {Read("1.7"), "1.7"},
      {Read("1.5"), "1.5"},
      {Read("-0.1"), "-0.1"},
      {Float48(500), "500"},
      {FromBytes(0x7B, 0x95, 0x12, 0x35, 0xFA, 0x0E), "0.01745329251995"},
      {Read("123456789012"), "123456789012"},
      {Read("1e14"), "100000000000000"},
      {Read("1e15"), "1e+15"},
      {Read("0.00001"), "0.00001"},
      {Read("-0.000001"), "-1e-6"},
      {Read("1.5e-30"), "1.5e-30"},
      {Float48::Largest(), "1.701411834603e+38"},
      {Float48::Smallest(), "2.938735877056e-39"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value.ToString(), c.text);
  }
}

// The significant digits of a written number, without sign, point, exponent or outer zeros.
std::string SignificantDigits(const std::string& text) {
  std::string digits;
  for (const char c : text) {
    if (c == 'e') break;
    if (c >= '0' && c <= '9') digits += c;
  }
  // For "-0.0150" the digits 00150 become 15. If all are zeros, this erases the whole string and
  // the next line does nothing.
  digits.erase(0, digits.find_first_not_of('0'));
  digits.erase(digits.find_last_not_of('0') + 1);
  return digits;
}

// The two decimals of n significant digits next to an exact decimal.
std::pair<Decimal, Decimal> Neighbours(const Decimal& exact, size_t n) {
  // Cutting to n digits gives the lower neighbour, and adding one to its last digit the upper:
  // 12345 with n = 3 gives 123e2 and 124e2. The exact decimal must have at least n digits, or the
  // size difference would wrap.
  Decimal down = exact;
  down.exponent += static_cast<long>(exact.digits.size() - n);
  down.digits.resize(n);
  Decimal up = down;
  // The extra zero gives a carry somewhere to go, so 999 becomes 1000.
  up.digits.insert(0, "0");
  size_t i = up.digits.size();
  while (up.digits[--i] == '9') up.digits[i] = '0';
  ++up.digits[i];
  return {down, up};
}

bool MpfrReadsBack(const Decimal& d, Float48 value) {
  Float48 read;
  // The exact decimals carry no sign, so it is taken from the value. A neighbour beyond the
  // largest value is out of range and counts as not reading back.
  return ReferenceParse(d.Text(value.Negative()), read) == Status::Ok && read == value;
}

TEST(Float48TextTest, WritesTheFewestDigitsThatReadBack) {
#ifdef FLOAT48_TEXT_SANITIZED
  constexpr int Count = 100000;
#else
  constexpr int Count = 1000000;
#endif
  constexpr int Sample = 50;  // every 50th value is checked for fewest and nearest digits
  std::mt19937_64 random(Seed("WritesTheFewestDigitsThatReadBack"));
  std::printf("%d random values, every %dth checked against MPFR\n", Count, Sample);
  for (int i = 0; i < Count; ++i) {
    const Float48 value = RandomValue(random);
    const std::string text = value.ToString();
    Float48 read;
    ASSERT_EQ(Float48::Parse(text, read), Status::Ok) << text;
    ASSERT_TRUE(read == value) << Hex(value) << "written as " << text << " read as " << Hex(read);
    if (i % Sample != 0) continue;

    Decimal exact = Exact(value.Significand(), value.Exponent() - 168);
    const size_t n = SignificantDigits(text).size();
    ASSERT_GE(exact.digits.size(), n);
    // The decimals that read back as one value form an unbroken interval around it. If some
    // decimal with n - 1 digits lay in it, one of the two next to the exact value would too, so
    // testing these two is enough.
    if (n > 1) {
      const auto [down, up] = Neighbours(exact, n - 1);
      EXPECT_FALSE(MpfrReadsBack(down, value)) << text << " is not the shortest";
      EXPECT_FALSE(MpfrReadsBack(up, value)) << text << " is not the shortest";
    }
    if (exact.digits.size() > n) {
      const auto [down, up] = Neighbours(exact, n);
      // When both neighbours read back, the writer had a choice and must have taken the nearer
      // one.
      if (MpfrReadsBack(down, value) && MpfrReadsBack(up, value)) {
        const std::string rest = exact.digits.substr(n);
        const std::string half = "5" + std::string(rest.size() - 1, '0');
        // Both strings have the same length, so comparing them as text orders them as numbers. An
        // exact half goes up: 12350 cut to three digits leaves "50" and gives 124, while 12349
        // gives 123.
        const Decimal& nearer = rest >= half ? up : down;
        EXPECT_EQ(SignificantDigits(text), SignificantDigits(nearer.digits)) << text;
      }
    }
  }
}

}  // namespace
