// Test entry: what the terminal display shows of the banner alone on a terminal of the given
// size. Prints the picture's left column and top row, then its first two rows of cells as
// braille characters (blanks as spaces), to compare with a captured screen.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BrailleFrame.h"
#include "Raster.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  auto screen = std::make_unique<Framebuffer>();
  DrawText(*screen, 10, 10, "Press a key to stop...", 15);
  BrailleFrame braille;
  braille.SetLayout(FitBraille(std::atoi(argv[1]), std::atoi(argv[2])));
  std::string ignored;
  braille.Render(*screen, ignored);
  const BrailleLayout& layout = braille.Layout();
  std::printf("%d %d\n", layout.Left, layout.Top);
  for (int row = 0; row < 2; ++row) {
    std::string line;
    for (int column = 0; column < layout.Columns; ++column) {
      const uint8_t dots = braille.CellAt(column, row).Dots;
      if (dots == 0) {
        line += ' ';
      } else {
        line += static_cast<char>(0xE2);
        line += static_cast<char>(0xA0 | (dots >> 6));
        line += static_cast<char>(0x80 | (dots & 0x3F));
      }
    }
    std::printf("%s\n", line.c_str());
  }
  return 0;
}
