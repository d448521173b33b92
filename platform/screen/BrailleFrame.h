// The 640 x 480 screen as Unicode braille characters on a text terminal: each character cell
// holds 2 x 4 dots, and only the cells that changed since the last picture are written again.
// Text the library wrote is written as characters where the screen still shows it as drawn.
// Pure text building: no terminal is needed, so the reduction and the diff can be tested alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Framebuffer.h"
#include "TextRuns.h"

// Where the picture sits on the terminal, in character cells (0-based, top left first).
struct BrailleLayout {
  int Columns = 0;
  int Rows = 0;
  int Left = 0;
  int Top = 0;

  friend bool operator==(const BrailleLayout&, const BrailleLayout&) = default;
};

// The largest picture that fits a terminal of the given size and keeps the screen's 4:3
// shape, centred. A character cell is taken to be twice as tall as it is wide, so a 4:3
// picture is 8 cells wide for every 3 rows; each dot then stands for a square of pixels.
// The picture never grows beyond one dot per pixel (320 x 120 cells); a terminal too small
// for a single row gets an empty picture.
BrailleLayout FitBraille(int terminalColumns, int terminalRows);

// One character cell: the braille dot bits (U+2800 + Dots) and the colour it is drawn in, or
// a character of text (Text, printable ASCII, with no dots) in its colour. A cell with neither
// is blank and has colour 0.
struct BrailleCell {
  uint8_t Dots = 0;
  uint8_t Color = 0;
  char Text = 0;

  bool Blank() const { return Dots == 0 && Text == 0; }

  friend bool operator==(const BrailleCell&, const BrailleCell&) = default;
};

// The braille bit of the dot at column 0..1 and row 0..3 of a cell.
uint8_t BrailleDotBit(int column, int row);

// Rank of a VGA colour by its luminance in the default palette, 0 (black) to 15 (white).
// A cell whose pixels have several colours shows the one ranked highest, so light grey (7)
// outshines dark grey (8) and green (2) outshines red (4).
uint8_t ColorBrightness(uint8_t color);

// The ANSI foreground code (30 to 37, 90 to 97) for a VGA colour number.
int AnsiForeground(uint8_t color);

class BrailleFrame {
 public:
  // A new layout makes the next Render a full redraw.
  void SetLayout(const BrailleLayout& layout);
  const BrailleLayout& Layout() const { return layout_; }

  // The terminal's content is no longer known (after a resize or a stop): the next Render
  // clears the screen and writes the whole picture.
  void Invalidate();

  // Reduces the frame into cells and appends to out the bytes that bring the terminal from
  // the last rendered picture to this one: after SetLayout or Invalidate the whole picture,
  // otherwise only the changed cells, nothing at all when none changed. Returns the number
  // of bytes appended.
  //
  // Each text run is written as characters, one a cell, from the cell of its top left corner
  // along the row of its middle. A character is written only while its own pixels and every
  // pixel of the cell it goes into are exactly as the text drew them on black; the other
  // cells the run covers are left blank under the same rule. Any other cell, and any cell
  // where a later drawing changed a pixel, shows its braille dots, so the characters never
  // contradict the picture. Later runs win where runs share a cell.
  size_t Render(const Framebuffer& frame, std::span<const TextRun> text, std::string& out);
  size_t Render(const Framebuffer& frame, std::string& out) { return Render(frame, {}, out); }

  // The cell at a picture position as last rendered.
  BrailleCell CellAt(int column, int row) const;

 private:
  void Reduce(const Framebuffer& frame);
  void WriteText(const Framebuffer& frame, std::span<const TextRun> text);
  template <typename Visit>
  void ForEachRunCell(const TextRun& run, Visit visit) const;
  bool CellShowsOnly(const Framebuffer& frame, const TextRun& run, int column, int row) const;
  void WriteCell(std::string& out, int column, int row, const BrailleCell& cell);
  void MoveAlong(std::string& out, int row, int from, int to);
  void AppendCell(std::string& out, const BrailleCell& cell);

  BrailleLayout layout_;
  std::vector<BrailleCell> shown_;
  std::vector<BrailleCell> next_;
  // Which dot column and dot row each pixel column and row falls in.
  std::array<uint16_t, Framebuffer::Width> dotColumn_{};
  std::array<uint16_t, Framebuffer::Height> dotRow_{};
  // The first pixel column and row of each cell column and row, and one past the last.
  std::array<uint16_t, Framebuffer::Width / 2 + 1> cellLeft_{};
  std::array<uint16_t, Framebuffer::Height / 4 + 1> cellTop_{};
  // Cells where some run found a pixel it did not draw: they show braille whatever the runs.
  std::vector<uint8_t> textBlocked_;
  bool full_ = true;
  // The terminal's cursor and pen as this frame's bytes leave them; -1 when unknown.
  int cursorColumn_ = -1;
  int cursorRow_ = -1;
  int pen_ = -1;
};
