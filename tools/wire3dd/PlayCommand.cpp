// play: the demo with other models in its slots, on the display the demo would choose.
#include "PlayCommand.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "CommandLine.h"
#include "Crt.h"
#include "Graph.h"
#include "InstalledModels.h"
#include "Scene.h"
#include "Start.h"
#include "TextLines.h"
#include "Version.h"
#include "WireObject.h"

// Runs the demo interactively with chosen models, in three stages. The parser fills the options,
// both files are then loaded once as a trial while the console is still in text mode, and only
// after that are graphics started and the scene looped. The order matters at both ends: the
// display must be chosen before StartGraphics, and the screenshot taken before CloseGraph.
const char PlayUsage[] =
    R"(usage: wire3dd play [A.3DD [B.3DD]] [--display NAME] [--frames N] [--screenshot OUT.png]

Runs the demo itself: its banner, its scene and its frame loop with the 8 ms pause, until a
key is pressed, with A.3DD in the first slot (stretched by 1.5, 1.7 and 1.5 and tumbling
about X, as OBJ1.3DD) and B.3DD in the second (stretched by 1, 1.5 and 1 and spinning about
Y, as OBJ2.3DD). A slot given no file shows the shipped model, so your own model can be seen
beside the demo's other one without copying anything; installed, the shipped model is your
copy of it in $XDG_DATA_HOME/wiredemo (~/.local/share/wiredemo), made on first use, which the
installed demo runs on too. Exit code 0 after a key.

{options}
)";

// Play's options; the usage text lists them in this order.
const OptionRule PlayOptionTable[] = {
    {nullptr, "display", "NAME",
     "window, terminal or headless; by default the display the demo chooses (WIREDEMO_DISPLAY, "
     "then a window where a desktop is, then the terminal)"},
    {nullptr, "frames", "N",
     "end after N frames if no key ends it first; on the headless display, which has no keyboard, "
     "after N frames whatever standard input holds"},
    {nullptr, "screenshot", "OUT.png", "write the screen as it is when the demo ends"},
};
const std::span<const OptionRule> PlayOptionRules = PlayOptionTable;

namespace {

bool KnownDisplay(const std::string& name) {
  return name == "window" || name == "terminal" || name == "headless";
}

}  // namespace

bool ShippedModel(const std::string& name, std::string& path, std::string& error) {
  std::error_code ec;
  if (*InstalledModelsDir != '\0' &&
      std::filesystem::is_regular_file(std::filesystem::path(InstalledModelsDir) / name, ec)) {
    // The installed files are not the user's to open for writing, as the demo opens its
    // models: the user's copies are, the same the installed demo runs on.
    const std::optional<UserCopies> copies = UserModelCopies(InstalledModelsDir);
    if (!copies) {
      return Refuse(error,
                    "neither XDG_DATA_HOME nor HOME names a folder for the copies of "
                    "the installed models");
    }
    if (!PrepareUserCopies(*copies, false, error)) return false;
    path = copies->Folder() + "/" + name;
    return true;
  }
  if (*SourceModelsDir != '\0' &&
      std::filesystem::is_regular_file(std::filesystem::path(SourceModelsDir) / name, ec)) {
    path = (std::filesystem::path(SourceModelsDir) / name).string();
    return true;
  }
  path = name;
  return true;
}

bool ParsePlayCommand(const Arguments& args, PlayCommandOptions& options, std::string& error) {
  CommandLine line;
  if (!ParseCommandLine(args, PlayOptionRules, line, error)) {
    return false;
  }
  options.Help = line.Help;
  if (line.Help) return true;
  if (line.Operands.size() > 2) return Refuse(error, "give at most two object files");
  if (line.Operands.size() > 0) options.Object1 = line.Operands[0];
  if (line.Operands.size() > 1) options.Object2 = line.Operands[1];
  if (line.Has("display")) {
    options.Display = line.Value("display");
    if (!KnownDisplay(options.Display)) {
      return Refuse(error,
                    "--display takes window, terminal or headless, not " + Shown(options.Display));
    }
  }
  if (line.Has("frames") && !ParseFrameCount(line.Value("frames"), options.Frames)) {
    return Refuse(error, "--frames needs a whole number from 1 to 1000000, not " +
                             Shown(line.Value("frames")));
  }
  if (line.Has("screenshot")) {
    options.Screenshot = line.Value("screenshot");
    if (!HasExtension(options.Screenshot, ".png")) {
      return Refuse(error, "the screenshot must end in .png");
    }
  }
  return true;
}

int RunPlayCommand(const PlayCommandOptions& options) {
  std::string error;
  std::string first = options.Object1;
  std::string second = options.Object2;
  if ((first.empty() && !ShippedModel("OBJ1.3DD", first, error)) ||
      (second.empty() && !ShippedModel("OBJ2.3DD", second, error))) {
    return Failure(error);
  }
  // Both files are tried before graphics starts, so that a file that cannot be loaded is
  // named, with the reason in words, on a console still in text mode.
  for (const std::string& name : {first, second}) {
    if (!FitsObjectFileName(name, error)) return Failure(Shown(name) + ": " + error);
    const std::string wrongKind = ObjectFileInputProblem(name);
    if (!wrongKind.empty()) return Failure(Shown(name) + ": " + wrongKind);
    WireObject check(name, 15);
    const FileResult loaded = check.Load();
    if (loaded != FileOk) {
      return Failure(Shown(name) + ": " + LoadFailure(name, loaded) + "; 'wire3dd info " +
                     Shown(name) + "' tells more");
    }
  }

  // The demo's own start, with the files in its slots; the environment chooses the display
  // as it does for the demo, unless --display names one.
  ReadEnvironment();
  if (!options.Display.empty()) ChooseDisplay(options.Display);
  StartGraphics();
  ShowBanner();
  DemoScene scene(first, second, MaxColor);
  const FileResult loaded = scene.SetUp();
  if (loaded != FileOk) ErrorHalt(true, loaded);
  // The headless display has no keyboard: its key test is standard input, which a run asked
  // for its frames leaves alone, so that an input closed or at its end is not a key press.
  const bool keyboard = options.Frames == 0 || GraphDisplayName() != "headless";
  for (int32_t frame = 1; options.Frames == 0 || frame <= options.Frames; ++frame) {
    scene.Frame();
    Delay(8);
    if (keyboard && KeyPressed()) break;
  }
  bool written = true;
  if (!options.Screenshot.empty()) {
    written = WritePngFile(options.Screenshot, *GraphFramebuffer(), {first, second}, error);
  }
  CloseGraph();
  if (!written) return Failure(Shown(options.Screenshot) + ": " + error);
  return ExitSuccess;
}
