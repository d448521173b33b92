// The texts of the graphics result codes, the file-name forms and the fallback for other codes.
#include "Graph.h"

#include <gtest/gtest.h>

namespace {

// Passes a table of result codes through GraphErrorMsg and compares each whole text, so a changed
// word, a lost file name or a wrong number in the fallback shows up.
TEST(GraphErrorMsgTest, EveryCodeHasItsText) {
  struct Case {
    int16_t code;
    const char* text;
  };
  // Codes -15, -16, -17 and -19 lie among the named ones yet take the fallback, which puts the
  // signed number in brackets; 32767 and -32768 are the ends of int16_t.
  const Case cases[] = {
      {0, "No error"},
      {-1, "Graphics not installed"},
      {-2, "Graphics hardware not detected"},
      {-3, "Device driver file not found (VGA.DRV)"},
      {-4, "Invalid device driver file (VGA.DRV)"},
      {-5, "Not enough memory to load driver"},
      {-6, "Out of memory in scan fill"},
      {-7, "Out of memory in flood fill"},
      {-8, "Font file not found (DEFAULT.FNT)"},
      {-9, "Not enough memory to load font"},
      {-10, "Invalid graphics mode for selected driver"},
      {-11, "Graphics error"},
      {-12, "Graphics I/O error"},
      {-13, "Invalid font file (DEFAULT.FNT)"},
      {-14, "Invalid font number"},
      {-15, "Graphics error (-15)"},
      {-16, "Graphics error (-16)"},
      {-17, "Graphics error (-17)"},
      {-18, "Invalid version"},
      {-19, "Graphics error (-19)"},
      {1, "Graphics error (1)"},
      {7, "Graphics error (7)"},
      {32767, "Graphics error (32767)"},
      {-32768, "Graphics error (-32768)"},
  };
  for (const Case& c : cases) {
    // EXPECT lets the loop go on after a mismatch.
    EXPECT_EQ(GraphErrorMsg(c.code), c.text) << "code " << c.code;
  }
}

}  // namespace
