// The commands that draw: render, a still of one model, and record, the demo's own scene
// played frame by frame into a GIF or PNG pictures. Both draw with the demo's graphics library
// on its headless display, through the same objects, projection and Line.
#include "PictureCommands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "CommandLine.h"
#include "ExitProc.h"
#include "Graph.h"
#include "ImageFiles.h"
#include "IsTerminal.h"
#include "OutputFile.h"
#include "Scene.h"
#include "ScreenSweep.h"
#include "Start.h"
#include "SvgPicture.h"
#include "TextLines.h"
#include "WireObject.h"

const char RenderUsage[] =
    R"(usage: wire3dd render FILE -o OUT.png|OUT.svg [--as obj1|obj2] [--turn X,Y,Z]

Draws one object file's model as the demo draws it, on the 640 x 480 screen in colour 15.
OUT.png is the screen as an 8-bit indexed PNG in the 16 VGA colours; OUT.svg is the same
still as SVG, one <line> per edge from pixel centre to pixel centre, with the very end
points of the PNG, over the black screen, for documents. The model is centred as the demo
centres its models: its centre (the mean of its vertices) is moved to the origin, the middle
of the screen, in whole units. It is neither stretched nor turned unless --as or --turn
is given, and no banner is drawn. A FILE of - is standard input.

{options}
)";

// Render's options; the usage text lists them in this order.
const OptionRule RenderOptionTable[] = {
    {"o", "output", "OUT",
     "the picture to write, .png or .svg, or - for a PNG on standard output; OUT gets the new "
     "picture only when it is complete and stays what it is (a link, a device, a file with its "
     "mode, owner and other names)"},
    {nullptr, "as", "obj1|obj2",
     "stretch the model as the demo stretches the model of that slot (obj1 by 1.5, 1.7 and 1.5, "
     "obj2 by 1, 1.5 and 1 along X, Y and Z), so that the still shows it as the demo will"},
    {nullptr, "turn", "X,Y,Z",
     "turn the model about its centre by X degrees about the X axis, then Y degrees about the Y "
     "axis, then Z degrees about the Z axis (the axes of the world: X to the right, Y up, Z "
     "towards the viewer)"},
};
const std::span<const OptionRule> RenderOptionRules = RenderOptionTable;

const char RecordUsage[] =
    R"(usage: wire3dd record [--frames N] [--obj1 FILE] [--obj2 FILE] [options] -o OUT

Plays the demo's own scene: the banner, both models loaded, stretched and centred, then N
frames of the animation (each turns both models by one degree, erases and redraws them),
without the demo's pause between frames. OUT says what is written:

  NAME.gif      an animated GIF, 640 x 480, looping for ever, at the demo's speed
  NAME.png      the screen after frame N, an 8-bit indexed PNG in the 16 VGA colours
  FOLDER        an existing folder: one PNG per frame, frame-0001.png, frame-0002.png, ...
  -             the animated GIF on standard output

{options}

A progress line is shown on standard error when it is a terminal.
)";

// Record's options; the usage text lists them in this order.
const OptionRule RecordOptionTable[] = {
    {"o", "output", "OUT",
     "where to write; every file gets its new content only when it is complete, and nothing is "
     "left when the recording is ended (Ctrl+C)"},
    {nullptr, "frames", "N", "frames to play, 1 to 1000000 (default 360, one whole turn)"},
    {nullptr, "obj1", "FILE",
     "the first model (default OBJ1.3DD in the current folder; - for standard input)"},
    {nullptr, "obj2", "FILE", "the second model (default OBJ2.3DD in the current folder)"},
    {nullptr, "fps", "F",
     "for a GIF: play F of the demo's frames a second, 1 to 1000 (default 125, the demo's own). A "
     "GIF shows a picture for whole hundredths of a second, and players show less than 2 as a "
     "tenth, so above 50 frames a second the GIF keeps the frame each 1/50 s begins in (at 125, "
     "144 pictures of a turn's 360 frames), and always the last frame; a rate it cannot play "
     "exactly is named on standard error with the one it plays"},
    {nullptr, "every", "N",
     "keep only frames N, 2N, 3N, ... (a GIF shows each for N frames' time at --fps, 2/100 s at "
     "least; a folder gets only their pictures)"},
    {nullptr, "no-banner", nullptr, "leave out the banner, \"Press a key to stop...\""},
    {nullptr, "force", nullptr,
     "into a folder that holds frame-*.png pictures of an earlier recording: remove them first "
     "(without it the folder is refused, so that two recordings are not mixed)"},
};
const std::span<const OptionRule> RecordOptionRules = RecordOptionTable;

namespace {

// "X,Y,Z" in degrees, each a decimal.
bool ParseTurn(const std::string& text, std::array<Float48, 3>& degrees) {
  // Cuts the text at its commas and parses each piece in turn. On failure the earlier elements of
  // degrees may already be set, so the caller must not use them then.
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t comma = text.find(',', at);
    // The first two numbers must be followed by a comma and the third must not be. "10,20" fails
    // at the second number, and "1,2,3,4" fails at the third.
    if ((i < 2) != (comma != std::string::npos)) return false;
    const std::string part = text.substr(at, i < 2 ? comma - at : std::string::npos);
    if (Float48::Parse(part, degrees[i]) != Float48::ParseStatus::Ok) return false;
    // After the third number comma is npos and the sum wraps to 0, which does no harm because the
    // loop ends there and at is not read again.
    at = comma + 1;
  }
  return true;
}

// The pictures a recording leaves in a folder: regular files named frame-DIGITS.png.
bool EarlierFrames(const std::string& folder, std::vector<std::filesystem::path>& pictures,
                   std::string& error) {
  std::error_code ec;
  // Both the constructor and increment report through ec instead of throwing. An error ends the
  // loop, and the check after it turns a half-read folder into a failure, so a partial list is not
  // taken for the whole.
  for (std::filesystem::directory_iterator entry(folder, ec), end; !ec && entry != end;
       entry.increment(ec)) {
    const std::string name = entry->path().filename().string();
    // "frame-" and ".png" take 10 characters together, so a size above 10 leaves at least one
    // digit between them. The number of digits is not fixed: frame-0001.png and frame-12345.png
    // both match, while frame-.png and frame-1a.png do not.
    const bool digits =
        name.size() > 10 && name.compare(0, 6, "frame-") == 0 &&
        name.compare(name.size() - 4, 4, ".png") == 0 &&
        std::all_of(name.begin() + 6, name.end() - 4, [](char c) { return c >= '0' && c <= '9'; });
    std::error_code typeError;
    // A folder with a matching name is passed over, and so is an entry whose type cannot be read,
    // since the call then returns false. The caller may remove what is collected here.
    if (digits && entry->is_regular_file(typeError)) pictures.push_back(entry->path());
  }
  if (ec) {
    error = "cannot be read: " + ec.message();
    return false;
  }
  return true;
}

// A counter that is redrawn in place on standard error. Whether that is a terminal is asked once,
// at construction, and if it is not, neither Frame nor the destructor writes anything.
class ProgressLine {
 public:
  explicit ProgressLine(int32_t frames) : frames_(frames), shown_(StandardErrorIsTerminal()) {}
  ~ProgressLine() {
    // Goes back to the start of the line and clears it to the end, so the counter does not stay on
    // the terminal. This is skipped when no frame was drawn, as there is nothing to clear.
    if (shown_ && written_) std::cerr << "\r\033[K" << std::flush;
  }
  void Frame(int32_t frame) {
    if (!shown_) return;
    std::cerr << "\rwire3dd record: frame " << frame << " of " << frames_ << std::flush;
    written_ = true;
  }

 private:
  int32_t frames_;
  bool shown_;
  bool written_ = false;
};

}  // namespace

// Says whether a frame, counted from 1, becomes a picture. Every comes first when it is set, and
// Fps then has no say in the choice; otherwise frames are dropped only above 50 a second, where a
// picture of 2/100 s would last longer than a frame.
bool RecordPace::Keeps(int32_t frame) const {
  if (Every > 0) return frame % Every == 0;
  if (Fps <= 50) return true;
  // A new picture where a new 1/50 s of the demo's time begins.
  const int64_t fps = Fps;
  // Compares the number of whole 1/50 s steps reached at this frame with the number at the frame
  // before. At 125 frames a second, frame 2 gives 100/125 = 0 and frame 3 gives 150/125 = 1, so 3
  // is kept; 5, 8 and 10 follow, which makes two pictures for each five frames.
  return int64_t{frame} * 50 / fps != (int64_t{frame} - 1) * 50 / fps;
}

// The time each picture is shown, in hundredths of a second. It must follow the same cases as
// Keeps: where that thins the frames to one per 1/50 s, each picture stands for exactly 2/100 s.
int32_t RecordPace::Delay() const {
  if (Every == 0 && Fps > 50) return 2;
  const int64_t frames = Every > 0 ? Every : 1;
  // To the nearest hundredth.
  return static_cast<int32_t>(std::max<int64_t>(2, (200 * frames + Fps) / (2 * int64_t{Fps})));
}

// The rate at which the demo's frames really go by, which can differ from Fps once Delay has been
// rounded. At 30 frames a second the delay of 3 gives 100 / 3, about 33.3; at 125 with Every at 1
// the least delay of 2 gives 50.
double RecordPace::PlaysAt() const {
  // Thinning drops pictures but not time, so the motion keeps the asked rate even though fewer
  // pictures are shown.
  if (Every == 0 && Fps > 50) return Fps;
  return 100.0 * (Every > 0 ? Every : 1) / Delay();
}

bool ParseRenderCommand(const Arguments& args, RenderCommandOptions& options, std::string& error) {
  CommandLine line;
  if (!ParseCommandLine(args, RenderOptionRules, line, error)) {
    return false;
  }
  options.Help = line.Help;
  // Help is accepted before the checks below, so that asking for it needs neither a file nor an
  // output. The other options are then left at their defaults.
  if (line.Help) return true;
  if (line.Operands.size() != 1) return Refuse(error, "give exactly one object file");
  if (!line.Has("output")) return Refuse(error, "no output given (-o OUT.png or OUT.svg)");
  options.File = line.Operands[0];
  options.Output = line.Value("output");
  options.Svg = HasExtension(options.Output, ".svg");
  // For "-" Svg stays false, which is what makes standard output a PNG.
  if (options.Output != "-" && !options.Svg && !HasExtension(options.Output, ".png")) {
    return Refuse(error, "the output must end in .png or .svg, or be - (a PNG on standard output)");
  }
  if (line.Has("turn")) {
    // Parsed into a local array first, so options.Turn is set only when all three numbers are
    // good.
    std::array<Float48, 3> turn{};
    if (!ParseTurn(line.Value("turn"), turn)) {
      return Refuse(
          error, "--turn needs three numbers of degrees X,Y,Z, not " + Shown(line.Value("turn")));
    }
    options.Turn = turn;
  }
  if (line.Has("as")) {
    options.As = ParseSlot(line.Value("as"));
    if (!options.As)
      return Refuse(error, "--as takes obj1 or obj2, not " + Shown(line.Value("as")));
  }
  return true;
}

int RunRenderCommand(const RenderCommandOptions& options) {
  const std::string& name = options.File;
  const std::string& target = options.Output;
  std::string error;
  // The name and the kind of input are checked before the model is loaded, so that these problems
  // get their own messages instead of a general load failure.
  if (!FitsObjectFileName(name, error)) return Failure(ShownInput(name) + ": " + error);

  const std::string wrongKind = ObjectFileInputProblem(name);
  if (!wrongKind.empty()) return Failure(ShownInput(name) + ": " + wrongKind);
  WireObject model(ObjectFileName(name), MaxColor);
  const FileResult loaded = model.Load();
  if (loaded != FileOk) {
    return Failure(ShownInput(name) + ": " + LoadFailure(ObjectFileName(name), loaded));
  }
  if (options.As) {
    PlaceInSlot(model, *options.As);
  } else {
    model.MoveTo(0, 0, 0);
  }
  // The order X, Y, Z is part of what --turn promises, since turns about different axes do not
  // commute: 90,90,0 would give another picture if Y went first. Turning comes after the placing
  // above, so a stretch by --as applies along the model's unturned axes.
  if (options.Turn) {
    model.RotateAxis(AxisX, (*options.Turn)[0]);
    model.RotateAxis(AxisY, (*options.Turn)[1]);
    model.RotateAxis(AxisZ, (*options.Turn)[2]);
  }
  // Draws the model into the framebuffer that the PNG branch reads, so it has to come after every
  // change to the model. The SVG branch takes its lines from the model itself.
  model.Show();
  bool written = false;
  if (options.Svg) {
    const std::string svg = SvgPicture(WireframeLines(model, MaxColor));
    written = WriteWholeFile(target, std::vector<uint8_t>(svg.begin(), svg.end()), {name}, error);
  } else {
    written = WritePngFile(target, *GraphFramebuffer(), {name}, error);
  }
  if (!written) return Failure(ShownOutput(target) + ": " + error);
  return ExitSuccess;
}

bool ParseRecordCommand(const Arguments& args, RecordCommandOptions& options, std::string& error) {
  CommandLine line;
  if (!ParseCommandLine(args, RecordOptionRules, line, error)) {
    return false;
  }
  options.Help = line.Help;
  if (line.Help) return true;
  if (!line.Operands.empty()) return Refuse(error, "unexpected " + Shown(line.Operands[0]));
  if (!line.Has("output")) return Refuse(error, "no output given (-o OUT)");
  if (line.Has("frames")) {
    if (!ParseFrameCount(line.Value("frames"), options.Frames)) {
      return Refuse(error, "--frames needs a whole number from 1 to 1000000, not " +
                               Shown(line.Value("frames")));
    }
  }
  options.Output = line.Value("output");
  std::error_code ec;
  // An existing folder is recognised before any extension is looked at, so a folder named
  // shots.gif receives pictures and is not taken for a GIF file.
  if (std::filesystem::is_directory(options.Output, ec)) {
    options.Kind = RecordOutput::Folder;
  } else if (options.Output == "-" || HasExtension(options.Output, ".gif")) {
    options.Kind = RecordOutput::Gif;
  } else if (HasExtension(options.Output, ".png")) {
    options.Kind = RecordOutput::Png;
  } else if (options.Output.back() == '/') {
    // A name that ends in a slash can only be the folder for the pictures.
    return Refuse(error, Shown(options.Output) + ": names a folder, which does not exist");
  } else {
    // The name has no usable ending, but a missing folder on the way is reported first, as the
    // more basic mistake. A bare name has an empty parent path, which means the current folder and
    // needs no check.
    const std::filesystem::path folder = std::filesystem::path(options.Output).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
      return Refuse(error, Shown(options.Output) + ": the folder " + Shown(folder.string()) +
                               " does not exist");
    }
    return Refuse(error, "the output must end in .gif or .png, or be an existing folder or -");
  }
  // Reads an option's value as a whole number from 1 to most. ParseFrameCount does the parsing,
  // and the extra comparison narrows its range, so --fps 1001 is refused although it would do as a
  // frame count. The value is stored only on success, which leaves the default in place otherwise.
  const auto whole = [&](const char* name, int32_t most, int32_t& value) {
    int32_t number = 0;
    if (!ParseFrameCount(line.Value(name), number) || number > most) {
      return Refuse(error, std::string("--") + name + " needs a whole number from 1 to " +
                               std::to_string(most) + ", not " + Shown(line.Value(name)));
    }
    value = number;
    return true;
  };
  if (line.Has("fps")) {
    if (options.Kind != RecordOutput::Gif) return Refuse(error, "--fps is for a GIF");
    if (!whole("fps", 1000, options.Pace.Fps)) return false;
  }
  if (line.Has("every")) {
    if (options.Kind == RecordOutput::Png) {
      return Refuse(error, "--every is for a GIF or a folder; a PNG is the last frame");
    }
    if (!whole("every", 1'000'000, options.Pace.Every)) return false;
  }
  // Without this a folder would be thinned by the GIF rule in Keeps, which at the default 125
  // frames a second would leave out frames 1, 2 and 4. With Every at 1 each frame gets its
  // picture.
  if (options.Kind == RecordOutput::Folder && options.Pace.Every == 0) options.Pace.Every = 1;
  options.Banner = !line.Has("no-banner");
  options.Force = line.Has("force");
  if (options.Force && options.Kind != RecordOutput::Folder) {
    return Refuse(error, "--force is for a folder");
  }
  if (line.Has("obj1")) options.Object1 = line.Value("obj1");
  if (line.Has("obj2")) options.Object2 = line.Value("obj2");
  return true;
}

// Plays the scene and writes it in a fixed order: the inputs are checked, the output is opened,
// old pictures are cleared, the scene is set up, the frames are played, and a single-file output
// is committed last. A return before the commit leaves the target's old content.
int RunRecordCommand(const RecordCommandOptions& options) {
  const std::string& target = options.Output;
  const std::string& first = options.Object1;
  const std::string& second = options.Object2;
  const RecordOutput output = options.Kind;
  const int32_t frames = options.Frames;
  std::string error;
  const std::vector<std::string> inputs{first, second};
  for (const std::string& name : inputs) {
    if (!FitsObjectFileName(name, error)) return Failure(ShownInput(name) + ": " + error);
    const std::string wrongKind = ObjectFileInputProblem(name);
    if (!wrongKind.empty()) return Failure(ShownInput(name) + ": " + wrongKind);
  }
  // Standard input can be read through just once, so it cannot supply both models.
  if (first == "-" && second == "-") {
    return Failure("standard input can be only one of the two object files");
  }

  // The output is opened before anything is drawn, so that a target that cannot be written
  // fails at once rather than after the frames.
  OutputFile out(target);
  GifAnimation gif;
  // A folder is not opened as an output, because each of its pictures is written as a file of its
  // own in the loop. For the other kinds both models are passed along, so that a recording cannot
  // replace a model it is made from.
  if (output != RecordOutput::Folder && !out.Open(error, inputs)) {
    return Failure(ShownOutput(target) + ": " + error);
  }
  if (output != RecordOutput::Folder && out.Stream() == nullptr) {
    return Failure(ShownOutput(target) + ": cannot be written: no stream for it");
  }
  if (output == RecordOutput::Gif && !gif.Start(out.Stream(), error)) {
    return Failure(ShownOutput(target) + ": " + error);
  }

  // A folder's pictures of an earlier recording would mix with these.
  if (output == RecordOutput::Folder) {
    std::vector<std::filesystem::path> stale;
    if (!EarlierFrames(target, stale, error)) return Failure(ShownOutput(target) + ": " + error);
    if (!stale.empty() && !options.Force) {
      return Failure(ShownOutput(target) + ": holds " + std::to_string(stale.size()) +
                     " frame-*.png pictures of an earlier recording; --force removes them "
                     "first");
    }
    for (const std::filesystem::path& picture : stale) {
      std::error_code ec;
      // remove also returns false, with no error set, when the file is already gone. That is the
      // wanted state, so only a set error counts as a failure.
      if (!std::filesystem::remove(picture, ec) && ec) {
        return Failure(ShownOutput(picture.string()) + ": cannot be removed: " + ec.message());
      }
    }
  }
  if (output == RecordOutput::Gif) {
    const double plays = options.Pace.PlaysAt();
    // Differences up to half a percent are not worth a message. 67 frames a second with every
    // second frame kept plays at about 66.67, within the allowed 0.335, and passes silently; 30
    // plays at about 33.3 and is named. This is a notice on standard error, and the recording goes
    // on.
    if (std::fabs(plays - options.Pace.Fps) > 0.005 * options.Pace.Fps) {
      std::cerr << "wire3dd: " << ShownOutput(target) << ": plays " << plays
                << " frames a second, not " << options.Pace.Fps
                << ": a GIF shows a picture for whole hundredths of a second, 2 at least\n";
    }
  }

  // The demo's start, as its main entry makes it: graphics (started for the command), the
  // banner, then the scene.
  if (options.Banner) ShowBanner();
  DemoScene scene(ObjectFileName(first), ObjectFileName(second), MaxColor);
  const FileResult loaded = scene.SetUp();
  if (loaded != FileOk) {
    // The first model's failure is the one the set-up returns when both fail.
    WireObject check(ObjectFileName(first), MaxColor);
    // The set-up gives one result for two files, so the first model is loaded again on its own to
    // find out which to name. If it loads, the second one failed.
    const std::string& failed = check.Load() != FileOk ? first : second;
    return Failure(ShownInput(failed) + ": " + LoadFailure(ObjectFileName(failed), loaded));
  }

  ProgressLine progress(frames);
  // The loop reads the screen through this one reference, so each picture shows whatever the
  // latest call to Frame has drawn.
  const Framebuffer& screen = *GraphFramebuffer();
  bool ok = true;
  // The name for a failure message: the target itself, until the loop puts the current picture of
  // a folder in its place.
  std::string failedFile = target;
  for (int32_t frame = 1; ok && frame <= frames; ++frame) {
    // Ctrl+C, SIGTERM and SIGHUP end the recording here, with the output undone.
    HonourTerminationSignal();
    // Each frame is played even when its picture is not kept, because the models turn step by step
    // and a skipped call would slow the motion.
    scene.Frame();
    progress.Frame(frame);
    // A GIF ends with the last frame, whatever the pace keeps.
    const bool kept = options.Pace.Keeps(frame) || (output == RecordOutput::Gif && frame == frames);
    if (output != RecordOutput::Png && !kept) continue;
    if (output == RecordOutput::Gif) {
      ok = gif.AddFrame(screen, error, options.Pace.Delay());
    } else if (output == RecordOutput::Folder) {
      std::string number = std::to_string(frame);
      // Pads to four digits, so 7 becomes 0007 and names sort in playing order up to frame 9999.
      // Longer numbers are left as they are.
      if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
      failedFile = (std::filesystem::path(target) / ("frame-" + number + ".png")).string();
      // Each picture is finished on its own, so a failure here ends the loop but leaves the
      // pictures already written in the folder.
      ok = WritePngFile(failedFile, screen, inputs, error);
    }
  }
  // At least one frame has been played and the screen still shows the last one, which is the
  // picture a PNG target gets.
  if (ok && output == RecordOutput::Png) ok = WritePng(out.Stream(), screen, error);
  if (ok && output == RecordOutput::Gif) ok = gif.Finish(error);
  // Reached only when every step so far succeeded, the GIF's ending included, so a half-made file
  // does not take the target's place.
  if (ok && output != RecordOutput::Folder) ok = out.Commit(error);
  // A writer on a stdio stream may know just that its write failed, so the reason recorded by the
  // output replaces its message where there is one. A folder's pictures do not go through this
  // output, and their error stands as it is.
  if (!ok && output != RecordOutput::Folder) out.ExplainFailure(error);
  if (!ok) return Failure(ShownOutput(failedFile) + ": " + error);
  return ExitSuccess;
}
