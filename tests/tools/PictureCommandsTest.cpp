// The command lines of render and record, parsed without a process: what each gives its
// command, and the reason for each kind of bad usage.
#include "PictureCommands.h"

#include <gtest/gtest.h>

#include "ScreenSweep.h"
#include "ToolTesting.h"

namespace {

// Each row is parsed into options of its own and checked in two stages: ParsesAsExpected compares
// the verdict and the exact error text, then the lines below it look at the options of an accepted
// row. Rows drop trailing fields to take their defaults, so the row for --as obj1, which sets only
// the last field, has to spell out the turn and the svg flag before it.
TEST(PictureCommandsTest, RenderTakesAFileAPictureAndATurn) {
  struct Case {
    const char* name;
    Arguments args;
    const char* error;
    // Held as text and turned into numbers by Decimal only in the check, so a row repeats the
    // words of its command line: 20,-30.5,0 is expected as "20", "-30.5" and "0".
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
    // A refused row has no options worth checking. A row whose verdict is not the expected one has
    // already failed inside the helper without ending the test, so skipping it lets the later rows
    // run.
    if (!ParsesAsExpected(ParseRenderCommand, c.args, c.error, options)) continue;
    // The accepted rows all name M.3DD, so the table has no field for the file.
    EXPECT_EQ(options.File, "M.3DD");
    EXPECT_EQ(options.Svg, c.svg);
    // As is dereferenced below only when the row names a slot, so both sides have to agree first;
    // a mismatch ends the whole test here instead of reading an empty optional.
    ASSERT_EQ(options.As.has_value(), c.as != nullptr);
    if (c.as) {
      EXPECT_STREQ(SlotName(*options.As), c.as);
    }
    // When the row expects no turn the loop below runs zero times, so an empty Turn is not
    // dereferenced.
    ASSERT_EQ(options.Turn.has_value(), !c.turn.empty());
    for (size_t i = 0; i < c.turn.size(); ++i) EXPECT_EQ((*options.Turn)[i], Decimal(c.turn[i]));
  }
}

TEST(PictureCommandsTest, RecordTakesItsOutputFramesAndModels) {
  // The parser takes a folder as output only if it exists, so this one has to outlive both tables:
  // rows of each name it.
  TempFolder folder;
  // In the rows this name is the folder's path, while the member called frames in Case is the
  // expected frame count.
  const std::string frames = folder.Path().string();
  struct Case {
    const char* name;
    Arguments args;
    const char* error;
    // From here on the defaults double as the expected results of a command line that gives only
    // its output: a GIF of 360 frames with the two shipped models. Changing a default of the
    // command means changing it here too.
    RecordOutput kind = RecordOutput::Gif;
    int32_t frames = 360;
    const char* first = "OBJ1.3DD";
    const char* second = "OBJ2.3DD";
  } cases[] = {
      {"the defaults", {"-o", "turn.gif"}, nullptr},
      {"a GIF on standard output", {"-o", "-"}, nullptr},
      {"a picture", {"-o", "last.png", "--frames", "5"}, nullptr, RecordOutput::Png, 5},
      {"upper-case extensions, glued to -o", {"-oTURN.GIF"}, nullptr},
      {"an upper-case PNG", {"-o", "LAST.PNG", "--frames", "5"}, nullptr, RecordOutput::Png, 5},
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
      {"a folder named by its slash that does not exist",
       {"-o", "no-such-folder/"},
       "no-such-folder/: names a folder, which does not exist"},
      {"a folder on the way that does not exist",
       {"-o", "no-such-folder/pictures"},
       "no-such-folder/pictures: the folder no-such-folder does not exist"},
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
    if (!ParsesAsExpected(ParseRecordCommand, c.args, c.error, options)) continue;
    EXPECT_EQ(options.Kind, c.kind);
    EXPECT_EQ(options.Frames, c.frames);
    EXPECT_EQ(options.Object1, c.first);
    EXPECT_EQ(options.Object2, c.second);
  }

  RecordCommandOptions options;
  std::string error;
  // Without --help this line would be refused, as 0 is outside 1 to 1000000 and no output is
  // given; asking for help has to win over both.
  EXPECT_TRUE(ParseRecordCommand({"--frames", "0", "--help"}, options, error) && options.Help);

  struct PaceCase {
    const char* name;
    Arguments args;
    const char* error;
    // An every of 0 is what a GIF gets without --every, and leaves the choice of frames to the
    // rate. A folder without --every is expected to get 1 instead, so its row sets the field.
    int32_t fps = 125, every = 0;
    bool banner = true, force = false;
  } paces[] = {
      {"the demo's rate", {"-o", "t.gif"}, nullptr},
      {"another rate, every other frame, no banner",
       {"-o", "t.gif", "--fps", "30", "--every=2", "--no-banner"},
       nullptr,
       30,
       2,
       false},
      {"a folder keeps every frame", {"-o", frames, "--force"}, nullptr, 125, 1, true, true},
      {"a folder, every tenth", {"-o", frames, "--every", "10"}, nullptr, 125, 10},
      {"no rate",
       {"-o", "t.gif", "--fps", "0"},
       "--fps needs a whole number from 1 to 1000, not 0"},
      {"too fast",
       {"-o", "t.gif", "--fps", "1001"},
       "--fps needs a whole number from 1 to 1000, not 1001"},
      {"a rate for pictures", {"-o", frames, "--fps", "25"}, "--fps is for a GIF"},
      {"every frame of one picture",
       {"-o", "t.png", "--every", "2"},
       "--every is for a GIF or a folder; a PNG is the last frame"},
      {"a fraction",
       {"-o", "t.gif", "--every", "1.5"},
       "--every needs a whole number from 1 to 1000000, not 1.5"},
      {"force for a file", {"-o", "t.gif", "--force"}, "--force is for a folder"},
  };
  for (const PaceCase& c : paces) {
    SCOPED_TRACE(c.name);
    RecordCommandOptions parsed;
    if (!ParsesAsExpected(ParseRecordCommand, c.args, c.error, parsed)) continue;
    // The folder rows expect the default 125 here as well, although giving --fps with a folder is
    // refused.
    EXPECT_EQ(parsed.Pace.Fps, c.fps);
    EXPECT_EQ(parsed.Pace.Every, c.every);
    EXPECT_EQ(parsed.Banner, c.banner);
    EXPECT_EQ(parsed.Force, c.force);
  }
}

// Which frames a GIF keeps and for how long it shows each, so that it plays at the asked rate
// as nearly as whole hundredths of a second of at least 2 allow.
TEST(PictureCommandsTest, RecordPaceKeepsFramesForTheRateAGifCanPlay) {
  // A row ties four numbers together. With every at 3 and 125 fps, three frames last 3 * 100 / 125
  // = 2.4 hundredths of a second, shown as 2, so playsAt is 3 * 100 / 2 = 150. With every at 0 the
  // delay comes first: 100 / 30 = 3.33 becomes 3, and one frame a picture then plays at 100 / 3.
  struct Case {
    int32_t fps, every;
    std::vector<int32_t> kept;  // of frames 1 to 10
    int32_t delay;
    double playsAt;
  } cases[] = {
      // 2.5 frames a picture at 50 pictures a second: the demo's own speed exactly.
      {125, 0, {3, 5, 8, 10}, 2, 125},
      {100, 0, {2, 4, 6, 8, 10}, 2, 100},
      {50, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 2, 50},
      {30, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 3, 100.0 / 3},
      {1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 100, 1},
      // Every frame at 125 a second would need 0.8/100 s: shown for 2/100 s instead.
      {125, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 2, 50},
      {125, 5, {5, 10}, 4, 125},
      {125, 3, {3, 6, 9}, 2, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.fps << " fps, every " << c.every);
    const RecordPace pace{c.fps, c.every};
    std::vector<int32_t> kept;
    // Frames count from 1, which decides where a fractional step lands: at 2.5 frames a picture
    // the steps 2.5, 5, 7.5 and 10 are rounded up to frames 3, 5, 8 and 10.
    for (int32_t frame = 1; frame <= 10; ++frame) {
      if (pace.Keeps(frame)) kept.push_back(frame);
    }
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(pace.Delay(), c.delay);
    // Compared to within a few units in the last place, since a rate such as 100 / 3 has no exact
    // double.
    EXPECT_DOUBLE_EQ(pace.PlaysAt(), c.playsAt);
  }
  // A whole turn at the demo's rate: 144 pictures, 2.88 s, as the demo's 360 frames take.
  int32_t pictures = 0;
  // A kept frame adds 1 to the sum, and one frame in every 2.5 is kept: 360 / 2.5 = 144.
  for (int32_t frame = 1; frame <= 360; ++frame) pictures += RecordPace{}.Keeps(frame);
  EXPECT_EQ(pictures, 144);
}

}  // namespace
