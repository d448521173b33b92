// The 8 x 8 font by its pictures: a few characters of the banner, drawn as text is drawn, each
// compared with its glyph written out here row by row, so a wrong glyph shows as a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "Raster.h"

namespace {

// The cell of text drawn at (x, y), one string a row, "#" for a pixel in colour 15.
std::string Cell(const Framebuffer& frame, int x, int y) {
  std::string picture;
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      const uint8_t pixel = frame.At(x + column, y + row);
      picture += pixel == 15 ? '#' : pixel == 0 ? '.' : '?';
    }
    picture += '\n';
  }
  return picture;
}

TEST(FontTest, BannerCharactersHaveTheirGlyphs) {
  struct Case {
    char c;
    const char* rows[8];
  };
  // Capitals in rows 0 to 6 and columns 1 to 5, small letters from row 2, y's tail in row 7.
  const Case cases[] = {
      {'P',
       {".####...", ".#...#..", ".#...#..", ".####...", ".#......", ".#......", ".#......",
        "........"}},
      {'a',
       {"........", "........", "..###...", ".....#..", "..####..", ".#...#..", "..####..",
        "........"}},
      {'k',
       {".#......", ".#......", ".#..#...", ".#.#....", ".##.....", ".#.#....", ".#..#...",
        "........"}},
      {'y',
       {"........", "........", ".#...#..", ".#...#..", ".#...#..", "..####..", ".....#..",
        "..###..."}},
      {'.',
       {"........", "........", "........", "........", "........", "...##...", "...##...",
        "........"}},
      {' ',
       {"........", "........", "........", "........", "........", "........", "........",
        "........"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.c + "'");
    auto frame = std::make_unique<Framebuffer>();
    DrawText(*frame, 100, 50, std::string(1, c.c), 15);
    std::string expected;
    for (const char* row : c.rows) expected += std::string(row) + "\n";
    EXPECT_EQ(Cell(*frame, 100, 50), expected);
    int lit = 0;
    for (const uint8_t pixel : frame->Pixels) lit += pixel != 0;
    EXPECT_EQ(lit, static_cast<int>(std::count(expected.begin(), expected.end(), '#')))
        << "pixels outside the character's cell";
  }
}

}  // namespace
