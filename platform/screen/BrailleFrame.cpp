// The screen reduced into braille cells with the text written over them, and the terminal
// bytes that show the changed cells.
#include "BrailleFrame.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "Raster.h"

namespace {

constexpr int DotsAcross = 2;
constexpr int DotsDown = 4;
constexpr int MaxRows = Framebuffer::Height / DotsDown;
constexpr int GlyphSize = 8;

// Luminance of the default palette (0.299 R + 0.587 G + 0.114 B): black, blue, red, magenta,
// dark grey, green, brown, light blue, cyan, light red, light magenta, light grey,
// light green, light cyan, yellow, white.
constexpr std::array<uint8_t, 16> BrightnessRank{0, 1, 5,  8,  2, 3,  6,  11,
                                                 4, 7, 12, 13, 9, 10, 14, 15};

// VGA numbers its colours blue-green-red, ANSI red-green-blue; brown is ANSI's dark yellow.
constexpr std::array<uint8_t, 16> AnsiColor{30, 34, 32, 36, 31, 35, 33, 37,
                                            90, 94, 92, 96, 91, 95, 93, 97};

void AppendNumber(std::string& out, int value) {
  char digits[12];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

}  // namespace

BrailleLayout FitBraille(int terminalColumns, int terminalRows) {
  BrailleLayout layout;
  if (terminalColumns <= 0 || terminalRows <= 0) return layout;
  // 8 columns for every 3 rows; computed in 64 bits so no terminal size can overflow.
  int64_t rows = std::min<int64_t>({terminalRows, int64_t{terminalColumns} * 3 / 8, MaxRows});
  if (rows <= 0) return layout;
  layout.Rows = static_cast<int>(rows);
  layout.Columns = static_cast<int>((rows * 8 + 1) / 3);
  layout.Left = (terminalColumns - layout.Columns) / 2;
  layout.Top = (terminalRows - layout.Rows) / 2;
  return layout;
}

uint8_t BrailleDotBit(int column, int row) {
  // Dots 1-2-3 run down the left column and 4-5-6 down the right; 7 and 8 were added below.
  static constexpr uint8_t Bits[DotsDown][DotsAcross] = {
      {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  return Bits[row & 3][column & 1];
}

uint8_t ColorBrightness(uint8_t color) { return BrightnessRank[color & 0x0F]; }

int AnsiForeground(uint8_t color) { return AnsiColor[color & 0x0F]; }

void BrailleFrame::SetLayout(const BrailleLayout& layout) {
  layout_ = layout;
  const size_t cellCount = static_cast<size_t>(layout.Columns) * static_cast<size_t>(layout.Rows);
  shown_.assign(cellCount, BrailleCell{});
  next_.assign(cellCount, BrailleCell{});
  // Each dot stands for the pixels whose scaled position falls in it; with at most one dot
  // per pixel every dot gets at least one pixel.
  const int dotsWide = layout.Columns * DotsAcross;
  const int dotsHigh = layout.Rows * DotsDown;
  for (int x = 0; x < Framebuffer::Width; ++x) {
    dotColumn_[x] = static_cast<uint16_t>(x * dotsWide / Framebuffer::Width);
  }
  for (int y = 0; y < Framebuffer::Height; ++y) {
    dotRow_[y] = static_cast<uint16_t>(y * dotsHigh / Framebuffer::Height);
  }
  for (int x = Framebuffer::Width - 1; x >= 0; --x) {
    cellLeft_[dotColumn_[x] / DotsAcross] = static_cast<uint16_t>(x);
  }
  cellLeft_[layout.Columns] = Framebuffer::Width;
  for (int y = Framebuffer::Height - 1; y >= 0; --y) {
    cellTop_[dotRow_[y] / DotsDown] = static_cast<uint16_t>(y);
  }
  cellTop_[layout.Rows] = Framebuffer::Height;
  textBlocked_.assign(cellCount, 0);
  Invalidate();
}

void BrailleFrame::Invalidate() {
  full_ = true;
  pen_ = -1;
}

BrailleCell BrailleFrame::CellAt(int column, int row) const {
  if (column < 0 || row < 0 || column >= layout_.Columns || row >= layout_.Rows) return {};
  return shown_[static_cast<size_t>(row) * static_cast<size_t>(layout_.Columns) +
                static_cast<size_t>(column)];
}

void BrailleFrame::Reduce(const Framebuffer& frame) {
  std::fill(next_.begin(), next_.end(), BrailleCell{});
  if (next_.empty()) return;
  const size_t columns = static_cast<size_t>(layout_.Columns);
  const uint8_t* pixels = frame.Pixels.data();
  for (int y = 0; y < Framebuffer::Height; ++y) {
    const uint8_t* line = pixels + static_cast<size_t>(y) * Framebuffer::Width;
    BrailleCell* cellLine = next_.data() + (dotRow_[y] / DotsDown) * columns;
    const int dotRow = dotRow_[y] % DotsDown;
    for (int x = 0; x < Framebuffer::Width; x += 8) {
      // Most of the screen is black: skip eight pixels at a time.
      uint64_t eight;
      std::memcpy(&eight, line + x, sizeof eight);
      if (eight == 0) continue;
      for (int i = x; i < x + 8; ++i) {
        // Colour numbers wrap at 16, as on the 16-colour hardware.
        const uint8_t color = line[i] & 0x0F;
        if (color == 0) continue;
        BrailleCell& cell = cellLine[dotColumn_[i] / DotsAcross];
        cell.Dots |= BrailleDotBit(dotColumn_[i] % DotsAcross, dotRow);
        if (ColorBrightness(color) > ColorBrightness(cell.Color)) cell.Color = color;
      }
    }
  }
}

// Visits the cells a run touches, each once, as visit(column, row, index): those its pixels
// fall in and those its characters are written to, with the index of the character written
// there or -1.
template <typename Visit>
void BrailleFrame::ForEachRunCell(const TextRun& run, Visit visit) const {
  const int length = static_cast<int>(run.Text.size());
  if (length == 0 || next_.empty()) return;
  const auto cellColumn = [&](int x) {
    return dotColumn_[std::clamp(x, 0, Framebuffer::Width - 1)] / DotsAcross;
  };
  const auto cellRow = [&](int y) {
    return dotRow_[std::clamp(y, 0, Framebuffer::Height - 1)] / DotsDown;
  };
  const int firstColumn = cellColumn(run.X);
  const int lastColumn = cellColumn(run.X + GlyphSize * length - 1);
  const int firstRow = cellRow(run.Y);
  const int lastRow = cellRow(run.Y + GlyphSize - 1);
  // The characters go along the row of the glyphs' middle, from the cell of the first
  // character's left edge; a first character cut by the screen's left edge sits one cell
  // before the second.
  const int textRow = cellRow(run.Y + GlyphSize / 2);
  const int textColumn = run.X >= 0 ? cellColumn(run.X) : cellColumn(run.X + GlyphSize) - 1;
  const auto indexAt = [&](int column, int row) {
    const int index = column - textColumn;
    return row == textRow && index >= 0 && index < length ? index : -1;
  };
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int column = firstColumn; column <= lastColumn; ++column) {
      visit(column, row, indexAt(column, row));
    }
  }
  const int textEnd = std::min(textColumn + length, layout_.Columns);
  for (int column = std::max(lastColumn + 1, textColumn); column < textEnd; ++column) {
    visit(column, textRow, indexAt(column, textRow));
  }
}

// True when every pixel of the cell is as the run drew it: its glyphs' pixels where the run
// lies, black elsewhere.
bool BrailleFrame::CellShowsOnly(const Framebuffer& frame, const TextRun& run, int column,
                                 int row) const {
  const int left = cellLeft_[column];
  const int right = cellLeft_[column + 1];
  const int runRight = run.X + GlyphSize * static_cast<int>(run.Text.size());
  for (int y = cellTop_[row]; y < cellTop_[row + 1]; ++y) {
    const bool inRows = y >= run.Y && y < run.Y + GlyphSize;
    for (int x = left; x < right; ++x) {
      uint8_t expected = 0;
      if (inRows && x >= run.X && x < runRight) {
        const int along = x - run.X;
        const uint8_t bits = GlyphRows(run.Text[static_cast<size_t>(along / GlyphSize)])[y - run.Y];
        if ((bits & (0x80 >> (along % GlyphSize))) != 0) expected = run.Color;
      }
      if (frame.At(x, y) != expected) return false;
    }
  }
  return true;
}

void BrailleFrame::WriteText(const Framebuffer& frame, std::span<const TextRun> text) {
  if (text.empty() || next_.empty()) return;
  const size_t columns = static_cast<size_t>(layout_.Columns);
  const auto at = [&](int column, int row) {
    return static_cast<size_t>(row) * columns + static_cast<size_t>(column);
  };
  // First every cell that some run cannot claim, so that no run writes over another's cut.
  for (const TextRun& run : text) {
    ForEachRunCell(run, [&](int column, int row, int index) {
      if (!CellShowsOnly(frame, run, column, row) ||
          (index >= 0 && !GlyphIntact(frame, run, static_cast<size_t>(index)))) {
        textBlocked_[at(column, row)] = 1;
      }
    });
  }
  for (const TextRun& run : text) {
    const uint8_t color = run.Color & 0x0F;
    ForEachRunCell(run, [&](int column, int row, int index) {
      if (textBlocked_[at(column, row)] != 0) return;
      BrailleCell cell;
      // Only printable characters reach the terminal; the others draw nothing, so they are
      // blanks, and so is text in black.
      const char c = index >= 0 ? run.Text[static_cast<size_t>(index)] : ' ';
      if (c > ' ' && c <= '~' && color != 0) cell = BrailleCell{0, color, c};
      next_[at(column, row)] = cell;
    });
  }
  for (const TextRun& run : text) {
    ForEachRunCell(run, [&](int column, int row, int) { textBlocked_[at(column, row)] = 0; });
  }
}

void BrailleFrame::WriteCell(std::string& out, int column, int row, const BrailleCell& cell) {
  const int terminalColumn = layout_.Left + column;
  const int terminalRow = layout_.Top + row;
  if (terminalRow != cursorRow_ || terminalColumn != cursorColumn_) {
    if (terminalRow == cursorRow_ && terminalColumn > cursorColumn_) {
      MoveAlong(out, row, cursorColumn_ - layout_.Left, column);
    } else {
      out += "\x1b[";
      AppendNumber(out, terminalRow + 1);
      out += ';';
      AppendNumber(out, terminalColumn + 1);
      out += 'H';
    }
  }
  AppendCell(out, cell);
  cursorRow_ = terminalRow;
  cursorColumn_ = terminalColumn + 1;
}

void BrailleFrame::MoveAlong(std::string& out, int row, int from, int to) {
  // Rewriting the unchanged cells in between is often shorter than moving over them: a blank
  // is one byte and a braille character three, against four or more for the move.
  const size_t rowStart = static_cast<size_t>(row) * static_cast<size_t>(layout_.Columns);
  const int moveBytes = to - from < 10 ? 4 : to - from < 100 ? 5 : 6;
  int fillBytes = 0;
  for (int column = from; column < to && fillBytes < moveBytes; ++column) {
    const BrailleCell& cell = next_[rowStart + static_cast<size_t>(column)];
    if (cell.Blank()) {
      fillBytes += 1;
    } else if (AnsiForeground(cell.Color) == pen_) {
      fillBytes += cell.Text != 0 ? 1 : 3;
    } else {
      fillBytes = moveBytes;
    }
  }
  if (fillBytes < moveBytes) {
    for (int column = from; column < to; ++column) {
      AppendCell(out, next_[rowStart + static_cast<size_t>(column)]);
    }
    return;
  }
  out += "\x1b[";
  AppendNumber(out, to - from);
  out += 'C';
}

void BrailleFrame::AppendCell(std::string& out, const BrailleCell& cell) {
  if (cell.Blank()) {
    out += ' ';
  } else {
    const int foreground = AnsiForeground(cell.Color);
    if (foreground != pen_) {
      out += "\x1b[";
      AppendNumber(out, foreground);
      out += 'm';
      pen_ = foreground;
    }
    if (cell.Text != 0) {
      out += cell.Text;
      return;
    }
    // U+2800 + dots in UTF-8: E2, A0 + the top two bits, 80 + the other six.
    out += static_cast<char>(0xE2);
    out += static_cast<char>(0xA0 | (cell.Dots >> 6));
    out += static_cast<char>(0x80 | (cell.Dots & 0x3F));
  }
}

size_t BrailleFrame::Render(const Framebuffer& frame, std::span<const TextRun> text,
                            std::string& out) {
  const size_t start = out.size();
  // Whatever else wrote to the terminal between frames may have moved the cursor.
  cursorColumn_ = -1;
  cursorRow_ = -1;
  Reduce(frame);
  WriteText(frame, text);
  const bool full = full_;
  if (full) {
    out += "\x1b[0m\x1b[2J";
    pen_ = -1;
    full_ = false;
  }
  for (int row = 0; row < layout_.Rows; ++row) {
    for (int column = 0; column < layout_.Columns; ++column) {
      const size_t i = static_cast<size_t>(row) * static_cast<size_t>(layout_.Columns) +
                       static_cast<size_t>(column);
      const BrailleCell& cell = next_[i];
      // After a clear every blank cell is already right.
      if (full ? !cell.Blank() : cell != shown_[i]) WriteCell(out, column, row, cell);
    }
  }
  shown_.swap(next_);
  return out.size() - start;
}
