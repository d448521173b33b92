// The commands about object files themselves: info, dump, build, import and export.
#include "ModelCommands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <utility>

#include "CommandLine.h"
#include "FileReplacement.h"
#include "ImportPreview.h"
#include "Looks.h"
#include "ModelText.h"
#include "ObjectFileReport.h"
#include "OutputFile.h"
#include "ScreenSweep.h"
#include "TextLines.h"
#include "Version.h"
#include "WireObject.h"

// Carries out five subcommands, each split into a parser, which turns arguments into an options
// struct, and a runner, which does the work and returns the exit code. A parser that meets a help
// request returns true at once with the other options unset, so Help has to be looked at before
// the runner is called. Dump and export get their model from LoadableObjectFile, which turns away
// what the demo would refuse, while info makes its own checks so that it can report on refused
// files too. Build and import open their output first, make the whole result in memory and commit
// it last.
const char InfoUsage[] = R"(usage: wire3dd info FILE...

Tells for each object file its vertex and edge counts, its size against the size the counts
announce (6 x (2 + 3N + 2M) bytes), the bounding box of its vertices, their centre as the
demo computes it, every problem found with its record number (record k is bytes 6k to
6k + 5), and whether the demo would load it.

Problems are counts outside 0 to 40 vertices or 0 to 70 edges, edge ends that are not one of
the vertices, a file that ends early, bytes after the last record, and counts or edge ends
that are not whole numbers (the demo cuts them down).

A FILE of - is standard input. A pipe is read once and its bytes judged as the demo would
judge them.

Exit code 0 when the demo would load every file, 1 when it would refuse one (a missing file
included), 2 for bad usage.
)";

const char DumpUsage[] = R"(usage: wire3dd dump FILE

Writes the object file as text on standard output:

  # comments run to the end of the line; blank lines are ignored
  vertices 8
  -100 -100 -100      (one line "x y z" per vertex)
  ...
  edges 12
  1 2                 (one line "from to" per edge, vertices counted from 1)
  ...

Every value is written with the fewest digits that read back to the same 6 bytes, so
'wire3dd build' makes the very same file of it. Two things the text cannot keep are
named on standard error: bytes after the last record, and zeros whose other five bytes
are not zero. A file the demo would refuse is not dumped. A FILE of - is standard input.
)";

// The {options} mark stands for the lines of the option table below and is not meant to be shown
// as it is. A new option needs an entry in that table and no change in this text.
const char BuildUsage[] = R"(usage: wire3dd build TEXT -o FILE

Makes an object file from its text (see 'wire3dd dump --help' for the form). Each value
becomes the 6-byte number nearest to its decimal. The text must make a file the demo loads:
0 to 40 vertices, 0 to 70 edges, every edge end one of the vertices. A TEXT of - is
standard input.

{options}
)";

// Build's options; the usage text lists them in this order.
const OptionRule BuildOptionTable[] = {
    {"o", "output", "FILE",
     "the object file to write, - for standard output; FILE gets the new content only when it is "
     "complete and stays what it is (a link, a device, a file with its mode, owner and other "
     "names); the input itself is refused"},
};
// ParseBuildCommand hands this same table to the command line parser, so what the usage text lists
// and what the command accepts come from one place.
const std::span<const OptionRule> BuildOptionRules = BuildOptionTable;

// The limits of 40 vertices and 70 edges are written out here and in the option table, while
// ParseImportCommand checks against MaxVertices and MaxEdges. A change of those constants has to
// be carried into the texts by hand.
const char ImportUsage[] =
    R"(usage: wire3dd import MODEL -o FILE [--for obj1|obj2 | --size S] [--fit] [options]
       wire3dd import MODEL --list

Makes an object file of a model's wireframe. Wavefront OBJ (.obj) is read by wire3dd itself,
its numbers to the nearest of the object file's; every other format through Assimp: STL,
PLY, OFF, glTF (.gltf, .glb), 3DS, Collada (.dae), FBX, LightWave (.lwo) and the others it
reads, by their content and extension. A scene's nodes are placed by their transforms.

The edges are the outlines of the faces: where two faces lie in one plane (within the flat
angle) the edge between them is left out, so a cube of triangles gives its 12 edges, and
edges that run on in a straight line become one. Faces without area are dropped, each edge
is kept once, and only the vertices the edges use are kept, in the model's order (an OBJ
model's, that of its v lines). An object file holds at most 40 vertices and 70 edges; a
larger model is refused, saying what --fit would make of it. A MODEL whose name says nothing
of its format, and a MODEL of - (standard input), is read as OBJ when it holds OBJ's
geometry, else as Assimp finds it to be. Assimp reads within 2 GiB of memory and 30 s of
work; a file that needs more is refused.

{options}

Without --for or --size the coordinates are kept as they are, and a model less than 10 or
more than 1000 units across is warned about.
)";

// Import's options; the usage text lists them in this order.
const OptionRule ImportOptionTable[] = {
    {"o", "output", "FILE",
     "the object file to write, - for standard output; FILE gets the new content only when it is "
     "complete and stays what it is (a link, a device, a file with its mode, owner and other "
     "names); the input itself is refused"},
    {nullptr, "for", "obj1|obj2",
     "centre the model and scale it evenly so that, stretched and turned as the demo stretches and "
     "turns that slot's model, it fills as much of the screen as the shipped model of the slot, "
     "and no more"},
    {nullptr, "size", "S",
     "centre the model (the middle of its bounding box at the origin) and scale it evenly so that "
     "its largest extent is S model units; the screen is 1000 units wide where the models turn, "
     "but the demo stretches the first model by 1.5, 1.7 and 1.5 and the second by 1, 1.5 and 1, "
     "and a part turned towards the viewer looks larger, so 'wire3dd info' tells whether the model "
     "stays on the screen"},
    {nullptr, "fit", nullptr,
     "reduce a model that does not fit to 40 vertices and 70 edges that keep its shape: its "
     "creases and borders simplified, or its surface simplified and the edges that bring the "
     "model nearest chosen, whichever looks more like the model as the demo turns it; the "
     "largest distance of the model from them is told"},
    {nullptr, "fit-vertices", "N", "with --fit, at most N vertices (2 to 40)"},
    {nullptr, "fit-edges", "M", "with --fit, at most M edges (1 to 70)"},
    {nullptr, "flat-angle", "DEGREES",
     "faces whose planes differ by less count as flat (default 1)"},
    {nullptr, "object", "NAME", "only the object, group or node of that name (see --list)"},
    {nullptr, "list", nullptr, "list the model's named objects, groups and nodes"},
    {nullptr, "reader", "assimp", "read an OBJ model through Assimp too"},
    {nullptr, "up", "x|y|z|-x|-y|-z",
     "the model's axis that points up, which becomes the demo's up (+y); an STL model, whose "
     "format says nothing of it, is read with +z up, as almost every STL model is made, and a "
     "model whose file names its up (FBX) with that one, unless --up says otherwise; the output "
     "names an up other than +y"},
    {nullptr, "turn", "X,Y,Z",
     "then turn the model about the X, Y and Z axes by so many degrees, in that order, before it "
     "is sized"},
    {nullptr, "preview", "OUT.png",
     "also draw the model (dark grey) and the object file over it (white) as the demo shows it "
     "in three turns of its slot side by side (the slot of --for or of the output's name, else "
     "obj2), and tell how much it looks like the model: the IoU of its filled drawing with the "
     "model's silhouette and the F of its lines"},
};
// An entry holds the short name or null, the long name, and the placeholder of the value, which is
// null for a plain flag such as fit or list. ParseImportCommand asks for options by the long name
// as a string, so a renamed entry must be renamed in its Has and Value calls too.
const std::span<const OptionRule> ImportOptionRules = ImportOptionTable;

const char ExportUsage[] = R"(usage: wire3dd export FILE -o MODEL.obj

Writes an object file's model as a Wavefront OBJ model, for other 3D tools: one vertex line
(v) per vertex in the object file's order, then one line (l) per edge between the two
vertices the demo joins. Every coordinate is written with the fewest digits that read back
to the very value the file holds, so importing the OBJ gives the same object file again.

{options}
)";

// Export's options; the usage text lists them in this order.
const OptionRule ExportOptionTable[] = {
    {"o", "output", "MODEL.obj", "the model to write; it replaces MODEL.obj only when complete"},
};
const std::span<const OptionRule> ExportOptionRules = ExportOptionTable;

namespace {

// Fills the label to 10 columns after an indent of two, so that the values line up: "edges" gets 5
// spaces and "vertices" gets 2. A label may have at most 10 characters, because the subtraction is
// unsigned and would wrap round to a huge count for a longer one.
std::string Pad(const std::string& label) {
  return "  " + label + std::string(10 - label.size(), ' ');
}

// Export writes its v lines with this, at the full precision of ToString, so that reading them
// back gives the stored values. It must not go through ReportValue, which may turn a tiny
// coordinate into 0.
std::string PointText(const Point3D& p) {
  return p.X.ToString() + " " + p.Y.ToString() + " " + p.Z.ToString();
}

// A value of info's report in the fewest digits that read back to it, but 0 for one within a
// billionth of the model's size of zero: a centre computed from a symmetric model is zero but
// for the last bits of the 6-byte number, and those bits are not the model's.
std::string ReportValue(const Float48& value, long double modelSize) {
  // The limit grows with the model: at a size of 200 units, values up to 0.0000002 either side of
  // zero print as 0. At size 0, as for a single vertex, only a true zero passes, which is why the
  // comparison includes equality.
  if (std::fabs(value.ToLongDouble()) <= 1e-9L * modelSize) return "0";
  return value.ToString();
}

// "12", or "3 (stored as 3.9)" when loading cuts the stored value down.
std::string CountText(const Float48& value, int32_t whole) {
  // The whole number is turned back into the 6-byte form for the comparison, so the note appears
  // only when something was cut off: 8 stored as 8 gives "8", and 3.9 cut to 3 gives the longer
  // text.
  std::string text = std::to_string(whole);
  if (Float48(whole) != value) text += " (stored as " + value.ToString() + ")";
  return text;
}

// Prints one file's block. A count that the file is too short to hold is said to be missing, while
// the size comparison, box and centre lines shrink or drop out when the report has no value for
// them. The verdict comes in as `loaded` and not from the report, because info may have got it
// from the demo's own Load.
void PrintReport(std::ostream& out, const std::string& name, const ObjectFileReport& report,
                 FileResult loaded, const std::string& loadsNote) {
  out << ShownInput(name) << "\n";
  out << Pad("vertices")
      << (report.VertexCountValue ? CountText(*report.VertexCountValue, report.VertexCount)
                                  : "not in the file")
      << "\n";
  out << Pad("edges")
      << (report.EdgeCountValue ? CountText(*report.EdgeCountValue, report.EdgeCount)
                                : "not in the file")
      << "\n";
  out << Pad("size") << report.Size << " bytes";
  if (report.AnnouncedSize) {
    // The announced size is printed after either wording, followed by its sum. A cube with 8
    // vertices and 12 edges announces 6 x (2 + 24 + 24) = 300 bytes, and a file of 306 bytes would
    // show both numbers.
    out << (*report.AnnouncedSize == report.Size ? ", as the counts announce: "
                                                 : "; the counts announce ")
        << *report.AnnouncedSize << " = 6 x (2 + 3 x " << report.VertexCount << " + 2 x "
        << report.EdgeCount << ")";
  }
  out << "\n";
  // Declared outside the box's block because the centre below is rounded by the same measure. It
  // stays 0 when the report has no box, and then nothing but a true zero is shown as 0.
  long double size = 0;
  if (report.Low && report.High) {
    const Point3D& low = *report.Low;
    const Point3D& high = *report.High;
    // Takes the largest of the three extents: a box 200 wide, 50 high and 50 deep gives 200. The
    // first pair is spelled out because it settles the element type of the list, which the bare
    // braces after it cannot do.
    for (const auto& [from, to] : {std::pair{low.X, high.X}, {low.Y, high.Y}, {low.Z, high.Z}}) {
      size = std::max(size, to.ToLongDouble() - from.ToLongDouble());
    }
    const auto value = [size](const Float48& v) { return ReportValue(v, size); };
    out << Pad("box") << "x " << value(low.X) << " to " << value(high.X) << ", y " << value(low.Y)
        << " to " << value(high.Y) << ", z " << value(low.Z) << " to " << value(high.Z) << "\n";
  }
  if (report.Centre) {
    const Point3D& centre = *report.Centre;
    out << Pad("centre") << ReportValue(centre.X, size) << " " << ReportValue(centre.Y, size) << " "
        << ReportValue(centre.Z, size) << "\n";
  }
  for (const ObjectFileProblem& problem : report.Problems) {
    out << Pad("problem") << DescribeProblem(problem) << "\n";
  }
  // The sweeps describe the model in motion on the screen, which has a meaning only for a file the
  // demo loads. The labels that come back go through Pad and so have to keep to its 10 characters.
  if (loaded == FileOk) {
    for (const auto& [label, text] : DescribeSweeps(name, report.Model)) {
      out << Pad(label) << text << "\n";
    }
  }
  out << Pad("loads")
      << (loaded == FileOk ? std::string("yes") : "no (" + DescribeFileResult(loaded) + ")")
      << loadsNote << "\n";
}

// Whether the name is one of the installed models, which the installed demo and 'play' never
// open themselves: they run on the user's copies of them.
bool IsInstalledModel(const std::string& name) {
  // With no directory set, the paths below would be bare file names, and a user's own OBJ1.3DD in
  // the current directory would be taken for an installed model.
  if (*InstalledModelsDir == '\0') return false;
  for (const char* model : {"OBJ1.3DD", "OBJ2.3DD"}) {
    std::error_code ec;
    // Compares the files themselves and not their names, so a link or another spelling of the path
    // is recognised too. With the error code passed in, a file that does not exist counts as no
    // match instead of throwing.
    if (std::filesystem::equivalent(name, std::filesystem::path(InstalledModelsDir) / model, ec))
      return true;
  }
  return false;
}

// An object file read whole and examined as loading reads it, for a command that works on the
// model the demo loads; empty, with the failure told, for a file that cannot be read, is of
// another kind, or that the demo refuses.
std::optional<ObjectFileReport> LoadableObjectFile(const std::string& name) {
  std::string error;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(name, MaxInputBytes, bytes, error)) {
    Failure(ShownInput(name) + ": " + error);
    return std::nullopt;
  }
  // The kind is judged before the records are examined. Otherwise an OBJ model given by mistake
  // would be reported as an object file with senseless counts, and the user would not be pointed
  // to the right command.
  const std::string wrongKind = InputProblem(bytes, WantedInput::ObjectFile);
  if (!wrongKind.empty()) {
    Failure(ShownInput(name) + ": " + wrongKind);
    return std::nullopt;
  }
  ObjectFileReport report = ExamineObjectFile(bytes);
  // Problems alone do not stop the command, only those for which the demo refuses the file. The
  // report that goes back may therefore still list some, and RunDumpCommand goes through them.
  if (report.Refused()) {
    Failure(ShownInput(name) + ": " + DemoRefusal(report.LoadResult(), report.FirstRefusal()));
    return std::nullopt;
  }
  return report;
}

}  // namespace

bool ParseInfoCommand(const Arguments& args, InfoCommandOptions& options, std::string& error) {
  CommandLine line;
  if (!ParseCommandLine(args, {}, line, error)) return false;
  options.Help = line.Help;
  // Help is answered before the operands are checked, so that asking for it without naming a file
  // is no error. The other parsers keep the same order.
  if (line.Help) return true;
  if (line.Operands.empty()) return Refuse(error, "no object file given");
  options.Files = line.Operands;
  return true;
}

// Works through the files one by one. A file that fails is told on its own and sets the exit code,
// but the loop goes on, so one bad name does not hide the reports on the others, and a later good
// file does not reset the code.
int RunInfoCommand(const InfoCommandOptions& options) {
  std::string error;
  int status = ExitSuccess;
  bool first = true;
  for (const std::string& name : options.Files) {
    if (!FitsObjectFileName(name, error)) {
      Failure(ShownInput(name) + ": " + error);
      status = ExitFailure;
      continue;
    }
    // The demo's own verdict, by the demo's own Load, for a file that can be read twice; a
    // pipe (standard input among them) is read once and its bytes judged as Load judges them.
    const bool readTwice = name != "-" && RegularFileIdentity(name).has_value();
    // This starting value does not reach the report: either Load replaces it just below, or the
    // verdict is taken from the bytes once they are read.
    FileResult loaded = FileNotFound;
    if (readTwice) {
      WireObject object(name, 15);
      loaded = object.Load();
    }
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(name, MaxInputBytes, bytes, error)) {
      Failure(ShownInput(name) + ": " + error);
      status = ExitFailure;
      continue;
    }
    const std::string wrongKind = InputProblem(bytes, WantedInput::ObjectFile);
    if (!wrongKind.empty()) {
      Failure(ShownInput(name) + ": " + wrongKind);
      status = ExitFailure;
      continue;
    }
    const ObjectFileReport report = ExamineObjectFile(bytes);
    // An installed model is judged by its content, which its user's copy starts with.
    const bool installed = IsInstalledModel(name);
    // For an installed model this overrides the verdict that Load gave above. For any other
    // regular file Load's verdict stands, and the report adds only the details.
    if (!readTwice || installed) loaded = report.LoadResult();
    // The blank line separates printed reports, not files. A file skipped by one of the checks
    // above leaves `first` as it was, so the output does not begin with an empty line.
    if (!first) std::cout << "\n";
    first = false;
    PrintReport(std::cout, name, report, loaded,
                installed ? " (through the user's copy the installed demo makes)" : "");
    // A refused file has already had its full report on standard output. The refusal is told as a
    // failure besides, so that it is seen even where the report is piped away.
    if (loaded != FileOk) {
      Failure(ShownInput(name) + ": " + DemoRefusal(loaded, report.FirstRefusal()));
      status = ExitFailure;
    }
  }
  // The stream is flushed before its state is tested, since buffered text may meet a full disk or
  // a closed pipe only when it is really written. Tested earlier, the command could report success
  // for a report that was lost.
  std::cout.flush();
  if (!std::cout) return Failure("standard output cannot be written");
  return status;
}

bool ParseDumpCommand(const Arguments& args, DumpCommandOptions& options, std::string& error) {
  CommandLine line;
  if (!ParseCommandLine(args, {}, line, error)) return false;
  options.Help = line.Help;
  if (line.Help) return true;
  if (line.Operands.size() != 1) return Refuse(error, "give exactly one object file");
  options.File = line.Operands[0];
  return true;
}

// Checks and warnings come before the text, and the warnings go to standard error, so standard
// output holds nothing but text that 'wire3dd build' can read.
int RunDumpCommand(const DumpCommandOptions& options) {
  const std::string& name = options.File;
  const std::optional<ObjectFileReport> report = LoadableObjectFile(name);
  if (!report) return ExitFailure;
  // These problems are losses that the text form cannot show. They are told but do not change the
  // exit code, because the model itself is dumped in full.
  for (const ObjectFileProblem& problem : report->Problems) {
    if (problem.LostInText)
      std::cerr << "wire3dd: " << ShownInput(name) << ": " << DescribeProblem(problem) << "\n";
  }
  std::cout << FormatModelText(report->Model, {ShownInput(name) + ", dumped by wire3dd"});
  std::cout.flush();
  if (!std::cout) return Failure("standard output cannot be written");
  return ExitSuccess;
}

bool ParseBuildCommand(const Arguments& args, BuildCommandOptions& options, std::string& error) {
  CommandLine line;
  if (!ParseCommandLine(args, BuildOptionRules, line, error)) return false;
  options.Help = line.Help;
  if (line.Help) return true;
  if (line.Operands.size() != 1) return Refuse(error, "give exactly one text file");
  if (!line.Has("output")) return Refuse(error, "no output given (-o FILE)");
  options.Text = line.Operands[0];
  options.Output = line.Value("output");
  const std::string wrongName = OutputNameProblem(options.Output, "an object file");
  if (!wrongName.empty()) return Refuse(error, wrongName);
  return true;
}

// Opens the output, reads and parses the text, and only then writes. A return at any step before
// Commit leaves the target with the content it had, so a text with a mistake in it does not cost
// the user an earlier object file.
int RunBuildCommand(const BuildCommandOptions& options) {
  const std::string& name = options.Text;
  const std::string& target = options.Output;
  std::string error;
  std::vector<uint8_t> text;
  // An output that is the input is refused before the input is read: a pipe read is gone.
  OutputFile out(target);
  if (!out.Open(error, {name})) return Failure(ShownOutput(target) + ": " + error);
  if (!ReadWholeFile(name, MaxInputBytes, text, error)) {
    return Failure(ShownInput(name) + ": " + error);
  }
  const std::string wrongKind = InputProblem(text, WantedInput::ModelText);
  if (!wrongKind.empty()) return Failure(ShownInput(name) + ": " + wrongKind);
  ModelText model;
  ModelTextError modelError;
  // The parser looks straight into the bytes that were read, without a copy, so `text` must stay
  // unchanged meanwhile. A byte-order mark is skipped because it would otherwise become part of
  // the first word, "vertices".
  if (!ParseModelText(WithoutByteOrderMark(std::string_view(
                          reinterpret_cast<const char*>(text.data()), text.size())),
                      model, modelError)) {
    // The line number is put in only when the error belongs to a line: "cube.txt:7: ..." for the
    // seventh line, but "cube.txt: ..." when Line is 0.
    return Failure(ShownInput(name) + ":" +
                   (modelError.Line > 0 ? std::to_string(modelError.Line) + ":" : "") + " " +
                   modelError.Message);
  }
  const std::vector<uint8_t> bytes = ModelFileBytes(model);
  // No result is looked at here. Commit gives the one verdict on the output, so it has to be
  // checked before success is returned.
  out.Write(bytes.data(), bytes.size());
  if (!out.Commit(error)) return Failure(ShownOutput(target) + ": " + error);
  return ExitSuccess;
}

// Checks each option and the ways they combine, and stops at the first problem. Values are stored
// as they are accepted, so after a return of false the options may be half filled and must not be
// used.
bool ParseImportCommand(const Arguments& args, ImportCommandOptions& options, std::string& error) {
  CommandLine line;
  if (!ParseCommandLine(args, ImportOptionRules, line, error)) {
    return false;
  }
  options.Help = line.Help;
  if (line.Help) return true;
  if (line.Operands.size() != 1) return Refuse(error, "give exactly one model");
  options.List = line.Has("list");
  // Exactly one of --list and an output has to be given. RunImportCommand builds on this: it opens
  // an output whenever it is not listing.
  if (!options.List && !line.Has("output")) return Refuse(error, "no output given (-o FILE)");
  if (options.List && line.Has("output")) return Refuse(error, "--list writes no object file");
  if (line.Has("size")) {
    Float48 size;
    if (Float48::Parse(line.Value("size"), size) != Float48::ParseStatus::Ok ||
        size <= Float48(0)) {
      return Refuse(error, "--size needs a positive number, not " + Shown(line.Value("size")));
    }
    // Import.Fit means centring and scaling to Import.Size. It is not the --fit option, which sets
    // Import.FitLimits below and cuts the model down to the vertex and edge limits.
    options.Import.Fit = true;
    options.Import.Size = size.ToLongDouble();
  }
  // Has to be set before the two limits are read, because `whole` looks at it to refuse
  // --fit-vertices or --fit-edges given without --fit.
  options.Import.FitLimits = line.Has("fit");
  // Reads an optional whole number and returns false only for a refusal, so an absent option
  // counts as good and leaves the default in place. The value is compared with its own whole part:
  // 12 passes, while 12.5 is cut to 12, differs and is refused.
  const auto whole = [&](const char* name, int32_t low, int32_t high, size_t& value) {
    if (!line.Has(name)) return true;
    Float48 number;
    if (Float48::Parse(line.Value(name), number) != Float48::ParseStatus::Ok ||
        Float48(number.Trunc()) != number || number.Trunc() < low || number.Trunc() > high) {
      return Refuse(error, std::string("--") + name + " needs a whole number from " +
                               std::to_string(low) + " to " + std::to_string(high) + ", not " +
                               Shown(line.Value(name)));
    }
    if (!options.Import.FitLimits) {
      return Refuse(error, std::string("--") + name + " goes with --fit");
    }
    value = static_cast<size_t>(number.Trunc());
    return true;
  };
  if (!whole("fit-vertices", 2, MaxVertices, options.Import.FitVertices) ||
      !whole("fit-edges", 1, MaxEdges, options.Import.FitEdges)) {
    return false;
  }
  if (line.Has("flat-angle")) {
    Float48 angle;
    if (Float48::Parse(line.Value("flat-angle"), angle) != Float48::ParseStatus::Ok ||
        angle < Float48(0) || angle >= Float48(90)) {
      return Refuse(error, "--flat-angle needs a number of degrees from 0 to below 90, not " +
                               Shown(line.Value("flat-angle")));
    }
    options.Import.FlatAngle = static_cast<double>(angle.ToLongDouble());
  }
  if (line.Has("object")) {
    if (line.Value("object").empty()) return Refuse(error, "--object needs a name");
    options.Import.Object = line.Value("object");
  }
  if (line.Has("reader")) {
    if (line.Value("reader") != "assimp") {
      return Refuse(error, "--reader takes only assimp, not " + Shown(line.Value("reader")));
    }
    options.Reader = ImportReader::Assimp;
  }
  if (line.Has("up")) {
    // Without --up this stays empty, which leaves the choice to the model's format or to the file
    // itself. A text that ParseUp does not know also gives an empty result, hence the test right
    // after it.
    options.Import.Up = ParseUp(line.Value("up"));
    if (!options.Import.Up) {
      return Refuse(error, "--up takes x, y, z, -x, -y or -z, not " + Shown(line.Value("up")));
    }
  }
  if (line.Has("turn")) {
    std::vector<std::string_view> parts;
    // Cuts the value at each comma and keeps empty parts: "0,90,0" gives three parts, "0,90" gives
    // two and is refused by the count below, and "0,90," gives a third, empty part that is left to
    // the number parser to judge.
    for (std::string_view rest = line.Value("turn");;) {
      const size_t comma = rest.find(',');
      parts.push_back(rest.substr(0, comma));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    bool good = parts.size() == 3;
    for (size_t axis = 0; good && axis < 3; ++axis) {
      Float48 degrees;
      good = Float48::Parse(parts[axis], degrees) == Float48::ParseStatus::Ok &&
             degrees >= Float48(-3600) && degrees <= Float48(3600);
      if (good) options.Import.Turn[axis] = static_cast<double>(degrees.ToLongDouble());
    }
    if (!good) {
      return Refuse(error,
                    "--turn needs three numbers of degrees, X,Y,Z (each -3600 to 3600), "
                    "not " +
                        Shown(line.Value("turn")));
    }
  }
  if (options.List && (line.Has("up") || line.Has("turn"))) {
    return Refuse(error, "--list turns no model");
  }
  if (line.Has("preview")) {
    if (options.List) return Refuse(error, "--list draws no picture");
    options.Preview = line.Value("preview");
    if (!HasExtension(options.Preview, ".png")) {
      return Refuse(error, "the preview must end in .png");
    }
  }
  if (line.Has("for")) {
    // Both options set Import.Size, so if they were allowed together this one, handled later,
    // would silently replace the size the user asked for.
    if (line.Has("size")) return Refuse(error, "give --for or --size, not both");
    options.Slot = ParseSlot(line.Value("for"));
    if (!options.Slot) {
      return Refuse(error, "--for takes obj1 or obj2, not " + Shown(line.Value("for")));
    }
    // Centred first, at a size the slot's fitting then scales from.
    options.Import.Fit = true;
    options.Import.Size = 1000;
  }
  options.Model = line.Operands[0];
  options.Output = options.List ? "" : line.Value("output");
  const std::string wrongName = OutputNameProblem(options.Output, "an object file");
  if (!wrongName.empty()) return Refuse(error, wrongName);
  return true;
}

// Reads the model, checks its kind, and then either lists its objects or makes the object file.
// The file is committed before the counts and the preview, so a preview that fails gives a failing
// exit code although the new object file is already in place.
int RunImportCommand(const ImportCommandOptions& options) {
  const std::string& name = options.Model;
  const std::string& target = options.Output;
  std::string error;
  std::vector<uint8_t> text;
  // --list writes only to standard output.
  std::optional<OutputFile> out;
  if (!options.List) {
    out.emplace(target);
    if (!out->Open(error, {name})) return Failure(ShownOutput(target) + ": " + error);
  }
  if (!ReadWholeFile(name, MaxInputBytes, text, error)) {
    return Failure(ShownInput(name) + ": " + error);
  }
  const Importer& importer =
      options.Reader == ImportReader::Assimp ? AssimpImporter() : ImporterFor(name);
  ImportOptions import = options.Import;
  // Assimp reads a named file itself, to find the files beside it; standard input from its bytes.
  if (name != "-") import.Path = name;
  // A view into `text`, not a copy, so the buffer must not change until the importer is done with
  // it.
  std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size());
  // Wavefront OBJ is read here, as text; Assimp tells its own formats, text or binary. A name
  // that says nothing of its format is read as OBJ first, and by Assimp only when that finds
  // nothing, so its text is judged as OBJ's.
  const bool obj = &importer == &ImporterFor(".obj");
  const bool byContent = &importer == &ImporterFor("");
  const std::string wrongKind = InputProblem(text, obj         ? WantedInput::WavefrontObj
                                                   : byContent ? WantedInput::ModelByContent
                                                               : WantedInput::AnyModel);
  if (!wrongKind.empty()) return Failure(ShownInput(name) + ": " + wrongKind);
  // Only the paths that begin with the OBJ reader lose the byte-order mark. Input meant for Assimp
  // alone is passed on byte for byte.
  if (obj || byContent) bytes = WithoutByteOrderMark(bytes);
  // What no reader took is named by its kind where that may be why: binary data read as OBJ
  // first (whose line numbers mean nothing in it), and UTF-16 or CR-only text left to Assimp.
  const InputKind kind = KindOfInput(bytes);
  // Worked out in advance but used only if the reader fails, so a model that is read well is never
  // called wrong. The check for AnyModel lets UTF-16 and CR-only text through, so WrongInput is
  // asked here as if OBJ were wanted, to get the wording for them.
  const std::string namedKind =
      byContent && kind == InputKind::Binary ? "is binary data, not a Wavefront OBJ model"
      : !obj && !byContent && (kind == InputKind::Utf16Text || kind == InputKind::CrOnlyText)
          ? WrongInput(kind, WantedInput::WavefrontObj)
          : "";
  // When the kind explains the failure it comes first and the reader's message follows after a
  // semicolon, without a line number. Otherwise the form is the name, the line if there is one,
  // and the message.
  const auto failure = [&name, &namedKind](const ImportError& importError) {
    if (!namedKind.empty()) {
      return Failure(ShownInput(name) + ": " + namedKind + "; " + importError.Message);
    }
    return Failure(ShownInput(name) + ":" +
                   (importError.Line > 0 ? std::to_string(importError.Line) + ":" : "") + " " +
                   importError.Message);
  };
  // Listing only parses the model and does not run ImportModel, so a model too large for an object
  // file can still be listed. It must return within this block, because `out` is empty in this
  // case and the code below uses it.
  if (options.List) {
    Mesh mesh;
    ImportError importError;
    if (!importer.Parse(bytes, import, mesh, importError)) return failure(importError);
    if (mesh.Objects.empty()) std::cout << ShownInput(name) << ": the model names no objects\n";
    for (const NamedObject& object : mesh.Objects) {
      // Nesting is shown by two spaces a level, so an object at depth 2 is indented by four.
      std::cout << std::string(2 * static_cast<size_t>(object.Depth), ' ') << Shown(object.Name)
                << ": " << Counted(object.Faces, "face", "faces") << ", "
                << Counted(object.Lines, "line", "lines") << ", "
                << Counted(object.Points, "vertex", "vertices") << "\n";
    }
    std::cout.flush();
    return std::cout ? ExitSuccess : Failure("standard output cannot be written");
  }

  ModelText model;
  ImportReport report;
  ImportError importError;
  if (!ImportModel(importer, bytes, import, model, report, importError)) {
    return failure(importError);
  }
  if (options.Slot) {
    // The graphics last only as long as this block. They are closed again before
    // WriteImportPreview, which sets up its own.
    CommandSetUp graphics(CommandNeeds::HeadlessGraphics);
    if (!SizeForSlot(model, *options.Slot, error)) return Failure(ShownInput(name) + ": " + error);
  }
  // Must come after the sizing for the slot, which changes the model in place. The report keeps
  // the factor from before it, so the preview works out its scale from the finished model's
  // extent.
  const std::vector<uint8_t> fileBytes = ModelFileBytes(model);
  out->Write(fileBytes.data(), fileBytes.size());
  if (!out->Commit(error)) return Failure(ShownOutput(target) + ": " + error);
  // Beside an object file on standard output, the counts go where they cannot mix with it.
  std::ostream& told = out->IsStandardOutput() ? std::cerr : std::cout;
  told << ShownOutput(target) << ": ";
  if (report.Fitted) {
    told << DescribeFit(report, model.Vertices.size(), model.Edges.size());
  } else {
    told << Counted(model.Vertices.size(), "vertex", "vertices") << ", "
         << Counted(model.Edges.size(), "edge", "edges");
  }
  // With the preview, the figures of how much it looks like the model over the demo's views.
  if (!options.Preview.empty() && report.Model.FaceCount() > 0) {
    const LooksFigures looks = MeasureLooks(report.Model, report.Drawn);
    char figures[96];
    std::snprintf(figures, sizeof figures, "; looks: IoU %.2f, F %.2f", looks.IoU, looks.F);
    told << figures;
  }
  told << "\n";
  // Nothing is said for a model read as it stands, with +y up. The reason is added only when the
  // format or the file decided; when --up did, the user already knows it.
  if (report.Up != ModelUp{}) {
    told << ShownOutput(target) << ": read with " << UpName(report.Up) << " up"
         << (report.UpOfFormat ? ", as models of its format almost always are; --up y reads it "
                                 "as it stands"
             : report.UpOfFile ? ", as its file says; --up y reads it as it stands"
                               : "")
         << "\n";
  }
  // Adds up the ignored lines while listing them by element: 3 of one kind and 2 of another are
  // told as 5 lines, with both counts after the colon.
  if (!report.IgnoredLines.empty()) {
    size_t lines = 0;
    std::string kinds;
    for (const auto& [element, count] : report.IgnoredLines) {
      lines += count;
      kinds += (kinds.empty() ? "" : ", ") + std::to_string(count) + " " + Quoted(element);
    }
    told << ShownInput(name) << ": " << Counted(lines, "line", "lines") << " ignored: " << kinds
         << "\n";
  }
  // The size warning is kept for a model whose coordinates were left as they are. With --size the
  // user chose the extent, and with --for the slot did, so a warning would only question that
  // choice.
  if (options.Slot) {
    told << ShownOutput(target) << ": " << UnitsAcross(model) << " units across, sized for "
         << SlotName(*options.Slot) << "\n";
  } else if (!options.Import.Fit) {
    const std::string warning = SizeWarning(model);
    if (!warning.empty())
      std::cerr << "wire3dd: " << ShownOutput(target) << ": " << warning << "\n";
  }
  // The slot shown is that of --for, else the one the output's name stands for, else the second.
  // The object file just written joins the model among the files the picture may not replace,
  // except when it went to standard output and there is no such file.
  if (!options.Preview.empty() &&
      !WriteImportPreview(options.Preview, model, report,
                          options.Slot.value_or(SlotOfFileName(target).value_or(DemoSlot::Object2)),
                          out->IsStandardOutput() ? std::vector<std::string>{name}
                                                  : std::vector<std::string>{name, target},
                          error)) {
    return Failure(ShownOutput(options.Preview) + ": " + error);
  }
  return ExitSuccess;
}

bool ParseExportCommand(const Arguments& args, ExportCommandOptions& options, std::string& error) {
  CommandLine line;
  if (!ParseCommandLine(args, ExportOptionRules, line, error)) return false;
  options.Help = line.Help;
  if (line.Help) return true;
  if (line.Operands.size() != 1) return Refuse(error, "give exactly one object file");
  if (!line.Has("output")) return Refuse(error, "no output given (-o MODEL.obj)");
  options.File = line.Operands[0];
  options.Output = line.Value("output");
  // This also rules out - as an output, which build and import take for standard output.
  if (!HasExtension(options.Output, ".obj")) return Refuse(error, "the output must end in .obj");
  return true;
}

// Takes only a model the demo would load, so each edge is known to end at one of the vertices. The
// whole OBJ text is put together in memory and written in one go at the end.
int RunExportCommand(const ExportCommandOptions& options) {
  const std::string& name = options.File;
  const std::optional<ObjectFileReport> report = LoadableObjectFile(name);
  if (!report) return ExitFailure;
  const ModelText& model = report->Model;
  std::string error;
  std::string obj = "# " + Shown(name) + ", exported by wire3dd: " +
                    Counted(model.Vertices.size(), "vertex", "vertices") + ", " +
                    Counted(model.Edges.size(), "edge", "edges") + "\n";
  for (const Point3D& p : model.Vertices) obj += "v " + PointText(p) + "\n";
  // The ends as the demo reads them: their whole parts.
  for (const auto& edge : model.Edges) {
    // Object files and OBJ both count vertices from 1, so the numbers need no shift. An end stored
    // as 2.7 is written as 2, the vertex the demo would join.
    obj += "l " + std::to_string(edge[0].Trunc()) + " " + std::to_string(edge[1].Trunc()) + "\n";
  }
  if (!WriteWholeFile(options.Output, std::vector<uint8_t>(obj.begin(), obj.end()), {name},
                      error)) {
    return Failure(ShownOutput(options.Output) + ": " + error);
  }
  return ExitSuccess;
}
