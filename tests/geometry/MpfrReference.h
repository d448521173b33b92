// Exact conversions between Float48 and GNU MPFR values, for tests that take MPFR as the
// reference. They are built from the bytes' own fields, not from Float48's long double path.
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
