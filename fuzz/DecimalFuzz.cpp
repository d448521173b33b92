// Any bytes as a decimal number: a refused text leaves the value alone; an accepted one is
// written back with the fewest digits, which read back to the same six bytes; and the value
// is within one step of what the C library reads from the same text.
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Float48.h"
#include "FuzzSupport.h"
#include "FuzzTargets.h"

namespace {

// The C library reads every text Parse accepts, but rounds it twice on the way to a Float48
// (to long double, then to 40 bits), so the two may differ by one step; near the ends of the
// range its flushing and saturating differ from Parse's, so only values well inside are
// compared.
void CompareWithLibrary(const std::string& text, Float48 value) {
  char* end = nullptr;
  const long double library = std::strtold(text.c_str(), &end);
  FUZZ_CHECK(end == text.c_str() + text.size());
  const Float48 reference = Float48::FromLongDouble(library);
  if (value.Exponent() < 2 || value.Exponent() > 254) return;
  if (reference.Exponent() < 2 || reference.Exponent() > 254) return;
  const long double step =
      std::ldexp(1.0L, value.Exponent() - Float48::Bias - Float48::FractionBits);
  FUZZ_CHECK(std::fabs(value.ToLongDouble() - reference.ToLongDouble()) <= step);
}

}  // namespace

int FuzzDecimal(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Float48 untouched = Float48(-12345);
  Float48 value = untouched;
  const Float48::ParseStatus status = Float48::Parse(text, value);
  if (status != Float48::ParseStatus::Ok) {
    FUZZ_CHECK(value == untouched);
    return 0;
  }
  FUZZ_CHECK(Float48::FromBytes(value.ToBytes()) == value);

  const std::string written = value.ToString();
  // 12 significant digits, a sign, a point and an exponent of 3 digits, or 5 leading zeros.
  FUZZ_CHECK(!written.empty() && written.size() <= 24);
  Float48 back;
  FUZZ_CHECK(Float48::Parse(written, back) == Float48::ParseStatus::Ok);
  FUZZ_CHECK(back.ToBytes() == value.ToBytes());
  FUZZ_CHECK(back.ToString() == written);

  if (text.find('\0') == std::string_view::npos) CompareWithLibrary(std::string(text), value);
  return 0;
}
