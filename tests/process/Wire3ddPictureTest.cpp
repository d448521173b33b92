// wire3dd render and record run as a user runs them: the pictures read back and compared with
// a reference of the demo's screen drawn here, the rates a GIF can play, recordings into a
// folder, the progress line on a terminal, and the SVG still beside the PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Float48Testing.h"
#include "ImageDecoding.h"
#include "QuadCube.h"
#include "Raster.h"
#include "SceneReference.h"
#include "Wire3ddRun.h"

namespace {

namespace fs = std::filesystem;

// The demo's screen by the reference, not by the demo's own code: the banner in the font and
// both models' edges as the rules place and turn them.
class DemoScreen {
 public:
  DemoScreen()
      : pair_(reference::ReadModel(Data("OBJ1.3DD")), reference::ReadModel(Data("OBJ2.3DD"))) {
    DrawText(*banner_, 10, 10, "Press a key to stop...", 15);
  }

  void Frame() { pair_.Frame(); }
  std::vector<uint8_t> Pixels() const {
    const auto screen = pair_.Screen(*banner_);
    return {screen->Pixels.begin(), screen->Pixels.end()};
  }

 private:
  std::unique_ptr<Framebuffer> banner_ = std::make_unique<Framebuffer>();
  reference::DemoPair pair_;
};

TEST(Wire3ddPictureTest, RecordedPicturesAreTheDemoScreenFrameByFrame) {
  constexpr int Frames = 10;
  TempDirectory dir;
  dir.WriteFile("OBJ1.3DD", ReadAll(Data("OBJ1.3DD")));
  dir.WriteFile("OBJ2.3DD", ReadAll(Data("OBJ2.3DD")));
  fs::create_directory(dir.Path() / "frames");
  for (const char* out : {"last.png", "anim.gif", "frames"}) {
    const RunResult result = Tool({"record", "--frames", std::to_string(Frames), "-o", out}, dir);
    ASSERT_EQ(result.ShellStatus(), 0) << result.Describe();
    // Standard error is not a terminal here, so no progress line.
    EXPECT_EQ(result.Err, "");
  }
  std::vector<std::string> names;
  for (int frame = 1; frame <= Frames; ++frame) {
    names.push_back("frame-00" + std::string(frame < 10 ? "0" : "") + std::to_string(frame) +
                    ".png");
  }
  EXPECT_EQ(NamesUnder(dir.Path() / "frames"), names);

  // At the demo's 125 frames a second, a GIF's 50 pictures a second are the frames each
  // 1/50 s begins in, each shown for 2/100 s.
  const std::vector<int> pictured = {3, 5, 8, 10};
  const DecodedGif gif = DecodeGif((dir.Path() / "anim.gif").string());
  ASSERT_TRUE(gif.Read);
  EXPECT_EQ(gif.Width, 640);
  EXPECT_EQ(gif.Height, 480);
  EXPECT_EQ(gif.LoopCount, 0);
  ASSERT_EQ(gif.Frames.size(), pictured.size());
  for (const DecodedGif::Frame& frame : gif.Frames) EXPECT_EQ(frame.Delay, 2);
  const std::vector<std::vector<uint8_t>> shown = ShownScreens(gif);
  ASSERT_EQ(shown.size(), pictured.size());

  DemoScreen demo;
  size_t picture = 0;
  for (int frame = 1; frame <= Frames; ++frame) {
    SCOPED_TRACE(frame);
    demo.Frame();
    const std::vector<uint8_t> screen = demo.Pixels();
    EXPECT_EQ(DecodePng((dir.Path() / "frames" / names[frame - 1]).string()).Pixels, screen);
    if (picture < pictured.size() && pictured[picture] == frame) {
      EXPECT_EQ(shown[picture], screen);
      ++picture;
    }
    if (frame == Frames) {
      const DecodedImage last = DecodePng((dir.Path() / "last.png").string());
      EXPECT_EQ(last.ColorType, PNG_COLOR_TYPE_PALETTE);
      EXPECT_EQ(last.BitDepth, 8);
      EXPECT_EQ(last.Pixels, screen);
    }
  }
  // Something was drawn besides the banner, and only in the drawing colour.
  const std::vector<uint8_t> screen = demo.Pixels();
  EXPECT_GT(std::count(screen.begin(), screen.end(), 15), 2000);
  EXPECT_EQ(
      std::count(screen.begin(), screen.end(), 0) + std::count(screen.begin(), screen.end(), 15),
      static_cast<long>(screen.size()));
}

// Another rate, every Nth frame and no banner: the GIF's pictures are the frames kept, shown
// as long as their frames take at the rate, and a rate a GIF cannot play is named.
TEST(Wire3ddPictureTest, RecordPlaysAtTheAskedRateAsNearlyAsAGifCan) {
  TempDirectory dir;
  dir.WriteFile("OBJ1.3DD", ReadAll(Data("OBJ1.3DD")));
  dir.WriteFile("OBJ2.3DD", ReadAll(Data("OBJ2.3DD")));
  const RunResult every = Tool(
      {"record", "--frames", "6", "--every", "3", "--fps", "60", "--no-banner", "-o", "every.gif"},
      dir);
  ASSERT_EQ(every.ShellStatus(), 0) << every.Describe();
  EXPECT_EQ(every.Err, "");
  const RunResult fast = Tool({"record", "--frames", "2", "--every", "1", "-o", "fast.gif"}, dir);
  ASSERT_EQ(fast.ShellStatus(), 0) << fast.Describe();
  EXPECT_EQ(fast.Err,
            "wire3dd: fast.gif: plays 50 frames a second, not 125: a GIF shows a picture for whole "
            "hundredths of a second, 2 at least\n");
  for (const char* last : {"6", "3"}) {
    const RunResult result = Tool(
        {"record", "--frames", last, "--no-banner", "-o", std::string("plain") + last + ".png"},
        dir);
    ASSERT_EQ(result.ShellStatus(), 0) << result.Describe();
  }
  const RunResult banner = Tool({"record", "--frames", "6", "-o", "banner.png"}, dir);
  ASSERT_EQ(banner.ShellStatus(), 0) << banner.Describe();

  const DecodedGif gif = DecodeGif((dir.Path() / "every.gif").string());
  ASSERT_TRUE(gif.Read);
  ASSERT_EQ(gif.Frames.size(), 2u);
  for (const DecodedGif::Frame& frame : gif.Frames) EXPECT_EQ(frame.Delay, 5);
  const std::vector<std::vector<uint8_t>> shown = ShownScreens(gif);
  EXPECT_EQ(shown[0], DecodePng((dir.Path() / "plain3.png").string()).Pixels);
  EXPECT_EQ(shown[1], DecodePng((dir.Path() / "plain6.png").string()).Pixels);

  // Without the banner the screen is the one with it, but for the banner's rows.
  std::vector<uint8_t> withBanner = DecodePng((dir.Path() / "banner.png").string()).Pixels;
  const auto bannerRows = withBanner.begin() + 10 * 640;
  EXPECT_GT(std::count(bannerRows, bannerRows + 8 * 640, 15), 100);
  std::fill(bannerRows, bannerRows + 8 * 640, 0);
  EXPECT_EQ(withBanner, DecodePng((dir.Path() / "plain6.png").string()).Pixels);
}

// A folder that holds the pictures of an earlier recording is refused, so that two recordings
// are not mixed; --force removes those pictures first and leaves every other file.
TEST(Wire3ddPictureTest, RecordIntoAFolderRefusesOrRemovesAnEarlierRecording) {
  TempDirectory dir;
  dir.WriteFile("OBJ1.3DD", ReadAll(Data("OBJ1.3DD")));
  dir.WriteFile("OBJ2.3DD", ReadAll(Data("OBJ2.3DD")));
  fs::create_directory(dir.Path() / "frames");
  dir.WriteFile("frames/notes.txt", "mine\n");
  dir.WriteFile("frames/frame-cover.png", "mine too\n");
  const RunResult first = Tool({"record", "--frames", "5", "-o", "frames"}, dir);
  ASSERT_EQ(first.ShellStatus(), 0) << first.Describe();
  const auto earlier = NamesUnder(dir.Path() / "frames");
  EXPECT_EQ(earlier.size(), 7u);

  const RunResult refused = Tool({"record", "--frames", "3", "-o", "frames"}, dir);
  EXPECT_EQ(refused.ShellStatus(), 1);
  EXPECT_EQ(refused.Err,
            "wire3dd: frames: holds 5 frame-*.png pictures of an earlier recording; --force "
            "removes them first\n");
  EXPECT_EQ(NamesUnder(dir.Path() / "frames"), earlier);

  const RunResult forced =
      Tool({"record", "--frames", "4", "--every", "2", "--force", "-o", "frames"}, dir);
  ASSERT_EQ(forced.ShellStatus(), 0) << forced.Describe();
  EXPECT_EQ(NamesUnder(dir.Path() / "frames"),
            (std::vector<std::string>{"frame-0002.png", "frame-0004.png", "frame-cover.png",
                                      "notes.txt"}));
}

// On a terminal, record counts its frames on one line and clears it at the end.
TEST(Wire3ddPictureTest, RecordShowsItsProgressOnATerminal) {
  TempDirectory dir;
  dir.WriteFile("OBJ1.3DD", ReadAll(Data("OBJ1.3DD")));
  dir.WriteFile("OBJ2.3DD", ReadAll(Data("OBJ2.3DD")));
  RunOptions options;
  // script runs the command on a new pty and copies what reaches the pty to its own output
  // (and to its typescript file, left in the folder).
  options.Args = {"/usr/bin/script", "-qfec",
                  std::string(WIREDEMO_TOOL) + " record --frames 3 --fps 50 -o a.gif",
                  (dir.Path() / "typescript").string()};
  options.Directory = dir.Path();
  const RunResult result = RunProgram(options);
  ASSERT_EQ(result.ShellStatus(), 0) << result.Describe();
  EXPECT_EQ(result.Out,
            "\rwire3dd record: frame 1 of 3\rwire3dd record: frame 2 of 3"
            "\rwire3dd record: frame 3 of 3\r\033[K");
  EXPECT_EQ(DecodeGif((dir.Path() / "a.gif").string()).Frames.size(), 3u);
}

// The demo's own files are looked for in the current folder when none are named.
TEST(Wire3ddPictureTest, RecordWithoutObjectFilesNamesTheFirstOne) {
  TempDirectory dir;
  const RunResult result = Tool({"record", "-o", "M.gif"}, dir);
  EXPECT_EQ(result.ShellStatus(), 1);
  EXPECT_EQ(result.Err, "wire3dd: OBJ1.3DD: cannot be read: No such file or directory\n");
  EXPECT_TRUE(NamesUnder(dir.Path()).empty());
}

TEST(Wire3ddPictureTest, RenderDrawsOneModelCentredAndTurnedAsTheObjectsDo) {
  TempDirectory dir;
  const RunResult plain = Tool({"render", Data("OBJ2.3DD"), "-o", "plain.png"}, dir);
  ASSERT_EQ(plain.ShellStatus(), 0) << plain.Describe();
  const RunResult turned =
      Tool({"render", Data("OBJ2.3DD"), "-o", "turned.png", "--turn", "30,-20.5,45"}, dir);
  ASSERT_EQ(turned.ShellStatus(), 0) << turned.Describe();

  const RunResult stretched = Tool(
      {"render", Data("OBJ2.3DD"), "-o", "stretched.png", "--as", "obj1", "--turn", "30,0,0"}, dir);
  ASSERT_EQ(stretched.ShellStatus(), 0) << stretched.Describe();

  // The model moved by whole units to the origin (or stretched as the first slot's model
  // first) and turned about its centre, X then Y then Z, drawn in colour 15 on a blank screen,
  // by the reference.
  for (const char* name : {"plain.png", "turned.png", "stretched.png"}) {
    SCOPED_TRACE(name);
    const std::string_view picture = name;
    reference::Placed model(reference::ReadModel(Data("OBJ2.3DD")));
    if (picture == "stretched.png") {
      model.Scale({Decimal("1.5"), Decimal("1.7"), Decimal("1.5")});
      model.MoveToOrigin();
      model.TurnAbout(0, 30);
    } else {
      model.MoveToOrigin();
    }
    if (picture == "turned.png") {
      model.TurnAbout(0, 30);
      model.TurnAbout(1, Decimal("-20.5"));
      model.TurnAbout(2, 45);
    }
    auto frame = std::make_unique<Framebuffer>();
    reference::DrawEdges(*frame, model, 15);
    const DecodedImage png = DecodePng((dir.Path() / name).string());
    EXPECT_EQ(png.Pixels, std::vector<uint8_t>(frame->Pixels.begin(), frame->Pixels.end()));
    EXPECT_GT(std::count(png.Pixels.begin(), png.Pixels.end(), 15), 500);
  }
  EXPECT_NE(dir.ReadFile("plain.png"), dir.ReadFile("turned.png"));
}

// The SVG still holds one line per edge, between the very pixels the PNG of the same render
// joins: the lines, drawn by the reference's nearest-pixel rule, make the PNG exactly.
TEST(Wire3ddPictureTest, AnSvgStillHasThePngsLines) {
  TempDirectory dir;
  for (const char* out : {"m.png", "m.SVG"}) {
    const RunResult result =
        Tool({"render", Data("OBJ1.3DD"), std::string("-o") + out, "--turn", "20,30,0"}, dir);
    ASSERT_EQ(result.ShellStatus(), 0) << result.Describe();
  }
  const std::string svg = dir.ReadFile("m.SVG");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("viewBox=\"0 0 640 480\""), std::string::npos);
  auto frame = std::make_unique<Framebuffer>();
  int lines = 0;
  for (size_t at = svg.find("<line "); at != std::string::npos; at = svg.find("<line ", at + 1)) {
    double x1, y1, x2, y2;
    char color[7];
    ASSERT_EQ(
        std::sscanf(svg.c_str() + at,
                    "<line x1=\"%lf\" y1=\"%lf\" x2=\"%lf\" y2=\"%lf\" stroke=\"#%6[0-9A-F]\"", &x1,
                    &y1, &x2, &y2, color),
        5);
    EXPECT_EQ(std::string(color), "FFFFFF");
    const auto pixel = [](double centre) { return static_cast<int16_t>(centre - 0.5); };
    reference::Rasterise(*frame, {pixel(x1), pixel(y1)}, {pixel(x2), pixel(y2)}, 15);
    ++lines;
  }
  EXPECT_EQ(lines, 30);  // the edges of OBJ1
  const DecodedImage png = DecodePng((dir.Path() / "m.png").string());
  EXPECT_EQ(png.Pixels, std::vector<uint8_t>(frame->Pixels.begin(), frame->Pixels.end()));
}

// A model sized for the first slot, recorded frame by frame through a whole turn in that slot
// (the other slot holding a model that draws nothing), stays inside the screen's edges in
// every frame and is as wide as the shipped model there.
TEST(Wire3ddPictureTest, AModelSizedForASlotStaysOnTheScreenThroughARecordedTurn) {
  TempDirectory dir;
  dir.WriteFile("cube.obj", QuadCube);
  dir.WriteFile("nothing.txt", "vertices 1\n0 0 0\nedges 0\n");
  ASSERT_EQ(Tool({"import", "cube.obj", "-o", "CUBE.3DD", "--for", "obj1"}, dir).ShellStatus(), 0);
  ASSERT_EQ(Tool({"build", "nothing.txt", "-o", "NOTHING.3DD"}, dir).ShellStatus(), 0);
  fs::create_directory(dir.Path() / "frames");
  const RunResult recorded = Tool({"record", "--obj1", "CUBE.3DD", "--obj2", "NOTHING.3DD",
                                   "--no-banner", "--frames", "360", "-o", "frames"},
                                  dir);
  ASSERT_EQ(recorded.ShellStatus(), 0) << recorded.Describe();

  int left = 640, right = -1, top = 480, bottom = -1;
  for (int frame = 1; frame <= 360; ++frame) {
    std::string number = std::to_string(frame);
    number.insert(0, 4 - number.size(), '0');
    const DecodedImage png =
        DecodePng((dir.Path() / "frames" / ("frame-" + number + ".png")).string());
    ASSERT_EQ(png.Pixels.size(), 640u * 480u) << frame;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (png.Pixels[static_cast<size_t>(y) * 640 + x] == 0) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  EXPECT_GT(left, 0);
  EXPECT_GT(top, 0);
  EXPECT_LT(right, 639);
  EXPECT_LT(bottom, 479);
  // The shipped OBJ1.3DD sweeps x 210 to 428, y 152 to 326 in its slot.
  EXPECT_NEAR(right - left, 428 - 210, 2);
  EXPECT_LE(bottom - top, 326 - 152 + 1);
}

}  // namespace
