// wire3dd play asked for its frames on the headless display: it runs them all whatever its
// standard input is, and its screenshot is the demo's screen after the last of them, the same
// picture record makes of that frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ImageDecoding.h"
#include "Wire3ddRun.h"

namespace {

TEST(PlayFramesTest, AClosedOrEndedInputIsNoKeyForTheFramesAskedFor) {
  TempDirectory dir;
  const RunResult recorded = Tool({"record", "--obj1", Data("OBJ1.3DD"), "--obj2", Data("OBJ2.3DD"),
                                   "--frames", "100", "-o", "record.png"},
                                  dir);
  ASSERT_EQ(recorded.ShellStatus(), 0) << recorded.Describe();
  const DecodedImage expected = DecodePng(dir / "record.png");
  ASSERT_FALSE(expected.Pixels.empty());
  for (const Input input : {Input::Closed, Input::Empty, Input::Bytes}) {
    SCOPED_TRACE(static_cast<int>(input));
    RunOptions options;
    options.Args = {WIREDEMO_TOOL,  "play",     Data("OBJ1.3DD"), Data("OBJ2.3DD"),
                    "--display",    "headless", "--frames",       "100",
                    "--screenshot", "play.png"};
    options.Directory = dir.Path();
    options.Stdin = input;
    options.InputBytes = "x";
    const RunResult played = RunProgram(options);
    ASSERT_EQ(played.ShellStatus(), 0) << played.Describe();
    EXPECT_EQ(DecodePng(dir / "play.png").Pixels, expected.Pixels);
  }
}

}  // namespace
