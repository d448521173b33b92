// Drawing on a framebuffer in integer terms: lines and 8 x 8 text, clipped to the screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "Font.h"
#include "Framebuffer.h"

// Sets the pixels of the line from (x1, y1) to (x2, y2), both ends included, that lie on the
// screen. The same pixels for either order of the ends, and clipping never changes which
// on-screen pixels the whole line sets, so redrawing in colour 0 erases exactly.
void DrawLine(Framebuffer& frame, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t color);

// Writes text in the 8 x 8 font with its top left corner at (x, y), clipped to the screen.
// Only the glyph's set pixels are drawn; characters outside 32 to 126 draw nothing.
void DrawText(Framebuffer& frame, int x, int y, std::string_view text, uint8_t color);
