// wire3dd play run as a user runs it, headless: the demo's own scene with the given files in its
// slots, the same screen record makes after as many frames, and the files it cannot load named
// before graphics start.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ImageDecoding.h"
#include "Wire3ddRun.h"

namespace {

namespace fs = std::filesystem;

// play runs the demo's own scene, pauses and all, with the given files in its slots: after
// N frames its screen is record's after N frames with the same files. Run headless with a
// standard input that stays open and empty, so no key ends it early.
TEST(Wire3ddPlayTest, PlayShowsTheDemoWithTheGivenModels) {
  TempDirectory dir;
  // Two models of one's own, made from their text: a square and a pyramid.
  dir.WriteFile("a.txt",
                "vertices 4\n-150 -150 0\n150 -150 0\n150 150 0\n-150 150 0\n"
                "edges 4\n1 2\n2 3\n3 4\n4 1\n");
  dir.WriteFile("b.txt",
                "vertices 4\n0 120 0\n-100 -80 -60\n100 -80 -60\n0 -80 110\n"
                "edges 6\n1 2\n1 3\n1 4\n2 3\n3 4\n4 2\n");
  ASSERT_EQ(Tool({"build", "a.txt", "-o", "A.3DD"}, dir).ShellStatus(), 0);
  ASSERT_EQ(Tool({"build", "b.txt", "-o", "B.3DD"}, dir).ShellStatus(), 0);
  RunOptions options;
  options.Args = {WIREDEMO_TOOL, "play",     "A.3DD", "B.3DD",        "--display",
                  "headless",    "--frames", "30",    "--screenshot", "played.png"};
  options.Directory = dir.Path();
  options.Stdin = Input::OpenPipe;
  const RunResult played = RunProgram(options);
  ASSERT_EQ(played.ShellStatus(), 0) << played.Describe();
  EXPECT_EQ(played.Out, "");
  const RunResult recorded =
      Tool({"record", "--frames", "30", "--obj1", "A.3DD", "--obj2", "B.3DD", "-o", "r.png"}, dir);
  ASSERT_EQ(recorded.ShellStatus(), 0) << recorded.Describe();
  const DecodedImage play = DecodePng((dir.Path() / "played.png").string());
  EXPECT_EQ(play.Pixels, DecodePng((dir.Path() / "r.png").string()).Pixels);
  EXPECT_GT(std::count(play.Pixels.begin(), play.Pixels.end(), 15), 500);

  // With no files, the shipped models, wherever the current folder is.
  options.Args = {WIREDEMO_TOOL, "play", "--display",    "headless",
                  "--frames",    "3",    "--screenshot", "shipped.png"};
  ASSERT_EQ(RunProgram(options).ShellStatus(), 0);
  dir.WriteFile("OBJ1.3DD", ReadAll(Data("OBJ1.3DD")));
  dir.WriteFile("OBJ2.3DD", ReadAll(Data("OBJ2.3DD")));
  ASSERT_EQ(Tool({"record", "--frames", "3", "-o", "demo.png"}, dir).ShellStatus(), 0);
  EXPECT_EQ(DecodePng((dir.Path() / "shipped.png").string()).Pixels,
            DecodePng((dir.Path() / "demo.png").string()).Pixels);
}

TEST(Wire3ddPlayTest, PlayNamesAFileItCannotLoadBeforeGraphicsStart) {
  TempDirectory dir;
  dir.WriteFile("short.3DD", ReadAll(Data("OBJ1.3DD")).substr(0, 40));
  fs::create_directory(dir.Path() / "folder");
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"play", "missing.3DD"},
       "wire3dd: missing.3DD: cannot be read: No such file or directory; 'wire3dd info "
       "missing.3DD' "
       "tells more\n"},
      {{"play", "folder"}, "wire3dd: folder: is a folder; 'wire3dd info folder' tells more\n"},
      {{"play", Data("OBJ1.3DD"), "short.3DD"},
       "wire3dd: short.3DD: the demo refuses it (100, the file ends before a value is read in "
       "full)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const RunResult result = Tool(c.args, dir);
    EXPECT_EQ(result.ShellStatus(), 1) << result.Describe();
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err.substr(0, std::string(c.err).size()), c.err);
  }
}

// Asked for its frames on the headless display, play runs them all whatever its standard input
// is, and its screenshot is the same picture record makes of that frame.
TEST(Wire3ddPlayTest, AClosedOrEndedInputIsNoKeyForTheFramesAskedFor) {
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
