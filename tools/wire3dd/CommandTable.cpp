// The rows of the command table, the overview help made from them, and the dispatcher.
#include "CommandTable.h"

#include <string>
#include <vector>

#include "ModelCommands.h"
#include "PictureCommands.h"
#include "PlayCommand.h"
#include "Version.h"

namespace {

// A new command is one row here, with its options, parse and run functions beside the others.
const Command CommandTable[] = {
    {"info",
     "info FILE...",
     "counts, size, bounding box, centre and problems",
     InfoUsage,
     {},
     CommandNeeds::HeadlessGraphics,
     ParseThenRun<InfoCommandOptions, ParseInfoCommand, RunInfoCommand>},
    {"dump",
     "dump FILE",
     "the object file as text",
     DumpUsage,
     {},
     CommandNeeds::Nothing,
     ParseThenRun<DumpCommandOptions, ParseDumpCommand, RunDumpCommand>},
    {"build", "build TEXT -o FILE", "an object file from its text", BuildUsage, BuildOptionRules,
     CommandNeeds::Nothing, ParseThenRun<BuildCommandOptions, ParseBuildCommand, RunBuildCommand>},
    {"import", "import MODEL -o FILE [--fit]", "an object file from a 3D model", ImportUsage,
     ImportOptionRules, CommandNeeds::Nothing,
     ParseThenRun<ImportCommandOptions, ParseImportCommand, RunImportCommand>},
    {"export", "export FILE -o MODEL.obj", "a Wavefront OBJ model of an object file", ExportUsage,
     ExportOptionRules, CommandNeeds::Nothing,
     ParseThenRun<ExportCommandOptions, ParseExportCommand, RunExportCommand>},
    {"play", "play [A.3DD [B.3DD]] [--display NAME]",
     "the demo itself, with your models in its slots", PlayUsage, PlayOptionRules,
     CommandNeeds::Nothing, ParseThenRun<PlayCommandOptions, ParsePlayCommand, RunPlayCommand>},
    {"render", "render FILE -o OUT [--as obj1|obj2] [--turn X,Y,Z]",
     "a PNG or SVG picture of one model as the demo draws it", RenderUsage, RenderOptionRules,
     CommandNeeds::HeadlessGraphics,
     ParseThenRun<RenderCommandOptions, ParseRenderCommand, RunRenderCommand>},
    {"record", "record [--frames N] [--obj1 FILE] [--obj2 FILE] -o OUT",
     "the demo's animation as a GIF or PNG pictures", RecordUsage, RecordOptionRules,
     CommandNeeds::HeadlessGraphics,
     ParseThenRun<RecordCommandOptions, ParseRecordCommand, RunRecordCommand>},
};

// The blank line at its end separates this text from the first command row, which OverviewHelp
// appends directly after it.
constexpr const char* OverviewHead = R"(usage: wire3dd COMMAND [ARGUMENTS]

Works with wiredemo's object files (.3DD): checks them, turns them into text and back, makes
them from 3D models (OBJ, STL, PLY, glTF and the other common formats), and draws them as
the demo does.

)";

// It opens with a line break, which leaves a blank line below the last command row.
constexpr const char* OverviewTail = R"(
'wire3dd help COMMAND' or 'wire3dd COMMAND --help' tells more about a command;
'wire3dd --version' (or -V) tells the version.
Exit codes: 0 success, 1 bad input or failed work, 2 bad usage.
)";

// Where the summaries start; a longer synopsis puts its summary on a line of its own.
constexpr size_t SummaryColumn = 42;

// The words that name a command, for a guess at a mistyped one.
std::vector<std::string> CommandNames() {
  // "help" has no row in the table because RunTool answers it itself, so it is added here by hand
  // to be suggested as well.
  std::vector<std::string> names = {"help"};
  for (const Command& command : CommandTable) names.emplace_back(command.Name);
  return names;
}

}  // namespace

// The span views the static table, so it stays valid for the whole run and nothing is copied.
std::span<const Command> Commands() { return CommandTable; }

// Matches the whole name, case included, in table order. The pointer leads into the static table,
// so callers may keep it and never free it.
const Command* FindCommand(std::string_view name) {
  for (const Command& command : CommandTable) {
    if (command.Name == name) return &command;
  }
  return nullptr;
}

std::string UsageText(const Command& command) {
  std::string text = command.Usage;
  const std::string_view placeholder = "{options}\n";
  // The placeholder takes its newline with it, so the inserted list has to end its own last line.
  // A usage text without the placeholder is returned unchanged.
  const size_t at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), OptionsHelp(command.Options));
  return text;
}

std::string OverviewHelp() {
  std::string text = OverviewHead;
  for (const Command& command : CommandTable) {
    std::string line = "  ";
    line.append(command.Synopsis);
    // At least two spaces must part synopsis and summary. With the indent of 2, a synopsis of up
    // to 38 characters fits: play's 37 make a line of 39, padded by 3 to column 42, while render's
    // is longer and wraps.
    if (line.size() + 2 <= SummaryColumn) {
      line.append(SummaryColumn - line.size(), ' ');
    } else {
      line += '\n';
      line.append(SummaryColumn, ' ');
    }
    line.append(command.Summary);
    text += line + '\n';
  }
  return text + OverviewTail;
}

int RunTool(const Arguments& args) {
  // Help nobody asked for goes to the error stream with the usage exit code; the same text goes to
  // standard output with success when requested below.
  if (args.empty()) {
    std::cerr << OverviewHelp();
    return ExitUsage;
  }
  const std::string_view name = args[0];
  // The tool's own words are tested before the table is searched, so a row with one of these names
  // would never be reached.
  if (name == "--version" || name == "-V") {
    std::cout << "wire3dd " << WiredemoVersion << "\n";
    return ExitSuccess;
  }
  // A bare "help" falls through to the overview below. Words after the command's name are ignored.
  if (name == "help" && args.size() > 1) {
    // "wire3dd help COMMAND" is "wire3dd COMMAND --help".
    const Command* asked = FindCommand(args[1]);
    if (asked == nullptr) {
      std::cerr << "wire3dd: unknown command " << Shown(args[1])
                << DidYouMean(args[1], CommandNames()) << " (see 'wire3dd --help')\n";
      return ExitUsage;
    }
    // Printed straight from the row, so neither the command's parser nor its set-up runs.
    std::cout << UsageText(*asked);
    return ExitSuccess;
  }
  if (name == "-h" || name == "--help" || name == "help") {
    std::cout << OverviewHelp();
    return ExitSuccess;
  }
  const Command* command = FindCommand(name);
  if (command == nullptr) {
    // A word with a dash was meant as one of the tool's own options.
    const bool option = name.size() > 1 && name[0] == '-';
    // The guess is drawn from the same kind of word as was typed, options or commands. A lone "-"
    // is too short to count as an option and is reported as a command.
    const std::vector<std::string> known =
        option ? std::vector<std::string>{"--help", "--version", "-V"} : CommandNames();
    std::cerr << "wire3dd: unknown " << (option ? "option " : "command ") << Shown(name)
              << DidYouMean(name, known) << " (see 'wire3dd --help')\n";
    return ExitUsage;
  }
  // The row is passed along because ParseThenRun needs its name for errors, its usage for --help
  // and its needs for the set-up. The arguments are copied without the command's name and may be
  // empty.
  return command->Start(*command, Arguments(args.begin() + 1, args.end()));
}
