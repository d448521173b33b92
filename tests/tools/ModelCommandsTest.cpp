// The command lines of info, dump, build and import, parsed without a process: what each gives
// its command, and the reason for each kind of bad usage.
#include "ModelCommands.h"

#include <gtest/gtest.h>

#include "ScreenSweep.h"
#include "ToolTesting.h"

namespace {

// Both parsers are driven through ParsesAsExpected, and the options are compared only where it
// returns true. A row that expects an error therefore never has its expected values looked at.
TEST(ModelCommandsTest, InfoAndDumpTakeTheirFiles) {
  // The files are expected in the order given. After "--" a name such as "-a.3DD" or a lone "-"
  // counts as a file, while before it "--all" is refused as an option.
  struct Case {
    const char* name;
    Arguments args;
    const char* error;  // nullptr when the line parses
    std::vector<std::string> files;
  } cases[] = {
      {"files", {"a.3DD", "b.3DD"}, nullptr, {"a.3DD", "b.3DD"}},
      {"-- ends the options", {"--", "-a.3DD", "-"}, nullptr, {"-a.3DD", "-"}},
      {"none", {}, "no object file given", {}},
      {"an option", {"--all", "a.3DD"}, "unknown option --all", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop so that each row starts from default options; files left by one row
    // would otherwise reach the next.
    InfoCommandOptions options;
    if (ParsesAsExpected(ParseInfoCommand, c.args, c.error, options)) {
      EXPECT_EQ(options.Files, c.files);
    }
  }

  // These rows carry no name, so the trace prints the arguments themselves to tell which one
  // failed.
  struct DumpCase {
    Arguments args;
    const char* error;
  } dumps[] = {
      {{"a.3DD"}, nullptr},
      {{"a.3DD", "b.3DD"}, "give exactly one object file"},
      {{}, "give exactly one object file"},
      {{"-o", "x"}, "unknown option -o"},
  };
  for (const DumpCase& c : dumps) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    DumpCommandOptions options;
    if (ParsesAsExpected(ParseDumpCommand, c.args, c.error, options)) {
      // The name can be fixed because a single row parses. Another row that parses with a
      // different file would need its own expected field.
      EXPECT_EQ(options.File, "a.3DD");
    }
  }
}

// Four spellings of the output option must give the same text and output. The row with two outputs
// mixes "-o a" with "--output=b" to show that both count as one option, and the message names the
// spelling that came second.
TEST(ModelCommandsTest, BuildTakesATextAndAnOutput) {
  struct Case {
    const char* name;
    Arguments args;
    const char* error;
    // Rows that expect an error leave both of these null. A row that parses must set both, since
    // they are compared with the options once the check in the loop is passed.
    const char* text = nullptr;
    const char* output = nullptr;
  } cases[] = {
      {"short option", {"m.txt", "-o", "M.3DD"}, nullptr, "m.txt", "M.3DD"},
      {"short option with its value glued on", {"m.txt", "-oM.3DD"}, nullptr, "m.txt", "M.3DD"},
      {"long option first", {"--output", "M.3DD", "m.txt"}, nullptr, "m.txt", "M.3DD"},
      {"long option with =", {"m.txt", "--output=M.3DD"}, nullptr, "m.txt", "M.3DD"},
      {"no output", {"m.txt"}, "no output given (-o FILE)"},
      {"no value", {"m.txt", "-o"}, "option -o needs a value"},
      {"two outputs", {"m.txt", "-o", "a", "--output=b"}, "option --output is given twice"},
      // The operands are checked before the output.
      {"two texts and no output", {"a.txt", "b.txt"}, "give exactly one text file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildCommandOptions options;
    if (!ParsesAsExpected(ParseBuildCommand, c.args, c.error, options)) continue;
    EXPECT_EQ(options.Text, c.text);
    EXPECT_EQ(options.Output, c.output);
  }
}

TEST(ModelCommandsTest, ImportTakesAModelAnOutputAndASize) {
  // The message for a bad size repeats the value with its newline shown as a question mark:
  // "big\n" is reported as "big?", which keeps the error on one line.
  struct Case {
    const char* name;
    Arguments args;
    const char* error;
    // True for --for as well as --size: either one asks for the model to be fitted, and a line
    // with neither leaves it off.
    bool fit = false;
    // Compared only in rows without a slot. There 0 stands for no --size given; in the --for rows
    // it merely fills the place before the slot's name.
    long double size = 0;
    // The slot's name in lower case, however it was typed: "--for=OBJ2" is expected to come back
    // as "obj2".
    const char* slot = nullptr;  // --for
  } cases[] = {
      {"no size", {"m.obj", "-o", "M.3DD"}, nullptr},
      {"a size", {"m.obj", "-o", "M.3DD", "--size", "250"}, nullptr, true, 250},
      {"a size of a fraction", {"m.obj", "-o", "M.3DD", "--size=0.5"}, nullptr, true, 0.5L},
      {"a size of 0",
       {"m.obj", "-o", "M.3DD", "--size", "0"},
       "--size needs a positive number, not 0"},
      {"a negative size",
       {"m.obj", "-o", "M.3DD", "--size", "-3"},
       "--size needs a positive number, not -3"},
      {"a size that is no number",
       {"m.obj", "-o", "M.3DD", "--size", "big\n"},
       "--size needs a positive number, not big?"},
      {"no model", {"-o", "M.3DD"}, "give exactly one model"},
      {"no output", {"m.obj"}, "no output given (-o FILE)"},
      {"a short --size", {"m.obj", "-o", "M.3DD", "-s", "3"}, "unknown option -s"},
      {"for the first slot", {"m.obj", "-o", "M.3DD", "--for", "obj1"}, nullptr, true, 0, "obj1"},
      {"for the second, in capitals", {"m.obj", "-oM.3DD", "--for=OBJ2"}, nullptr, true, 0, "obj2"},
      {"for no slot",
       {"m.obj", "-o", "M.3DD", "--for", "obj3"},
       "--for takes obj1 or obj2, not obj3"},
      {"both sizes",
       {"m.obj", "-o", "M.3DD", "--for", "obj1", "--size", "3"},
       "give --for or --size, not both"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportCommandOptions options;
    if (!ParsesAsExpected(ParseImportCommand, c.args, c.error, options)) continue;
    EXPECT_EQ(options.Model, "m.obj");
    EXPECT_EQ(options.Output, "M.3DD");
    EXPECT_EQ(options.Import.Fit, c.fit);
    // Fatal on a mismatch, because the next step dereferences the slot when the row names one.
    ASSERT_EQ(options.Slot.has_value(), c.slot != nullptr);
    if (c.slot) {
      // Compares the characters; plain equality on two C strings would compare their addresses.
      EXPECT_STREQ(SlotName(*options.Slot), c.slot);
    } else {
      EXPECT_EQ(options.Import.Size, c.size);
    }
  }
}

// The up value is joined with "=" although it starts with a dash, and "-x" comes out as axis 0
// with sign -1. The turn keeps its three numbers in the order X, Y, Z, fractions and signs
// included.
TEST(ModelCommandsTest, ImportTakesAnUpAndATurn) {
  ImportCommandOptions options;
  std::string error;
  ASSERT_TRUE(ParseImportCommand({"m.stl", "-o", "M.3DD", "--up=-x", "--turn", "90,-45.5,0"},
                                 options, error))
      << error;
  EXPECT_EQ(options.Import.Up, (ModelUp{0, -1}));
  EXPECT_EQ(options.Import.Turn, (std::array<double, 3>{90, -45.5, 0}));
  // A second, untouched set of options shows that the up direction stays unset when --up is
  // absent.
  ImportCommandOptions plain;
  ASSERT_TRUE(ParseImportCommand({"m.stl", "-o", "M.3DD"}, plain, error)) << error;
  EXPECT_FALSE(plain.Import.Up);
}

// The refused limits lie just outside the ranges: 41 where vertices stop at 40, and 0 where edges
// start at 1. The --list rows pair it with an output, a preview and an up direction, each refused
// with its own message.
TEST(ModelCommandsTest, ImportFitsListsAndPicksWhenAsked) {
  struct Case {
    const char* name;
    Arguments args;
    const char* error;
    bool fit = false;
    // The object file's own limits, expected whenever a row gives no lower ones. The "list" row
    // repeats them only to reach the field after them.
    size_t vertices = 40, edges = 70;
    bool list = false;
  } cases[] = {
      {"fit", {"m.stl", "-o", "M.3DD", "--fit"}, nullptr, true},
      {"lower limits",
       {"m.stl", "-o", "M.3DD", "--fit", "--fit-vertices", "12", "--fit-edges=20"},
       nullptr,
       true,
       12,
       20},
      {"limits without --fit",
       {"m.stl", "-o", "M.3DD", "--fit-edges", "20"},
       "--fit-edges goes with --fit"},
      {"too many vertices",
       {"m.stl", "-o", "M.3DD", "--fit", "--fit-vertices", "41"},
       "--fit-vertices needs a whole number from 2 to 40, not 41"},
      {"no edges",
       {"m.stl", "-o", "M.3DD", "--fit", "--fit-edges", "0"},
       "--fit-edges needs a whole number from 1 to 70, not 0"},
      {"a fraction of edges",
       {"m.stl", "-o", "M.3DD", "--fit", "--fit-edges", "2.5"},
       "--fit-edges needs a whole number from 1 to 70, not 2.5"},
      {"a value for --fit", {"m.stl", "-o", "M.3DD", "--fit=yes"}, "option --fit takes no value"},
      {"list", {"m.stl", "--list"}, nullptr, false, 40, 70, true},
      {"list and output", {"m.stl", "--list", "-o", "M.3DD"}, "--list writes no object file"},
      {"list and preview", {"m.stl", "--list", "--preview", "p.png"}, "--list draws no picture"},
      {"preview not png",
       {"m.stl", "-o", "M.3DD", "--preview", "p.gif"},
       "the preview must end in .png"},
      {"other reader",
       {"m.obj", "-o", "M.3DD", "--reader", "mine"},
       "--reader takes only assimp, not mine"},
      {"flat angle of 90",
       {"m.obj", "-o", "M.3DD", "--flat-angle", "90"},
       "--flat-angle needs a number of degrees from 0 to below 90, not 90"},
      {"empty object", {"m.obj", "-o", "M.3DD", "--object="}, "--object needs a name"},
      {"up", {"m.obj", "-o", "M.3DD", "--up", "w"}, "--up takes x, y, z, -x, -y or -z, not w"},
      {"two turns",
       {"m.obj", "-o", "M.3DD", "--turn", "90,0"},
       "--turn needs three numbers of degrees, X,Y,Z (each -3600 to 3600), not 90,0"},
      {"a turn too far",
       {"m.obj", "-o", "M.3DD", "--turn", "0,4000,0"},
       "--turn needs three numbers of degrees, X,Y,Z (each -3600 to 3600), not 0,4000,0"},
      {"list and up", {"m.obj", "--list", "--up", "z"}, "--list turns no model"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportCommandOptions options;
    if (!ParsesAsExpected(ParseImportCommand, c.args, c.error, options)) continue;
    // This is the flag set by --fit, separate from the Fit flag that --size and --for turn on.
    EXPECT_EQ(options.Import.FitLimits, c.fit);
    EXPECT_EQ(options.Import.FitVertices, c.vertices);
    EXPECT_EQ(options.Import.FitEdges, c.edges);
    EXPECT_EQ(options.List, c.list);
  }
  // Options that the table only shows being refused are accepted here, all on one line. "P.PNG"
  // passes where "p.gif" did not, so the extension's case does not matter.
  ImportCommandOptions options;
  std::string error;
  ASSERT_TRUE(ParseImportCommand({"m.obj", "-o", "M.3DD", "--reader", "assimp", "--object", "lid",
                                  "--flat-angle", "5", "--preview", "P.PNG"},
                                 options, error))
      << error;
  EXPECT_EQ(options.Reader, ImportReader::Assimp);
  EXPECT_EQ(options.Import.Object, "lid");
  EXPECT_EQ(options.Import.FlatAngle, 5.0);
  EXPECT_EQ(options.Preview, "P.PNG");
}

// --help asks for the usage wherever it stands and whatever is missing; only a line that
// cannot be parsed at all is refused instead.
TEST(ModelCommandsTest, HelpWinsOverEverythingButAnUnknownOption) {
  // This line has a size that is refused elsewhere, no model and no output, and the help option
  // comes last; it must still parse.
  const Arguments help = {"--size", "-3", "-h"};
  // Here help comes first and the unknown option after it, so the refusal cannot depend on which
  // is met first.
  const Arguments helpAndUnknown = {"--help", "--frob"};
  std::string error;
  InfoCommandOptions info;
  EXPECT_TRUE(ParseInfoCommand({"--help"}, info, error) && info.Help);
  DumpCommandOptions dump;
  EXPECT_TRUE(ParseDumpCommand({"-h"}, dump, error) && dump.Help);
  BuildCommandOptions build;
  // Two texts and no output would each be an error without --help.
  EXPECT_TRUE(ParseBuildCommand({"x", "y", "--help"}, build, error) && build.Help);
  ImportCommandOptions import;
  EXPECT_TRUE(ParseImportCommand(help, import, error) && import.Help);
  // The options still hold Help from the call before, so only the return value and the message are
  // checked.
  EXPECT_FALSE(ParseImportCommand(helpAndUnknown, import, error));
  EXPECT_EQ(error, "unknown option --frob");
}

// The output's extension decides whether the line is accepted, in either case: "M.OBJ" passes and
// "m.txt" is refused.
TEST(ModelCommandsTest, ExportTakesAnObjectFileAndAnObjModel) {
  struct Case {
    const char* name;
    Arguments args;
    const char* error;
  } cases[] = {
      {"an OBJ", {"M.3DD", "-o", "m.obj"}, nullptr},
      {"upper case", {"M.3DD", "--output=M.OBJ"}, nullptr},
      {"not an OBJ", {"M.3DD", "-o", "m.txt"}, "the output must end in .obj"},
      {"no output", {"M.3DD"}, "no output given (-o MODEL.obj)"},
      {"two files", {"A.3DD", "B.3DD", "-o", "m.obj"}, "give exactly one object file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportCommandOptions options;
    if (ParsesAsExpected(ParseExportCommand, c.args, c.error, options)) {
      // The first argument is the expected file because each row that parses puts it first. A row
      // starting with the option would need a field of its own.
      EXPECT_EQ(options.File, c.args[0]);
    }
  }
}

}  // namespace
