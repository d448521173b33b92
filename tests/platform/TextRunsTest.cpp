// The text runs kept beside the framebuffer: what a run keeps of text the screen's edges cut,
// how runs are remembered, and when the screen still shows a character as it was drawn.
#include "TextRuns.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Raster.h"

namespace {

TEST(TextRunsTest, ARunKeepsOnlyTheCharactersThatReachTheScreen) {
  struct Case {
    const char* name;
    int x, y;
    std::string text;
    bool kept;
    int keptX;
    std::string keptText;
  };
  const std::string long100(100, 'x');
  const Case cases[] = {
      {"whole", 10, 10, "Press", true, 10, "Press"},
      {"first character one pixel in", -7, 0, "abc", true, -7, "abc"},
      {"first character just off", -8, 0, "abc", true, 0, "bc"},
      {"two off, one cut", -17, 0, "abcd", true, -1, "cd"},
      {"right edge cuts the last", 620, 0, "abcd", true, 620, "abc"},
      {"starts at the right edge", 640, 0, "abc", false, 0, ""},
      {"wholly left", -24, 0, "abc", false, 0, ""},
      {"one row above reaches", 0, -7, "a", true, 0, "a"},
      {"above the screen", 0, -8, "a", false, 0, ""},
      {"bottom row", 0, 479, "a", true, 0, "a"},
      {"below the screen", 0, 480, "a", false, 0, ""},
      {"longer than a pixel row", 0, 0, long100, true, 0, std::string(80, 'x')},
      {"far left, long", -32768, 0, long100, false, 0, ""},
      {"empty", 0, 0, "", false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextRuns runs;
    runs.Add(c.x, c.y, 14, c.text);
    ASSERT_EQ(runs.Runs().size(), c.kept ? 1u : 0u);
    if (!c.kept) continue;
    const TextRun& run = runs.Runs()[0];
    EXPECT_EQ(run.X, c.keptX);
    EXPECT_EQ(run.Y, c.y);
    EXPECT_EQ(run.Color, 14);
    EXPECT_EQ(run.Text, c.keptText);
  }
}

TEST(TextRunsTest, TheSameRunAgainMovesToTheEndAndTheOldestGoesFirst) {
  TextRuns runs;
  runs.Add(0, 0, 15, "one");
  runs.Add(0, 20, 15, "two");
  runs.Add(0, 0, 15, "one");
  ASSERT_EQ(runs.Runs().size(), 2u);
  EXPECT_EQ(runs.Runs()[0].Text, "two");
  EXPECT_EQ(runs.Runs()[1].Text, "one");
  // In another colour it is another run.
  runs.Add(0, 0, 4, "one");
  EXPECT_EQ(runs.Runs().size(), 3u);

  for (size_t i = 0; i < TextRuns::Capacity; ++i) runs.Add(0, 0, 15, std::to_string(i));
  ASSERT_EQ(runs.Runs().size(), TextRuns::Capacity);
  EXPECT_EQ(runs.Runs().front().Text, "0");
  EXPECT_EQ(runs.Runs().back().Text, std::to_string(TextRuns::Capacity - 1));
  runs.Clear();
  EXPECT_TRUE(runs.Runs().empty());
}

TEST(TextRunsTest, AGlyphIsIntactOnlyAsDrawnOnBlack) {
  const TextRun run{100, 50, 15, "Hi!"};
  struct Case {
    const char* name;
    int x, y;
    uint8_t color;  // the pixel set after the text is drawn
    bool intact[3];
  };
  // 'H' has its left stroke in column 1 and a blank column 0; 'i' a blank row 1.
  const Case cases[] = {
      {"untouched", -1, -1, 0, {true, true, true}},
      {"a set pixel erased", 101, 50, 0, {false, true, true}},
      {"a set pixel recoloured", 101, 50, 14, {false, true, true}},
      {"a blank pixel lit", 100, 50, 15, {false, true, true}},
      {"the next character's blank row", 108 + 3, 51, 1, {true, false, true}},
      {"just outside the last", 124, 50, 15, {true, true, true}},
      {"just below", 100, 58, 15, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = std::make_unique<Framebuffer>();
    DrawText(*screen, run.X, run.Y, run.Text, run.Color);
    if (c.x >= 0) screen->At(c.x, c.y) = c.color;
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(GlyphIntact(*screen, run, i), c.intact[i]) << i;
    EXPECT_FALSE(GlyphIntact(*screen, run, 3));
  }

  // Text written over a drawing is not as drawn on black; text cut by an edge is not whole.
  auto screen = std::make_unique<Framebuffer>();
  screen->At(100, 57) = 2;
  DrawText(*screen, run.X, run.Y, run.Text, run.Color);
  EXPECT_FALSE(GlyphIntact(*screen, run, 0));
  const TextRun cut{-3, 476, 15, "ab"};
  DrawText(*screen, cut.X, cut.Y, cut.Text, cut.Color);
  EXPECT_FALSE(GlyphIntact(*screen, cut, 0));
  EXPECT_FALSE(GlyphIntact(*screen, cut, 1));
}

}  // namespace
