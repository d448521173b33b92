// The command lines of render and record, parsed without a process: what each gives its
// command, and the reason for each kind of bad usage.
#include "PictureCommands.h"

#include <gtest/gtest.h>

#include "ScreenSweep.h"
#include "ToolTesting.h"

namespace {

TEST(PictureCommandsTest, RenderTakesAFileAPictureAndATurn) {
  struct Case {
    const char* name;
    Arguments args;
    const char* error;
    std::vector<const char*> turn = {};  // empty for none
    bool svg = false;
    const char* as = nullptr;
  } cases[] = {
      {"no turn", {"M.3DD", "-o", "m.png"}, nullptr},
      {"an SVG, the output glued to -o", {"M.3DD", "-om.svg"}, nullptr, {}, true},
      {"upper-case extensions", {"M.3DD", "-o", "M.SVG"}, nullptr, {}, true},
      {"upper-case PNG", {"M.3DD", "-o", "M.PNG"}, nullptr},
      {"standard output", {"M.3DD", "-o", "-"}, nullptr},
      {"a turn", {"M.3DD", "-o", "m.png", "--turn", "20,-30.5,0"}, nullptr, {"20", "-30.5", "0"}},
      {"not a PNG",
       {"M.3DD", "-o", "m.gif"},
       "the output must end in .png or .svg, or be - (a PNG on standard output)"},
      {"a name that is only the extension's letters",
       {"M.3DD", "-o", "png"},
       "the output must end in .png or .svg, or be - (a PNG on standard output)"},
      {"two numbers",
       {"M.3DD", "-o", "m.png", "--turn", "1,2"},
       "--turn needs three numbers of degrees X,Y,Z, not 1,2"},
      {"four numbers",
       {"M.3DD", "-o", "m.png", "--turn", "1,2,3,4"},
       "--turn needs three numbers of degrees X,Y,Z, not 1,2,3,4"},
      {"an empty number",
       {"M.3DD", "-o", "m.png", "--turn", "1,,3"},
       "--turn needs three numbers of degrees X,Y,Z, not 1,,3"},
      {"stretched as the first slot's model",
       {"M.3DD", "-o", "m.png", "--as", "obj1"},
       nullptr,
       {},
       false,
       "obj1"},
      {"as no slot", {"M.3DD", "-o", "m.png", "--as", "1"}, "--as takes obj1 or obj2, not 1"},
      {"no file", {"-o", "m.png"}, "give exactly one object file"},
      {"no output", {"M.3DD"}, "no output given (-o OUT.png or OUT.svg)"},
      // The output's name is checked before the turn.
      {"both wrong",
       {"M.3DD", "-o", "m.gif", "--turn", "1"},
       "the output must end in .png or .svg, or be - (a PNG on standard output)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderCommandOptions options;
    std::string error;
    EXPECT_EQ(ParseRenderCommand(c.args, options, error), c.error == nullptr);
    EXPECT_EQ(error, c.error ? c.error : "");
    if (c.error != nullptr) continue;
    EXPECT_EQ(options.File, "M.3DD");
    EXPECT_EQ(options.Svg, c.svg);
    ASSERT_EQ(options.As.has_value(), c.as != nullptr);
    if (c.as) {
      EXPECT_STREQ(SlotName(*options.As), c.as);
    }
    ASSERT_EQ(options.Turn.has_value(), !c.turn.empty());
    for (size_t i = 0; i < c.turn.size(); ++i) EXPECT_EQ((*options.Turn)[i], Decimal(c.turn[i]));
  }
}

TEST(PictureCommandsTest, RecordTakesItsOutputFramesAndModels) {
  TempFolder folder;
  const std::string frames = folder.Path().string();
  struct Case {
    const char* name;
    Arguments args;
    const char* error;
    RecordOutput kind = RecordOutput::Gif;
    int32_t frames = 360;
    const char* first = "OBJ1.3DD";
    const char* second = "OBJ2.3DD";
  } cases[] = {
      {"the defaults", {"-o", "turn.gif"}, nullptr},
      {"a GIF on standard output", {"-o", "-"}, nullptr},
      {"a picture", {"-o", "last.png", "--frames", "5"}, nullptr, RecordOutput::Png, 5},
      {"a folder", {"-o", frames, "--frames=1000000"}, nullptr, RecordOutput::Folder, 1000000},
      {"own models",
       {"--obj1", "a.3DD", "--obj2=b.3DD", "-o", "t.gif"},
       nullptr,
       RecordOutput::Gif,
       360,
       "a.3DD",
       "b.3DD"},
      {"a fraction of frames",
       {"-o", "t.gif", "--frames", "2.5"},
       "--frames needs a whole number from 1 to 1000000, not 2.5"},
      {"no frames",
       {"-o", "t.gif", "--frames", "0"},
       "--frames needs a whole number from 1 to 1000000, not 0"},
      {"too many frames",
       {"-o", "t.gif", "--frames", "1000001"},
       "--frames needs a whole number from 1 to 1000000, not 1000001"},
      {"another kind of picture",
       {"-o", "t.bmp"},
       "the output must end in .gif or .png, or be an existing folder or -"},
      {"a folder that does not exist",
       {"-o", frames + "/nothing"},
       "the output must end in .gif or .png, or be an existing folder or -"},
      {"an operand", {"OBJ1.3DD", "-o", "t.gif"}, "unexpected OBJ1.3DD"},
      {"no output", {"--frames", "3"}, "no output given (-o OUT)"},
      {"a model without its name", {"-o", "t.gif", "--obj1"}, "option --obj1 needs a value"},
      // The frames are checked before the output's name.
      {"both wrong",
       {"-o", "t.bmp", "--frames", "0"},
       "--frames needs a whole number from 1 to 1000000, not 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordCommandOptions options;
    std::string error;
    EXPECT_EQ(ParseRecordCommand(c.args, options, error), c.error == nullptr);
    EXPECT_EQ(error, c.error ? c.error : "");
    if (c.error != nullptr) continue;
    EXPECT_EQ(options.Kind, c.kind);
    EXPECT_EQ(options.Frames, c.frames);
    EXPECT_EQ(options.Object1, c.first);
    EXPECT_EQ(options.Object2, c.second);
  }

  RecordCommandOptions options;
  std::string error;
  EXPECT_TRUE(ParseRecordCommand({"--frames", "0", "--help"}, options, error) && options.Help);
}

}  // namespace
