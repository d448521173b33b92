// play's command line, parsed without a process.
#include "PlayCommand.h"

#include <gtest/gtest.h>

#include "ToolTesting.h"

namespace {

// Gives argument lists to ParsePlayCommand and compares the refusal text or, for a line that
// parses, the models, display, frame count and screenshot with those of its table row. The row
// without arguments pins the defaults.
TEST(PlayCommandTest, PlayTakesUpToTwoModelsADisplayAFrameCountAndAScreenshot) {
  struct Case {
    const char* name;
    Arguments args;
    const char* error;
    // Rows fill this by position, so they depend on the order of PlayCommandOptions' members. A
    // refused row leaves it at its defaults, and it is not compared.
    PlayCommandOptions expected = {};
  } cases[] = {
      {"nothing: the shipped models until a key", {}, nullptr},
      {"one model", {"A.3DD"}, nullptr, {false, "A.3DD", "", "", 0, ""}},
      {"both, a display, frames and a screenshot",
       {"A.3DD", "B.3DD", "--display=terminal", "--frames", "90", "--screenshot", "S.PNG"},
       nullptr,
       {false, "A.3DD", "B.3DD", "terminal", 90, "S.PNG"}},
      {"three models", {"A", "B", "C"}, "give at most two object files"},
      {"an unknown display",
       {"--display", "vga"},
       "--display takes window, terminal or headless, not vga"},
      {"no frames", {"--frames", "0"}, "--frames needs a whole number from 1 to 1000000, not 0"},
      {"a screenshot that is no PNG", {"--screenshot", "s.gif"}, "the screenshot must end in .png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayCommandOptions options;
    // Options are compared only after a successful parse; a refused row has been checked in full
    // by its message.
    if (!ParsesAsExpected(ParsePlayCommand, c.args, c.error, options)) continue;
    EXPECT_EQ(options.Object1, c.expected.Object1);
    EXPECT_EQ(options.Object2, c.expected.Object2);
    EXPECT_EQ(options.Display, c.expected.Display);
    EXPECT_EQ(options.Frames, c.expected.Frames);
    EXPECT_EQ(options.Screenshot, c.expected.Screenshot);
  }
}

}  // namespace
