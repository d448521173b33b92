// The 8 x 8 font of the graphics library: our own glyphs for printable ASCII 32 to 126.
#pragma once

#include <cstdint>

// The 8 x 8 glyph of a printable ASCII character: row 0 at the top, bit 7 the leftmost pixel.
// Characters without a glyph get a blank one, never a null pointer.
const uint8_t* GlyphRows(char c);
