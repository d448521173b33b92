// The braille reduction of the screen and the bytes that redraw only what changed.
#include "BrailleFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include <memory>
#include <string>
#include <vector>

#include "Raster.h"

namespace {

// 80 x 30 cells: 160 x 120 dots, so every dot stands for 4 x 4 pixels.
constexpr BrailleLayout Small{80, 30, 10, 2};

std::unique_ptr<Framebuffer> BlackScreen() { return std::make_unique<Framebuffer>(); }

// The picture position of every lit cell, as "column,row" strings, for whole-grid checks.
std::string LitCells(const BrailleFrame& braille) {
  std::string cells;
  for (int row = 0; row < braille.Layout().Rows; ++row) {
    for (int column = 0; column < braille.Layout().Columns; ++column) {
      if (braille.CellAt(column, row).Dots != 0) {
        cells += std::to_string(column) + "," + std::to_string(row) + " ";
      }
    }
  }
  return cells;
}

// One row of the picture as last rendered: its text characters, a space for a blank and '#'
// for a cell of braille dots.
std::string RowText(const BrailleFrame& braille, int row) {
  std::string text;
  for (int column = 0; column < braille.Layout().Columns; ++column) {
    const BrailleCell cell = braille.CellAt(column, row);
    text += cell.Text != 0 ? cell.Text : cell.Dots != 0 ? '#' : ' ';
  }
  return text;
}

TEST(BrailleFrameTest, OnePixelLightsOneDotOfOneCell) {
  struct Case {
    const char* name;
    int x, y;
    int column, row;
    uint8_t dots;
  };
  // Cells are 8 x 16 pixels here; dots 4 x 4 pixels, numbered down the left column first.
  const Case cases[] = {
      {"top left pixel", 0, 0, 0, 0, 0x01},    {"last pixel of the first dot", 3, 3, 0, 0, 0x01},
      {"second dot row", 0, 4, 0, 0, 0x02},    {"third dot row", 1, 9, 0, 0, 0x04},
      {"bottom left dot", 2, 15, 0, 0, 0x40},  {"top right dot", 4, 0, 0, 0, 0x08},
      {"right, second row", 7, 7, 0, 0, 0x10}, {"right, third row", 5, 11, 0, 0, 0x20},
      {"bottom right dot", 7, 12, 0, 0, 0x80}, {"next cell across", 8, 0, 1, 0, 0x01},
      {"next cell down", 0, 16, 0, 1, 0x01},   {"bottom right pixel", 639, 479, 79, 29, 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = BlackScreen();
    screen->At(c.x, c.y) = 15;
    BrailleFrame braille;
    braille.SetLayout(Small);
    std::string out;
    braille.Render(*screen, out);
    EXPECT_EQ(LitCells(braille), std::to_string(c.column) + "," + std::to_string(c.row) + " ");
    EXPECT_EQ(braille.CellAt(c.column, c.row), (BrailleCell{c.dots, 15}));
  }
}

TEST(BrailleFrameTest, ALineLightsTheDotsAlongIt) {
  auto screen = BlackScreen();
  // A horizontal line across the top pixel row: the top dot of both columns in every cell.
  for (int x = 0; x < Framebuffer::Width; ++x) screen->At(x, 0) = 14;
  // A vertical line down pixel column 8: the left dots of the second cell column.
  for (int y = 0; y < Framebuffer::Height; ++y) screen->At(8, y) = 14;
  BrailleFrame braille;
  braille.SetLayout(Small);
  std::string out;
  braille.Render(*screen, out);
  for (int column = 0; column < Small.Columns; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(braille.CellAt(column, 0).Dots, column == 1 ? 0x47 | 0x08 : 0x09);
  }
  for (int row = 1; row < Small.Rows; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(braille.CellAt(0, row).Dots, 0);
    EXPECT_EQ(braille.CellAt(1, row), (BrailleCell{0x47, 14}));
    EXPECT_EQ(braille.CellAt(2, row).Dots, 0);
  }
  // The output shows it: 80 + 29 braille characters, each three bytes starting E2.
  size_t brailleCount = 0;
  for (unsigned char byte : out) brailleCount += byte == 0xE2;
  EXPECT_EQ(brailleCount, 80u + 29u);
}

TEST(BrailleFrameTest, ACellTakesTheBrightestOfItsColours) {
  struct Case {
    const char* name;
    uint8_t first, second, shown;
  };
  const Case cases[] = {
      {"white over blue", 1, 15, 15},          {"light grey outshines dark grey", 8, 7, 7},
      {"green outshines red", 2, 4, 2},        {"yellow outshines light cyan", 11, 14, 14},
      {"light blue outshines brown", 6, 9, 9}, {"one colour alone", 5, 5, 5},
  };
  for (const Case& c : cases) {
    for (bool swapped : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (swapped ? ", swapped" : ""));
      auto screen = BlackScreen();
      screen->At(0, 0) = swapped ? c.second : c.first;
      screen->At(7, 15) = swapped ? c.first : c.second;
      BrailleFrame braille;
      braille.SetLayout(Small);
      std::string out;
      braille.Render(*screen, out);
      EXPECT_EQ(braille.CellAt(0, 0), (BrailleCell{0x81, c.shown}));
    }
  }
  // Black pixels light nothing, even among lit ones.
  EXPECT_EQ(ColorBrightness(0), 0);
  for (int color = 1; color < 16; ++color) {
    EXPECT_GT(ColorBrightness(static_cast<uint8_t>(color)), 0) << color;
  }

  // Every pair in the order of its luminance, 0.299 R + 0.587 G + 0.114 B, with the VGA's
  // components worked out from the colour bits: AA for a colour bit, 55 more for intensity,
  // and brown's green halved to 55. Green (99.8) and brown (100.7), brown and light blue
  // (104.4) lie close enough to be swapped by a slip in a table.
  const auto luminance = [](int color) {
    const auto component = [color](int bit) {
      return (color & bit ? 0xAA : 0) + (color & 8 ? 0x55 : 0);
    };
    const int green = color == 6 ? 0x55 : component(2);
    return 0.299 * component(4) + 0.587 * green + 0.114 * component(1);
  };
  for (int a = 0; a < 16; ++a) {
    for (int b = 0; b < 16; ++b) {
      if (luminance(a) < luminance(b)) {
        EXPECT_LT(ColorBrightness(static_cast<uint8_t>(a)),
                  ColorBrightness(static_cast<uint8_t>(b)))
            << a << " is darker than " << b;
      }
    }
  }
}

TEST(BrailleFrameTest, ColoursMapToAnsiForegrounds) {
  // A VGA colour number is intensity, red, green, blue from bit 3 down; an ANSI colour is
  // blue, green, red from bit 2 down, 30 to 37 and 90 to 97 for the bright ones. So blue (1)
  // is ANSI 4, brown (6, red and green) ANSI 3, dark grey (8, intensity alone) ANSI 90.
  for (int color = 0; color < 16; ++color) {
    const int red = (color >> 2) & 1, green = (color >> 1) & 1, blue = color & 1;
    const int expected = (color & 8 ? 90 : 30) + (blue << 2 | green << 1 | red);
    EXPECT_EQ(AnsiForeground(static_cast<uint8_t>(color)), expected) << color;
  }
  EXPECT_EQ(AnsiForeground(1), 34);
  EXPECT_EQ(AnsiForeground(6), 33);
  EXPECT_EQ(AnsiForeground(12), 91);
  auto screen = BlackScreen();
  screen->At(0, 0) = 12;
  BrailleFrame braille;
  braille.SetLayout(Small);
  std::string out;
  braille.Render(*screen, out);
  EXPECT_EQ(out, "\x1b[0m\x1b[2J\x1b[3;11H\x1b[91m\xE2\xA0\x81");
}

TEST(BrailleFrameTest, PictureFitsTheTerminalInFourToThree) {
  struct Case {
    const char* name;
    int columns, rows;
    BrailleLayout layout;
  };
  const Case cases[] = {
      {"classic 80 x 24: height-bound", 80, 24, {64, 24, 8, 0}},
      {"200 x 60", 200, 60, {160, 60, 20, 0}},
      {"narrow 40 x 50: width-bound", 40, 50, {40, 15, 0, 17}},
      {"wide 300 x 20", 300, 20, {53, 20, 123, 0}},
      // Heights of 3k + 1 rows: 8/3 of a row is 2.67 columns, so 25 rows take 66.67, nearest
      // 67; 31 rows 82.67, nearest 83; one row 2.67, nearest 3.
      {"80 x 25: 67 columns, not 66", 80, 25, {67, 25, 6, 0}},
      {"100 x 31: 83 columns", 100, 31, {83, 31, 8, 0}},
      {"one row: 3 columns", 3, 1, {3, 1, 0, 0}},
      // 27 columns hold 27 * 3 / 8 = 10.1 rows: 10 rows, and 26.67 of them round to 27.
      {"narrow 27 x 50: 10 rows", 27, 50, {27, 10, 0, 20}},
      {"huge: one dot per pixel at most", 1000, 400, {320, 120, 340, 140}},
      {"too small for a row", 2, 10, {0, 0, 0, 0}},
      {"no size", 0, 0, {0, 0, 0, 0}},
      {"negative", -5, 30, {0, 0, 0, 0}},
      {"largest terminal", 65535, 65535, {320, 120, 32607, 32707}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BrailleLayout layout = FitBraille(c.columns, c.rows);
    EXPECT_EQ(layout, c.layout);
    if (layout.Rows > 0) {
      EXPECT_LE(layout.Left + layout.Columns, c.columns);
      EXPECT_LE(layout.Top + layout.Rows, c.rows);
      // Dots are square within a third of a cell: 4:3 with cells twice as tall as wide.
      EXPECT_NEAR(layout.Columns * 3.0 / 8.0, layout.Rows, 0.5);
    }
  }
}

TEST(BrailleFrameTest, EveryLayoutCoversTheWholeScreen) {
  // The bottom right pixel lands in the bottom right cell whatever the size, and no pixel
  // falls outside the grid.
  auto screen = BlackScreen();
  screen->At(0, 0) = 15;
  screen->At(639, 479) = 15;
  for (int rows = 1; rows <= 120; ++rows) {
    SCOPED_TRACE(rows);
    BrailleFrame braille;
    braille.SetLayout(FitBraille(320, rows));
    std::string out;
    braille.Render(*screen, out);
    const BrailleLayout& layout = braille.Layout();
    EXPECT_EQ(braille.CellAt(0, 0).Dots & 0x01, 0x01);
    EXPECT_EQ(braille.CellAt(layout.Columns - 1, layout.Rows - 1).Dots & 0x80, 0x80);
  }
}

TEST(BrailleFrameTest, AnUnchangedFrameWritesNothing) {
  auto screen = BlackScreen();
  for (int x = 100; x < 300; ++x) screen->At(x, 200) = 15;
  BrailleFrame braille;
  braille.SetLayout(Small);
  std::string out;
  EXPECT_GT(braille.Render(*screen, out), 0u);
  out.clear();
  EXPECT_EQ(braille.Render(*screen, out), 0u);
  EXPECT_EQ(out, "");
  // A pixel change inside an already-lit dot changes no cell either.
  screen->At(101, 201) = 15;
  EXPECT_EQ(braille.Render(*screen, out), 0u);
}

TEST(BrailleFrameTest, OnePixelChangeWritesOnlyThatCell) {
  auto screen = BlackScreen();
  for (int x = 0; x < 640; ++x) screen->At(x, 100) = 15;
  BrailleFrame braille;
  braille.SetLayout(Small);
  std::string out;
  braille.Render(*screen, out);

  // Lit: row 6 (pixels 96..111) of the picture, which starts at terminal row 3, column 11.
  screen->At(20, 300) = 15;
  out.clear();
  braille.Render(*screen, out);
  EXPECT_EQ(out, "\x1b[21;13H\xE2\xA2\x80");  // pen still white from the first frame

  // Erased again: a blank.
  screen->At(20, 300) = 0;
  out.clear();
  braille.Render(*screen, out);
  EXPECT_EQ(out, "\x1b[21;13H ");

  // A colour change alone rewrites the cell with the new pen.
  screen->At(20, 100) = 9;
  screen->At(21, 100) = 9;
  screen->At(22, 100) = 9;
  screen->At(23, 100) = 9;
  out.clear();
  braille.Render(*screen, out);
  EXPECT_EQ(out, "");  // white still outshines light blue in that cell
  for (int x = 16; x < 24; ++x) screen->At(x, 100) = 9;
  out.clear();
  braille.Render(*screen, out);
  EXPECT_EQ(out, "\x1b[9;13H\x1b[94m\xE2\xA0\x92");
}

TEST(BrailleFrameTest, NeighbouringChangesShareOneCursorMove) {
  auto screen = BlackScreen();
  BrailleFrame braille;
  braille.SetLayout(Small);
  std::string out;
  braille.Render(*screen, out);
  // Cells 0 and 1 of row 0, then cell 5 and cell 40 of the same row: a short gap of blanks
  // is written over, a long one moved over.
  for (int x : {0, 8, 40, 320}) screen->At(x, 0) = 15;
  out.clear();
  braille.Render(*screen, out);
  EXPECT_EQ(out, "\x1b[3;11H\x1b[97m\xE2\xA0\x81\xE2\xA0\x81   \xE2\xA0\x81\x1b[34C\xE2\xA0\x81");

  // An unchanged lit cell between two changes is rewritten as it is, in the pen's colour:
  // three bytes against four for the move.
  screen->At(32, 0) = 15;
  screen->At(48, 0) = 15;
  out.clear();
  braille.Render(*screen, out);
  EXPECT_EQ(out, "\x1b[3;15H\xE2\xA0\x81\xE2\xA0\x81\xE2\xA0\x81");
}

// Just enough of a terminal to replay what BrailleFrame writes: clear, cursor position,
// cursor forward, foreground colour, spaces, text and braille characters.
class ScreenModel {
 public:
  ScreenModel(int columns, int rows)
      : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns * rows)) {}

  void Feed(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1b) {
        ASSERT_EQ(bytes.at(i + 1), '[');
        i += 2;
        std::vector<int> numbers{0};
        while (std::isdigit(static_cast<unsigned char>(bytes.at(i))) || bytes[i] == ';') {
          if (bytes[i] == ';') {
            numbers.push_back(0);
          } else {
            numbers.back() = numbers.back() * 10 + (bytes[i] - '0');
          }
          ++i;
        }
        const char command = bytes.at(i++);
        if (command == 'H') {
          ASSERT_EQ(numbers.size(), 2u);
          row_ = numbers[0] - 1;
          column_ = numbers[1] - 1;
        } else if (command == 'C') {
          column_ += numbers[0];
        } else if (command == 'm') {
          pen_ = numbers[0];
        } else if (command == 'J') {
          ASSERT_EQ(numbers[0], 2);
          std::fill(cells_.begin(), cells_.end(), Shown{});
        } else {
          FAIL() << "unexpected command " << command;
        }
      } else if (byte == ' ') {
        Put({0, 0});
        ++i;
      } else if (byte > ' ' && byte <= '~') {
        Put({0, pen_, static_cast<char>(byte)});
        ++i;
      } else {
        ASSERT_EQ(byte, 0xE2);
        const int dots = ((bytes.at(i + 1) & 0x03) << 6) | (bytes.at(i + 2) & 0x3F);
        Put({dots, pen_});
        i += 3;
      }
    }
  }

  // What a cell shows: its dots or its character and, where there are any, their colour.
  struct Shown {
    int dots = 0;
    int pen = 0;
    char text = 0;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  Shown At(int column, int row) const {
    return cells_[static_cast<size_t>(row * columns_ + column)];
  }

 private:
  void Put(Shown shown) {
    ASSERT_TRUE(column_ >= 0 && column_ < columns_ && row_ >= 0 && row_ < rows_)
        << column_ << "," << row_;
    cells_[static_cast<size_t>(row_ * columns_ + column_)] = shown;
    ++column_;
  }

  int columns_, rows_;
  std::vector<Shown> cells_;
  int column_ = 0, row_ = 0, pen_ = 0;
};

TEST(BrailleFrameTest, ReplayedChangesShowEveryFrameExactly) {
  // Lines sweep across the screen in changing colours, erased and redrawn as the demo does,
  // and cut through the banner; after every frame the terminal that received only the
  // changes shows the whole picture, text and braille.
  constexpr int Columns = 100, Rows = 37;
  const BrailleLayout layout = FitBraille(Columns, Rows);
  auto screen = BlackScreen();
  const std::vector<TextRun> text{{10, 10, 15, "Press a key to stop..."}};
  DrawText(*screen, 10, 10, text[0].Text, 15);
  BrailleFrame braille;
  braille.SetLayout(layout);
  ScreenModel terminal(Columns, Rows);
  for (int frame = 0; frame < 60; ++frame) {
    SCOPED_TRACE(frame);
    const auto x = static_cast<int16_t>(frame * 11);
    const auto y = static_cast<int16_t>(frame * 8);
    DrawLine(*screen, x, 0, static_cast<int16_t>(639 - x), 479, static_cast<uint8_t>(frame % 16));
    DrawLine(*screen, 0, y, 639, 240, static_cast<uint8_t>(15 - frame % 16));
    if (frame == 30) braille.Invalidate();
    std::string out;
    braille.Render(*screen, text, out);
    terminal.Feed(out);
    // The first frame's lines cut the banner's start (on row 1, as cells are 13 pixels
    // tall here); the rest reads as text.
    if (frame == 0) {
      EXPECT_NE(RowText(braille, 1).find("y to stop..."), std::string::npos);
    }
    for (int row = 0; row < Rows; ++row) {
      for (int column = 0; column < Columns; ++column) {
        const BrailleCell cell = braille.CellAt(column - layout.Left, row - layout.Top);
        const ScreenModel::Shown expected{cell.Dots, !cell.Blank() ? AnsiForeground(cell.Color) : 0,
                                          cell.Text};
        ASSERT_EQ(terminal.At(column, row), expected) << column << "," << row;
      }
    }
  }
}

TEST(BrailleFrameTest, InvalidateAndNewLayoutRedrawEverything) {
  auto screen = BlackScreen();
  screen->At(0, 0) = 15;
  BrailleFrame braille;
  braille.SetLayout(Small);
  std::string first;
  braille.Render(*screen, first);
  braille.Invalidate();
  std::string again;
  braille.Render(*screen, again);
  EXPECT_EQ(again, first);

  // After a resize the same picture is cleared and drawn at its new place.
  braille.SetLayout(FitBraille(80, 24));
  std::string resized;
  braille.Render(*screen, resized);
  EXPECT_EQ(resized, "\x1b[0m\x1b[2J\x1b[1;9H\x1b[97m\xE2\xA0\x81");

  // A terminal too small for a picture still gets cleared, and nothing else.
  braille.SetLayout(FitBraille(1, 1));
  std::string tiny;
  braille.Render(*screen, tiny);
  EXPECT_EQ(tiny, "\x1b[0m\x1b[2J");
  tiny.clear();
  EXPECT_EQ(braille.Render(*screen, tiny), 0u);
}

const std::string Banner = "Press a key to stop...";

TEST(BrailleFrameTest, TheBannerReadsAsTextAtTheTerminalsSizes) {
  struct Case {
    const char* name;
    int columns, rows;
    int textColumn, textRow;  // where the banner's first character lands in the picture
  };
  // Cells are 10 x 20 pixels at 80 x 24, 4 x 8 at 200 x 60 and 2 x 4 at the largest: the
  // banner at (10, 10) starts in the cell holding that pixel, on the row of its middle.
  const Case cases[] = {
      {"80 x 24", 80, 24, 1, 0},
      {"100 x 30", 100, 30, 1, 0},
      {"200 x 60", 200, 60, 2, 1},
      {"one dot per pixel", 320, 120, 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = BlackScreen();
    DrawText(*screen, 10, 10, Banner, 15);
    BrailleFrame braille;
    braille.SetLayout(FitBraille(c.columns, c.rows));
    std::string out;
    braille.Render(*screen, std::vector<TextRun>{{10, 10, 15, Banner}}, out);
    const int columns = braille.Layout().Columns;
    for (int row = 0; row < braille.Layout().Rows; ++row) {
      SCOPED_TRACE(row);
      std::string expected(static_cast<size_t>(columns), ' ');
      if (row == c.textRow)
        expected.replace(static_cast<size_t>(c.textColumn), Banner.size(), Banner);
      EXPECT_EQ(RowText(braille, row), expected);
    }
    EXPECT_EQ(braille.CellAt(c.textColumn, c.textRow), (BrailleCell{0, 15, 'P'}));
  }

  // On the terminal: one move, the pen, and the characters, blanks between the words.
  auto screen = BlackScreen();
  DrawText(*screen, 10, 10, Banner, 15);
  BrailleFrame braille;
  braille.SetLayout(FitBraille(80, 24));
  std::string out;
  braille.Render(*screen, std::vector<TextRun>{{10, 10, 15, Banner}}, out);
  EXPECT_EQ(out, "\x1b[0m\x1b[2J\x1b[1;10H\x1b[97m" + Banner);
}

TEST(BrailleFrameTest, CellsWhereTheTextWasChangedShowBrailleAndTheRestStaysText) {
  // Cells of 8 x 16 pixels and text on a cell boundary: character i is all of cell 2 + i.
  const std::vector<TextRun> text{{16, 4, 15, Banner}};
  const int k = 2 + 8;  // the cell of "k"
  struct Case {
    const char* name;
    int x, y;
    uint8_t color;
    std::string row;  // the first row of the picture afterwards
  };
  const std::string intact = "  " + Banner;
  const auto cut = [&](int cell) {
    std::string row = intact;
    row[static_cast<size_t>(cell)] = '#';
    return row;
  };
  const Case cases[] = {
      {"untouched", -1, -1, 0, intact},
      {"an erase takes a pixel out of the k", 16 + 8 * 8 + 1, 4, 0, cut(k)},
      {"a line crosses the k's blank pixels", 16 + 8 * 8, 9, 15, cut(k)},
      {"a blank between words is lit", 16 + 8 * 5 + 3, 6, 15, cut(2 + 5)},
      {"lit below the text, in its cell", 16 + 8 * 8, 14, 15, cut(k)},
      {"lit in the next row", 16 + 8 * 8, 16, 15, intact},
      {"lit just before the first character", 15, 4, 15, cut(1).replace(1, 1, "#")},
      {"the same colour is not enough for a blank pixel", 16, 4, 15, cut(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = BlackScreen();
    DrawText(*screen, 16, 4, Banner, 15);
    if (c.x >= 0) screen->At(c.x, c.y) = c.color;
    BrailleFrame braille;
    braille.SetLayout(Small);
    std::string out;
    braille.Render(*screen, text, out);
    EXPECT_EQ(RowText(braille, 0).substr(0, c.row.size()), c.row);
    // Where braille shows, it is exactly the pixels' braille.
    BrailleFrame pixelsOnly;
    pixelsOnly.SetLayout(Small);
    pixelsOnly.Render(*screen, out);
    for (size_t column = 0; column < c.row.size(); ++column) {
      if (c.row[column] == '#') {
        EXPECT_EQ(braille.CellAt(static_cast<int>(column), 0),
                  pixelsOnly.CellAt(static_cast<int>(column), 0))
            << column;
      }
    }
  }

  // Changed while shown: only the cut cell is written, and it is text again once mended.
  auto screen = BlackScreen();
  DrawText(*screen, 16, 4, Banner, 15);
  BrailleFrame braille;
  braille.SetLayout(Small);
  std::string out;
  braille.Render(*screen, text, out);
  screen->At(16 + 8 * 8 + 1, 4) = 0;
  out.clear();
  braille.Render(*screen, text, out);
  const uint8_t dots = braille.CellAt(k, 0).Dots;
  ASSERT_NE(dots, 0);
  EXPECT_EQ(out, std::string("\x1b[3;21H\xE2") + static_cast<char>(0xA0 | (dots >> 6)) +
                     static_cast<char>(0x80 | (dots & 0x3F)));
  screen->At(16 + 8 * 8 + 1, 4) = 15;
  out.clear();
  braille.Render(*screen, text, out);
  EXPECT_EQ(out, "\x1b[3;21Hk");
}

TEST(BrailleFrameTest, TextLeavesTheCellsItCoversBlankAndNeverHidesTheirPixels) {
  // At 80 x 24 a cell is 10 pixels wide: the banner's 22 characters cover 18 cells but are
  // written into 22, so the last four lie beyond its pixels and must be black to hold text.
  // At 200 x 60 a cell is 4 pixels wide: the text fills half the cells its pixels cover, and
  // the others are blank.
  auto screen = BlackScreen();
  DrawText(*screen, 10, 10, Banner, 15);
  const std::vector<TextRun> text{{10, 10, 15, Banner}};
  BrailleFrame braille;
  braille.SetLayout(FitBraille(80, 24));
  std::string out;
  screen->At(205, 3) = 9;  // cell 20, where the 20th character goes
  braille.Render(*screen, text, out);
  EXPECT_EQ(RowText(braille, 0), " Press a key to stop#.." + std::string(41, ' '));
  EXPECT_EQ(braille.CellAt(20, 0), (BrailleCell{0x08, 9}));
  // The last full stop's pixels lie in cell 18 but the character goes into cell 22: erased,
  // the stop is missing from the text too, though cell 22 itself is black.
  screen->At(205, 3) = 0;
  screen->At(181, 15) = 0;
  braille.Render(*screen, text, out);
  EXPECT_EQ(RowText(braille, 0), " Press a key to st#p.. " + std::string(41, ' '));

  braille.SetLayout(FitBraille(200, 60));
  screen->At(181, 15) = 15;
  screen->At(150, 20) = 4;  // below the text's row, in the cells its pixels cover
  braille.Render(*screen, text, out);
  EXPECT_EQ(RowText(braille, 1), "  " + Banner + std::string(136, ' '));
  std::string second(160, ' ');
  second[150 / 4] = '#';
  EXPECT_EQ(RowText(braille, 2), second);
}

TEST(BrailleFrameTest, OnlyPrintableTextInAColourIsWrittenAndMixedTextIsNot) {
  struct Case {
    const char* name;
    std::vector<TextRun> runs;
    std::string row;
  };
  const Case cases[] = {
      // A character without a glyph draws nothing: a blank, never a control byte.
      {"a tab and a byte above 126",
       {{16, 4, 15,
         "a\tb\x7f\xe9"
         "c"}},
       "  a b  c"},
      {"text in black shows nothing", {{16, 4, 0, "abc"}}, "     "},
      // Written over another run, text shows neither where the two mix.
      {"a run over another", {{16, 4, 15, "AAAA"}, {16, 4, 15, "BB"}}, "  ##AA"},
      {"the same run twice", {{16, 4, 15, "AB"}, {16, 4, 15, "AB"}}, "  AB"},
      {"side by side", {{16, 4, 15, "AB"}, {32, 4, 12, "CD"}}, "  ABCD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = BlackScreen();
    for (const TextRun& run : c.runs) DrawText(*screen, run.X, run.Y, run.Text, run.Color);
    BrailleFrame braille;
    braille.SetLayout(Small);
    std::string out;
    braille.Render(*screen, c.runs, out);
    EXPECT_EQ(RowText(braille, 0).substr(0, c.row.size()), c.row);
    for (unsigned char byte : out) {
      EXPECT_TRUE(byte == 0x1b || byte >= ' ') << static_cast<int>(byte);
    }
  }
}

}  // namespace
