// The graphics library over the headless display: the state after InitGraph, text placed by its
// top left corner in the current colour, refused requests and their codes, and closing.
#include "Graph.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Raster.h"

namespace {

// Drives the graphics library through its public calls and judges it by the pixels, text runs and
// result codes it leaves behind. The library's state outlives a single test, so the fixture picks
// the display and registers the driver before each one, and closes graphics and drops any pending
// code afterwards. Tests open the screen with Start, or call InitGraph themselves where its
// outcome is the subject. The death test stands outside the fixture because it needs a process
// with no driver registered.
class GraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ChooseDisplay("headless");
    // Success is answered with the driver's own number, a refusal with an error code.
    ASSERT_EQ(RegisterDriver(BuiltInVgaDriver), VGA);
  }
  void TearDown() override {
    CloseGraph();
    GraphResult();
    ChooseDisplay("");
  }

  // InitGraph writes to its driver and mode arguments, so they must be variables. ASSERT macros
  // need a function returning void.
  static void Start() {
    int16_t driver = VGA;
    int16_t mode = VGAHi;
    InitGraph(driver, mode, "");
    ASSERT_EQ(GraphResult(), grOk);
    ASSERT_NE(GraphFramebuffer(), nullptr);
  }

  // Needs an open screen. Pixels in colour 0 don't count, so erased lines read as blank.
  static int CountLit() {
    int lit = 0;
    for (uint8_t pixel : GraphFramebuffer()->Pixels) lit += pixel != 0;
    return lit;
  }
};

TEST_F(GraphTest, StartsOnABlankVgaScreen) {
  int16_t driver = VGA;
  int16_t mode = VGAHi;
  InitGraph(driver, mode, "");
  EXPECT_EQ(GraphResult(), grOk);
  EXPECT_EQ(driver, VGA);
  EXPECT_EQ(mode, VGAHi);
  ASSERT_NE(GraphFramebuffer(), nullptr);
  EXPECT_EQ(CountLit(), 0);
  // Largest valid values, not counts: 16 colours, 640 columns and 480 rows, numbered from 0.
  EXPECT_EQ(GetMaxColor(), 15);
  EXPECT_EQ(GetMaxX(), 639);
  EXPECT_EQ(GetMaxY(), 479);
}

// No SetColor: the colour after InitGraph is 15.
TEST_F(GraphTest, BannerIsDrawnFromItsTopLeftCornerInColour15) {
  Start();
  const std::string banner = "Press a key to stop...";
  OutTextXY(10, 10, banner);
  const Framebuffer& frame = *GraphFramebuffer();
  int expectedLit = 0;
  for (size_t i = 0; i < banner.size(); ++i) {
    const uint8_t* rows = GlyphRows(banner[i]);
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        // Bit 7 is the leftmost pixel: a row byte of 0x40 sets column 1 only.
        const bool set = (rows[row] & (0x80 >> column)) != 0;
        expectedLit += set;
        SCOPED_TRACE(testing::Message()
                     << "character " << i << " row " << row << " column " << column);
        EXPECT_EQ(frame.At(10 + 8 * static_cast<int>(i) + column, 10 + row), set ? 15 : 0);
      }
    }
  }
  // With an all-blank font every comparison above would still pass.
  EXPECT_GT(expectedLit, 0);
  EXPECT_EQ(CountLit(), expectedLit);  // nothing outside the banner's cells
}

TEST_F(GraphTest, TextIsKeptBesideTheScreenInItsColourUntilGraphicsCloses) {
  Start();
  EXPECT_TRUE(GraphText().empty());
  OutTextXY(10, 10, "Press a key to stop...");
  SetColor(20);  // the low four bits: 4
  OutTextXY(-12, 300, "cut");
  ASSERT_EQ(GraphText().size(), 2u);
  EXPECT_EQ(GraphText()[0], (TextRun{10, 10, 15, "Press a key to stop..."}));
  // The "c" covers x -12 to -5, wholly off the screen, and is dropped; "u" starts at -4 and is
  // partly visible, so the run begins there.
  EXPECT_EQ(GraphText()[1], (TextRun{-4, 300, 4, "ut"}));

  RestoreCrtMode();
  OutTextXY(0, 0, "not drawn");
  // Text mode refuses new text but keeps the runs already recorded; the next InitGraph empties
  // them.
  EXPECT_EQ(GraphText().size(), 2u);
  Start();
  EXPECT_TRUE(GraphText().empty());
  OutTextXY(0, 0, "x");
  CloseGraph();
  EXPECT_TRUE(GraphText().empty());
}

TEST_F(GraphTest, LinesUseTheCurrentColourAndColourZeroErases) {
  Start();
  SetColor(3);
  // Drawn right to left with both ends included, so x 2 to 5 gives four pixels.
  Line(5, 7, 2, 7);
  const Framebuffer& frame = *GraphFramebuffer();
  for (int x = 2; x <= 5; ++x) EXPECT_EQ(frame.At(x, 7), 3) << x;
  EXPECT_EQ(CountLit(), 4);
  SetColor(0);
  Line(2, 7, 5, 7);
  EXPECT_EQ(CountLit(), 0);
}

// The VGA's four bit planes keep the low four bits of a colour number, so 16 + c draws in c.
// Each case paints its own pixel in another colour first, so that colour 0 shows too.
TEST_F(GraphTest, ColourNumbersKeepTheirLowFourBits) {
  Start();
  const struct {
    uint16_t set;
    uint8_t drawn;
  } cases[] = {{16, 0}, {17, 1}, {25, 9}, {31, 15}, {32 + 4, 4}, {0x1234, 4}, {0xFFFF, 15}};
  int16_t x = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    // The backdrop must differ from the expected colour, or a second Line that drew nothing would
    // pass.
    SetColor(c.drawn == 7 ? 8 : 7);
    Line(x, 0, x, 0);
    SetColor(c.set);
    Line(x, 0, x, 0);
    EXPECT_EQ(GraphFramebuffer()->At(x, 0), c.drawn);
    ++x;
  }
}

TEST_F(GraphTest, StartingAgainGivesAFreshScreenInColour15) {
  Start();
  SetColor(4);
  Line(0, 0, 100, 100);
  // No CloseGraph in between: InitGraph itself must clear the diagonal and put colour 4 back to
  // 15.
  Start();
  EXPECT_EQ(CountLit(), 0);
  Line(0, 0, 0, 0);
  EXPECT_EQ(GraphFramebuffer()->At(0, 0), 15);
}

TEST_F(GraphTest, RefusedRequestsLeaveGraphicsClosedWithTheirCode) {
  struct Case {
    const char* name;
    int16_t driver, mode;
    const char* display;
    int16_t code;
  };
  const Case cases[] = {
      {"EGA driver", 3, VGAHi, "headless", grNotDetected},
      {"unknown driver", 42, VGAHi, "headless", grNotDetected},
      {"VGA 640 x 200", VGA, 0, "headless", grInvalidMode},
      {"VGA 640 x 350", VGA, 1, "headless", grInvalidMode},
      {"no such mode", VGA, 3, "headless", grInvalidMode},
      {"unknown display forced", VGA, VGAHi, "nonesuch", grNotDetected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChooseDisplay(c.display);
    // A refused InitGraph overwrites driver with the error code, so each case works on copies.
    int16_t driver = c.driver;
    int16_t mode = c.mode;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), c.code);
    EXPECT_EQ(GraphResult(), grOk);  // reading the result resets it
    EXPECT_EQ(driver, c.code);
    EXPECT_EQ(GraphFramebuffer(), nullptr);
  }
}

TEST_F(GraphTest, DetectFindsTheVgaInItsHighMode) {
  // Driver 0 asks for detection, which also replaces the mode; mode 0 with an explicit VGA is
  // refused.
  int16_t driver = 0;
  int16_t mode = 0;
  InitGraph(driver, mode, "");
  EXPECT_EQ(GraphResult(), grOk);
  EXPECT_EQ(driver, VGA);
  EXPECT_EQ(mode, VGAHi);
}

TEST_F(GraphTest, ClosingIsHarmlessWhenNotActiveAndTwice) {
  CloseGraph();
  Start();
  CloseGraph();
  EXPECT_EQ(GraphFramebuffer(), nullptr);
  CloseGraph();
  EXPECT_EQ(GraphFramebuffer(), nullptr);
  EXPECT_EQ(GraphResult(), grOk);
}

TEST_F(GraphTest, NothingIsDrawnInTextMode) {
  Line(0, 0, 10, 10);
  EXPECT_EQ(GraphResult(), grNoInitGraph);

  Start();
  // The frame still exists after this, yet drawing is refused with the same code as before
  // InitGraph.
  RestoreCrtMode();
  OutTextXY(0, 0, "text");
  EXPECT_EQ(GraphResult(), grNoInitGraph);
  ASSERT_NE(GraphFramebuffer(), nullptr);  // released only by CloseGraph
  EXPECT_EQ(CountLit(), 0);
  RestoreCrtMode();
  CloseGraph();
  EXPECT_EQ(GraphFramebuffer(), nullptr);
}

// Run in a fresh copy of the test program, where no driver has been registered yet.
TEST(GraphDeathTest, WithoutTheBuiltInDriverRegisteredTheDriverFileIsNotFound) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs in the child process, and its exit code carries the verdict back: 0 only if
  // both conditions hold.
  EXPECT_EXIT(
      {
        ChooseDisplay("headless");
        int16_t driver = VGA;
        int16_t mode = VGAHi;
        InitGraph(driver, mode, "");
        const int16_t code = GraphResult();
        std::_Exit(code == grFileNotFound && GraphFramebuffer() == nullptr ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  // Back in the parent process. The refusal is both returned and left as the pending result, which
  // the last line reads and so resets.
  GraphDriver other{"OTHER.DRV"};
  EXPECT_EQ(RegisterDriver(other), grInvalidDriver);
  EXPECT_EQ(GraphResult(), grInvalidDriver);
}

}  // namespace
