// Lines and text on the framebuffer: exact pixels, the same pixels in either order, clipping that
// never moves a pixel, and text that stays inside its box and on the screen.
#include "Raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "LineWalk.h"
#include "NearestPixel.h"

namespace {

constexpr int W = Framebuffer::Width;
constexpr int H = Framebuffer::Height;

struct Pixel {
  int X, Y;
  auto operator<=>(const Pixel&) const = default;
};

void PrintTo(const Pixel& p, std::ostream* out) { *out << "(" << p.X << "," << p.Y << ")"; }

struct Segment {
  int16_t X1, Y1, X2, Y2;
};

std::ostream& operator<<(std::ostream& out, const Segment& s) {
  return out << "(" << s.X1 << "," << s.Y1 << ")-(" << s.X2 << "," << s.Y2 << ")";
}

bool OnScreen(int x, int y) { return x >= 0 && x < W && y >= 0 && y < H; }

// The line by its definition, one major coordinate at a time with no walking and no clipping
// arithmetic: for every major coordinate between the ends, the pixel nearest the true line.
// Only the on-screen pixels, in order along the major axis.
std::vector<Pixel> ReferenceLine(const Segment& s) {
  const int x1 = s.X1, y1 = s.Y1, x2 = s.X2, y2 = s.Y2;
  std::vector<Pixel> pixels;
  if (x1 == x2 && y1 == y2) {
    if (OnScreen(x1, y1)) pixels.push_back({x1, y1});
    return pixels;
  }
  const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
  if (xMajor) {
    for (int x = std::max(std::min(x1, x2), 0); x <= std::min(std::max(x1, x2), W - 1); ++x) {
      const int y = Nearest(x1, y1, x2, y2, x);
      if (y >= 0 && y < H) pixels.push_back({x, y});
    }
  } else {
    for (int y = std::max(std::min(y1, y2), 0); y <= std::min(std::max(y1, y2), H - 1); ++y) {
      const int x = Nearest(y1, x1, y2, x2, y);
      if (x >= 0 && x < W) pixels.push_back({x, y});
    }
  }
  return pixels;
}

bool IsBlank(const Framebuffer& frame) {
  static const auto blank = std::make_unique<Framebuffer>();
  return frame.Pixels == blank->Pixels;
}

std::set<Pixel> SetPixels(const Framebuffer& frame) {
  std::set<Pixel> pixels;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (frame.At(x, y) != 0) pixels.insert({x, y});
  return pixels;
}

// The drawn line is the reference line, so its shape is the reference's: 8-connected along
// the major axis and holding both ends that are on the screen.
void ExpectShape(const Segment& s, const std::vector<Pixel>& ref) {
  const bool xMajor = std::abs(s.X2 - s.X1) >= std::abs(s.Y2 - s.Y1);
  for (size_t i = 1; i < ref.size(); ++i) {
    const int major = xMajor ? ref[i].X - ref[i - 1].X : ref[i].Y - ref[i - 1].Y;
    const int minor = xMajor ? ref[i].Y - ref[i - 1].Y : ref[i].X - ref[i - 1].X;
    if (major == 1 && std::abs(minor) > 1) ADD_FAILURE() << s << " has a gap at step " << i;
  }
  for (const Pixel end : {Pixel{s.X1, s.Y1}, Pixel{s.X2, s.Y2}}) {
    if (OnScreen(end.X, end.Y) && std::find(ref.begin(), ref.end(), end) == ref.end())
      ADD_FAILURE() << s << " misses its end (" << end.X << "," << end.Y << ")";
  }
}

// Over a blank frame: draws the segment and erases it by redrawing in colour 0 in the other
// order, then draws it each way and clears the reference pixels by hand. The frame ends blank
// exactly when erasing removes the whole line and both orders set the reference pixels and
// nothing else; nothing after a drawing could remove a stray pixel it set.
bool DrawAndErase(Framebuffer& frame, const Segment& s, uint8_t color) {
  const std::vector<Pixel> ref = ReferenceLine(s);
  ExpectShape(s, ref);
  DrawLine(frame, s.X1, s.Y1, s.X2, s.Y2, color);
  DrawLine(frame, s.X2, s.Y2, s.X1, s.Y1, 0);
  for (const bool reversed : {false, true}) {
    if (reversed)
      DrawLine(frame, s.X2, s.Y2, s.X1, s.Y1, color);
    else
      DrawLine(frame, s.X1, s.Y1, s.X2, s.Y2, color);
    for (const Pixel p : ref) {
      if (frame.At(p.X, p.Y) != color) {
        ADD_FAILURE() << s << (reversed ? " reversed" : "") << " misses (" << p.X << "," << p.Y
                      << ")";
        return false;
      }
      frame.At(p.X, p.Y) = 0;
    }
  }
  return true;
}

struct LineCase {
  const char* name;
  Segment segment;
  std::vector<Pixel> pixels;
};

TEST(DrawLineTest, ExactPixelsInEitherOrder) {
  const LineCase cases[] = {
      {"horizontal", {2, 3, 6, 3}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
      {"vertical", {4, 1, 4, 4}, {{4, 1}, {4, 2}, {4, 3}, {4, 4}}},
      {"diagonal", {0, 0, 3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"anti-diagonal", {5, 3, 8, 0}, {{5, 3}, {6, 2}, {7, 1}, {8, 0}}},
      {"single point", {7, 7, 7, 7}, {{7, 7}}},
      {"corner point", {639, 479, 639, 479}, {{639, 479}}},
      // True y at x = 2 is 0.5: the half goes to the smaller y, whichever way the line runs.
      {"shallow falling", {0, 0, 4, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
      {"shallow rising", {0, 1, 4, 0}, {{0, 1}, {1, 1}, {2, 0}, {3, 0}, {4, 0}}},
      {"steep", {0, 0, 1, 4}, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}}},
      {"shallow",
       {10, 20, 17, 22},
       {{10, 20}, {11, 20}, {12, 21}, {13, 21}, {14, 21}, {15, 21}, {16, 22}, {17, 22}}},
      {"clipped diagonal", {-5, 0, 5, 10}, {{0, 5}, {1, 6}, {2, 7}, {3, 8}, {4, 9}, {5, 10}}},
      {"clipped row", {-30000, 479, 2, 479}, {{0, 479}, {1, 479}, {2, 479}}},
      {"clipped column", {639, -32768, 639, 1}, {{639, 0}, {639, 1}}},
      {"above the screen", {-100, -5, 700, -1}, {}},
      {"grazing past a corner", {-2, 1, 1, -2}, {}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::set<Pixel> expected(c.pixels.begin(), c.pixels.end());
    for (const bool reversed : {false, true}) {
      auto frame = std::make_unique<Framebuffer>();
      const Segment& s = c.segment;
      if (reversed)
        DrawLine(*frame, s.X2, s.Y2, s.X1, s.Y1, 9);
      else
        DrawLine(*frame, s.X1, s.Y1, s.X2, s.Y2, 9);
      EXPECT_EQ(SetPixels(*frame), expected) << (reversed ? "reversed" : "as given");
    }
  }
}

TEST(DrawLineTest, OverwritesWhateverIsThere) {
  auto frame = std::make_unique<Framebuffer>();
  frame->Pixels.fill(7);
  DrawLine(*frame, 0, 0, 2, 0, 0);
  EXPECT_EQ(frame->At(0, 0), 0);
  EXPECT_EQ(frame->At(2, 0), 0);
  EXPECT_EQ(frame->At(3, 0), 7);
  EXPECT_EQ(frame->At(0, 1), 7);
}

// Random segments with ends anywhere in the 16-bit range, from four families: both ends
// anywhere (mostly off the screen), both within a few thousand pixels, one end on the screen and
// the other anywhere (long lines entering from far away), and short lines about the screen edges
// (where ties and the first and last pixels are decided).
TEST(DrawLineTest, RandomSegmentsMatchTheWholeLineOnScreen) {
  constexpr uint64_t Seed = 20240611;
  constexpr int Count = 120000;
  constexpr int Batch = 64;
  std::cout << "line property seed: " << Seed << "\n";
  SCOPED_TRACE("seed " + std::to_string(Seed));
  std::mt19937_64 rng(Seed);
  auto uniform = [&rng](int lo, int hi) {  // [lo, hi]
    return static_cast<int16_t>(lo + static_cast<int>(rng() % static_cast<uint64_t>(hi - lo + 1)));
  };

  std::vector<Segment> segments = {
      {-32768, -32768, 32767, 12345},
      {-32768, -32768, 32767, 32767},
      {32767, -32768, -32768, 32767},
      {-32768, 240, 32767, 241},
      {320, -32768, 321, 32767},
      {-32768, 0, 32767, 479},
      {0, 0, 639, 479},
      {639, 0, 0, 479},
      {-1, -1, 640, 480},
  };
  segments.reserve(segments.size() + Count);
  for (int i = 0; i < Count; ++i) {
    Segment s{};
    switch (i % 4) {
      case 0:
        s = {uniform(-32768, 32767), uniform(-32768, 32767), uniform(-32768, 32767),
             uniform(-32768, 32767)};
        break;
      case 1:
        s = {uniform(-3000, 3640), uniform(-3000, 3480), uniform(-3000, 3640),
             uniform(-3000, 3480)};
        break;
      case 2:
        s = {uniform(0, W - 1), uniform(0, H - 1), uniform(-32768, 32767), uniform(-32768, 32767)};
        break;
      default: {
        const int16_t x = uniform(-12, W + 11), y = uniform(-12, H + 11);
        int dx = uniform(-12, 12), dy = uniform(-12, 12);
        switch (rng() % 8) {
          case 0:
            dy = 0;
            break;
          case 1:
            dx = 0;
            break;
          case 2:
            dy = (rng() % 2) ? dx : -dx;
            break;
          default:
            break;
        }
        s = {x, y, static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy)};
      }
    }
    segments.push_back(s);
  }

  auto frame = std::make_unique<Framebuffer>();
  for (size_t start = 0; start < segments.size(); start += Batch) {
    const size_t end = std::min(segments.size(), start + Batch);
    for (size_t i = start; i < end; ++i) {
      if (!DrawAndErase(*frame, segments[i], static_cast<uint8_t>(1 + i % 15))) return;
    }
    if (IsBlank(*frame)) continue;
    // Something drew outside the reference: replay the batch one segment at a time to name it.
    frame->Pixels.fill(0);
    for (size_t i = start; i < end; ++i) {
      DrawAndErase(*frame, segments[i], 1);
      if (!IsBlank(*frame)) {
        ADD_FAILURE() << segments[i] << " sets pixels off the line, e.g. ("
                      << SetPixels(*frame).begin()->X << "," << SetPixels(*frame).begin()->Y << ")";
        return;
      }
    }
    FAIL() << "batch from segment " << start << " leaves pixels only when drawn together";
  }
}

// The walk Line used before it drew in runs (LineWalk.h), kept as the judge of the runs. Returns
// the indices of the pixels it sets.
std::vector<int32_t> WalkedLine(const Segment& s) {
  std::vector<int32_t> out;
  WalkLine(s.X1, s.Y1, s.X2, s.Y2, W, H,
           [&out](int64_t index) { out.push_back(static_cast<int32_t>(index)); });
  return out;
}

// Draws each segment in both orders on one frame and holds the pixels against the walk's: the
// walk's pixels must be blank before (a stray pixel of an earlier segment on this line) and
// set after, and are cleared again; whatever is left at the end of a batch is a stray that no
// later line came across. Returns false at the first difference.
bool DrawsAsTheWalk(Framebuffer& frame, const std::vector<Segment>& segments) {
  constexpr size_t Batch = 4096;
  uint8_t* const pixels = frame.Pixels.data();
  for (size_t start = 0; start < segments.size(); start += Batch) {
    const size_t end = std::min(segments.size(), start + Batch);
    for (size_t i = start; i < end; ++i) {
      const Segment& s = segments[i];
      const std::vector<int32_t> walked = WalkedLine(s);
      for (const bool reversed : {false, true}) {
        for (const int32_t p : walked) {
          if (pixels[p] != 0) {
            ADD_FAILURE() << "a segment before " << s << " set (" << p % W << "," << p / W << ")";
            return false;
          }
        }
        if (reversed)
          DrawLine(frame, s.X2, s.Y2, s.X1, s.Y1, 5);
        else
          DrawLine(frame, s.X1, s.Y1, s.X2, s.Y2, 5);
        for (const int32_t p : walked) {
          if (pixels[p] != 5) {
            ADD_FAILURE() << s << (reversed ? " reversed" : "") << " misses (" << p % W << ","
                          << p / W << ")";
            return false;
          }
          pixels[p] = 0;
        }
      }
    }
    if (IsBlank(frame)) continue;
    // Replay the batch one segment at a time to name the one that strays.
    frame.Pixels.fill(0);
    for (size_t i = start; i < end; ++i) {
      const Segment& s = segments[i];
      DrawLine(frame, s.X1, s.Y1, s.X2, s.Y2, 5);
      DrawLine(frame, s.X2, s.Y2, s.X1, s.Y1, 5);
      for (const int32_t p : WalkedLine(s)) pixels[p] = 0;
      if (!IsBlank(frame)) {
        const Pixel stray = *SetPixels(frame).begin();
        ADD_FAILURE() << s << " sets (" << stray.X << "," << stray.Y << ") off the walk";
        return false;
      }
    }
    ADD_FAILURE() << "batch from segment " << start << " strays only when drawn together";
    return false;
  }
  return true;
}

// Every segment with both ends in a 24 x 24 box: one on the screen, where lines take the short
// set-up, and one across each of two corners, where they are clipped on entry and on exit.
TEST(DrawLineTest, EverySegmentInABoxAsTheWalkDrawsIt) {
  const struct Box {
    const char* name;
    int left, top;
  } boxes[] = {{"on the screen", 300, 200},
               {"top left corner", -12, -12},
               {"bottom right corner", W - 12, H - 12}};
  constexpr int Side = 24;
  auto frame = std::make_unique<Framebuffer>();
  for (const Box& box : boxes) {
    SCOPED_TRACE(box.name);
    std::vector<Segment> segments;
    segments.reserve(Side * Side * Side * Side);
    for (int a = 0; a < Side * Side; ++a) {
      for (int b = 0; b < Side * Side; ++b) {
        segments.push_back(
            {static_cast<int16_t>(box.left + a % Side), static_cast<int16_t>(box.top + a / Side),
             static_cast<int16_t>(box.left + b % Side), static_cast<int16_t>(box.top + b / Side)});
      }
    }
    ASSERT_TRUE(DrawsAsTheWalk(*frame, segments));
  }
}

// Random segments with an end off the screen, anywhere in the 16-bit range or entering from a
// few screens away, and as many lines wholly on the screen, where the runs are long.
TEST(DrawLineTest, RandomSegmentsAsTheWalkDrawsThem) {
  constexpr uint64_t Seed = 20261222;
  constexpr int Count = 150000;  // 100,000 of them clipped
  std::cout << "run-slice seed: " << Seed << "\n";
  std::mt19937_64 rng(Seed);
  auto uniform = [&rng](int lo, int hi) {  // [lo, hi]
    return static_cast<int16_t>(lo + static_cast<int>(rng() % static_cast<uint64_t>(hi - lo + 1)));
  };
  std::vector<Segment> segments;
  segments.reserve(Count);
  while (segments.size() < Count) {
    Segment s{};
    switch (segments.size() % 3) {
      case 0:
        s = {uniform(-32768, 32767), uniform(-32768, 32767), uniform(-32768, 32767),
             uniform(-32768, 32767)};
        break;
      case 1:
        s = {uniform(0, W - 1), uniform(0, H - 1), uniform(-1300, 1940), uniform(-1000, 1480)};
        break;
      default:
        s = {uniform(0, W - 1), uniform(0, H - 1), uniform(0, W - 1), uniform(0, H - 1)};
    }
    const bool onScreen = OnScreen(s.X1, s.Y1) && OnScreen(s.X2, s.Y2);
    if (segments.size() % 3 != 2 && onScreen) continue;  // those families are clipped
    segments.push_back(s);
  }
  auto frame = std::make_unique<Framebuffer>();
  EXPECT_TRUE(DrawsAsTheWalk(*frame, segments));
}

// The expected text, pixel by pixel with no clipping arithmetic: every set glyph bit that
// falls on the screen.
void DrawTextByPixels(Framebuffer& frame, int x, int y, std::string_view text, uint8_t color) {
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* rows = GlyphRows(text[i]);
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        const int64_t px = int64_t{x} + 8 * static_cast<int64_t>(i) + col;
        const int64_t py = int64_t{y} + row;
        if ((rows[row] & (0x80 >> col)) && px >= 0 && px < W && py >= 0 && py < H)
          frame.At(static_cast<int>(px), static_cast<int>(py)) = color;
      }
    }
  }
}

TEST(DrawTextTest, BannerStaysInItsBoxAndShowsEveryGlyph) {
  const std::string banner = "Press a key to stop...";
  auto frame = std::make_unique<Framebuffer>();
  frame->Pixels.fill(3);  // only set glyph bits are drawn: the rest keeps what was there
  DrawText(*frame, 10, 10, banner, 15);

  const int right = 10 + 8 * static_cast<int>(banner.size());
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const bool inBox = x >= 10 && x < right && y >= 10 && y < 18;
      uint8_t expected = 3;
      if (inBox) {
        const uint8_t bits = GlyphRows(banner[static_cast<size_t>((x - 10) / 8)])[y - 10];
        if (bits & (0x80 >> ((x - 10) % 8))) expected = 15;
      }
      ASSERT_EQ(frame->At(x, y), expected) << "at (" << x << "," << y << ")";
    }
  }
  for (size_t i = 0; i < banner.size(); ++i) {
    int lit = 0;
    for (int y = 10; y < 18; ++y)
      for (int x = 10 + 8 * static_cast<int>(i); x < 18 + 8 * static_cast<int>(i); ++x)
        lit += frame->At(x, y) == 15;
    if (banner[i] == ' ')
      EXPECT_EQ(lit, 0) << "space at " << i;
    else
      EXPECT_GT(lit, 0) << "'" << banner[i] << "' at " << i;
  }
}

TEST(DrawTextTest, ClipsAtEveryEdge) {
  struct Case {
    const char* name;
    int x, y;
    const char* text;
  };
  const Case cases[] = {
      {"left edge", -3, 5, "Hi there"},
      {"negative x, first characters hidden", -24, 40, "abcDEF"},
      {"right edge", 620, 100, "WXYZ"},
      {"top edge", 100, -4, "Top gyp"},
      {"bottom edge", 100, 475, "Low gyp"},
      {"bottom right corner", 635, 476, "@#"},
      {"wholly above", 100, -8, "none"},
      {"wholly below", 100, 480, "none"},
      {"far left", INT_MIN, 0, "far away"},
      {"far right", INT_MAX, 0, "far away"},
      {"far up", 0, INT_MIN, "far away"},
      {"far down", 0, INT_MAX, "far away"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto actual = std::make_unique<Framebuffer>();
    auto expected = std::make_unique<Framebuffer>();
    DrawText(*actual, c.x, c.y, c.text, 14);
    DrawTextByPixels(*expected, c.x, c.y, c.text, 14);
    EXPECT_EQ(SetPixels(*actual), SetPixels(*expected));
  }
}

TEST(DrawTextTest, CharactersWithoutGlyphDrawNothingButAdvance) {
  auto withCodes = std::make_unique<Framebuffer>();
  auto withSpaces = std::make_unique<Framebuffer>();
  DrawText(*withCodes, 30, 30,
           std::string_view("A\x01"
                            "B\x7F\x80\xFF"
                            "C\n",
                            9),
           5);
  DrawText(*withSpaces, 30, 30, "A B   C  ", 5);
  EXPECT_EQ(SetPixels(*withCodes), SetPixels(*withSpaces));
  EXPECT_FALSE(IsBlank(*withCodes));
  for (const char c : {'\0', '\x1F', '\x7F', '\x80', '\xFF'}) {
    const uint8_t* rows = GlyphRows(c);
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(std::all_of(rows, rows + 8, [](uint8_t r) { return r == 0; })) << int(c);
  }
}

TEST(FontTest, EveryPrintableGlyphIsDrawnAndDistinct) {
  std::set<std::vector<uint8_t>> seen;
  for (int code = 33; code <= 126; ++code) {
    const uint8_t* rows = GlyphRows(static_cast<char>(code));
    const std::vector<uint8_t> glyph(rows, rows + 8);
    EXPECT_NE(glyph, std::vector<uint8_t>(8, 0)) << "'" << char(code) << "' is blank";
    EXPECT_TRUE(seen.insert(glyph).second) << "'" << char(code) << "' repeats another glyph";
  }
}

}  // namespace
