// Exact conversions between Float48 and GNU MPFR values, and Float48 arithmetic worked out
// with MPFR by the format's rules, for tests that take MPFR as the reference. They are built
// from the bytes' own fields, not from Float48's long double path.
#pragma once

#include <cstdint>

#include <mpfr.h>

#include "Float48.h"

// Owns one mpfr_t of the given precision.
class MpfrValue {
 public:
  explicit MpfrValue(mpfr_prec_t precision) { mpfr_init2(value_, precision); }
  ~MpfrValue() { mpfr_clear(value_); }
  MpfrValue(const MpfrValue&) = delete;
  MpfrValue& operator=(const MpfrValue&) = delete;

  mpfr_ptr get() { return value_; }
  operator mpfr_ptr() { return value_; }  // NOLINT: lets it stand where MPFR wants an mpfr_t

 private:
  mpfr_t value_;
};

// value = significand * 2^(E - 168); needs at least 40 bits of precision to be exact.
inline void SetFromFloat48(mpfr_ptr out, Float48 value) {
  if (value.IsZero()) {
    mpfr_set_zero(out, 1);
    return;
  }
  mpfr_set_ui_2exp(out, static_cast<unsigned long>(value.Significand()),
                   static_cast<long>(value.Exponent()) - 168, MPFR_RNDN);
  if (value.Negative()) mpfr_neg(out, out, MPFR_RNDN);
}

// The Float48 of an MPFR value that already has 40 significant bits or fewer. MPFR writes a
// value as 0.1xxx * 2^e, which is the biased exponent E = e + 128; below E = 1 the result is
// zero and above E = 255 it is the largest magnitude with its sign, as Float48 arithmetic does.
inline Float48 Float48FromMpfr(mpfr_srcptr in) {
  if (mpfr_zero_p(in)) return Float48();
  const bool negative = mpfr_signbit(in) != 0;
  const long biased = static_cast<long>(mpfr_get_exp(in)) + 128;
  if (biased < 1) return Float48();
  if (biased > 255) return Float48::Largest(negative);
  MpfrValue scaled(64);
  mpfr_abs(scaled, in, MPFR_RNDN);
  mpfr_mul_2si(scaled, scaled, 40 - mpfr_get_exp(in), MPFR_RNDN);  // an integer in [2^39, 2^40)
  const uint64_t significand = mpfr_get_ui(scaled, MPFR_RNDN);
  return Float48::FromParts(negative, static_cast<uint8_t>(biased),
                            significand & Float48::FractionMask);
}

// MPFR's value rounded to 40 bits with halves away from zero, then taken into the format's
// range.
template <typename Operation>
Float48 NearestAway(Operation operation, mpfr_ptr left, mpfr_ptr right) {
  MpfrValue result(40);
  // What the mpfr_round_nearest_away macro does; its C++ form takes one operand only.
  mpfr_round_nearest_away_begin(result);
  mpfr_round_nearest_away_end(result, operation(result, left, right, MPFR_RNDN));
  return Float48FromMpfr(result);
}

// Whether the exact value needs 41 significant bits, i.e. lies halfway between two Float48.
inline bool IsTie(mpfr_srcptr exact) {
  if (mpfr_zero_p(exact)) return false;
  MpfrValue at41(41), at40(40);
  return mpfr_set(at41, exact, MPFR_RNDN) == 0 && mpfr_set(at40, exact, MPFR_RNDN) != 0;
}

// The alignment rule: the operand of smaller exponent keeps only the bits down to 8 below the
// other's last place, the rest cut off toward zero; then the exact sum is rounded. Exponents
// 41 or more apart leave the operand of larger magnitude as it is.
inline Float48 AlignedSum(Float48 a, Float48 b, bool subtract, bool* tie = nullptr) {
  if (tie != nullptr) *tie = false;
  MpfrValue larger(40), smaller(40);
  SetFromFloat48(larger, a);
  SetFromFloat48(smaller, b);
  if (subtract) mpfr_neg(smaller, smaller, MPFR_RNDN);
  if (mpfr_zero_p(larger)) return Float48FromMpfr(smaller);
  if (mpfr_zero_p(smaller)) return Float48FromMpfr(larger);
  if (mpfr_get_exp(larger) < mpfr_get_exp(smaller)) mpfr_swap(larger, smaller);
  const long gap = mpfr_get_exp(larger) - mpfr_get_exp(smaller);
  if (gap >= 41) return Float48FromMpfr(larger);
  MpfrValue aligned(48 - gap);
  mpfr_set(aligned, smaller, MPFR_RNDZ);
  if (tie != nullptr) {
    MpfrValue exact(128);
    mpfr_add(exact, larger, aligned, MPFR_RNDN);
    *tie = IsTie(exact);
  }
  return NearestAway(mpfr_add, larger, aligned);
}

// The four operations by the format's rules, for references built of many of them.
struct MpfrArithmetic {
  static Float48 Add(Float48 a, Float48 b) { return AlignedSum(a, b, false); }
  static Float48 Subtract(Float48 a, Float48 b) { return AlignedSum(a, b, true); }
  static Float48 Multiply(Float48 a, Float48 b) { return Exact(mpfr_mul, a, b); }
  // A divisor of zero gives the largest magnitude with the dividend's sign, 0 / 0 gives 0.
  static Float48 Divide(Float48 a, Float48 b) {
    if (b.IsZero()) return a.IsZero() ? Float48() : Float48::Largest(a.Negative());
    return Exact(mpfr_div, a, b);
  }
  // To the nearest integer, halves away from zero; outside 32 bits INT32_MIN or INT32_MAX.
  static int32_t Round(Float48 a) {
    MpfrValue value(40), rounded(64);
    SetFromFloat48(value, a);
    mpfr_round(rounded, value);
    if (mpfr_cmp_si(rounded, INT32_MAX) > 0) return INT32_MAX;
    if (mpfr_cmp_si(rounded, INT32_MIN) < 0) return INT32_MIN;
    return static_cast<int32_t>(mpfr_get_si(rounded, MPFR_RNDN));
  }

 private:
  template <typename Operation>
  static Float48 Exact(Operation operation, Float48 a, Float48 b) {
    MpfrValue left(40), right(40);
    SetFromFloat48(left, a);
    SetFromFloat48(right, b);
    return NearestAway(operation, left, right);
  }
};
