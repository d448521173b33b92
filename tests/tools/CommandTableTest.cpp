// The command table: the overview help made from its rows, and the dispatcher's way with
// every command: bad usage, help, and the set-up a command needs around its run.
#include "CommandTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "Graph.h"

namespace {

// Standard output and error as text while it lives.
class CapturedOutput {
 public:
  // rdbuf with an argument installs the new buffer and returns the old one, so a single call both
  // redirects the stream and saves what the destructor needs.
  CapturedOutput()
      : out_(std::cout.rdbuf(outText_.rdbuf())), err_(std::cerr.rdbuf(errText_.rdbuf())) {}
  // The body runs before the members are destroyed, so both streams have their own buffers back
  // while the text buffers still exist.
  ~CapturedOutput() {
    std::cout.rdbuf(out_);
    std::cerr.rdbuf(err_);
  }
  std::string Out() const { return outText_.str(); }
  std::string Err() const { return errText_.str(); }

 private:
  // These must stay declared ahead of the saved pointers: members are initialised in the order of
  // declaration, and the constructor hands over these streams' buffers while it sets the pointers.
  std::ostringstream outText_, errText_;
  std::streambuf* out_;
  std::streambuf* err_;
};

TEST(CommandTableTest, TheOverviewIsMadeFromTheRows) {
  EXPECT_EQ(OverviewHelp(), R"(usage: wire3dd COMMAND [ARGUMENTS]

Works with wiredemo's object files (.3DD): checks them, turns them into text and back, makes
them from 3D models (OBJ, STL, PLY, glTF and the other common formats), and draws them as
the demo does.

  info FILE...                            counts, size, bounding box, centre and problems
  dump FILE                               the object file as text
  build TEXT -o FILE                      an object file from its text
  import MODEL -o FILE [--fit]            an object file from a 3D model
  export FILE -o MODEL.obj                a Wavefront OBJ model of an object file
  play [A.3DD [B.3DD]] [--display NAME]   the demo itself, with your models in its slots
  render FILE -o OUT [--as obj1|obj2] [--turn X,Y,Z]
                                          a PNG or SVG picture of one model as the demo draws it
  record [--frames N] [--obj1 FILE] [--obj2 FILE] -o OUT
                                          the demo's animation as a GIF or PNG pictures

'wire3dd help COMMAND' or 'wire3dd COMMAND --help' tells more about a command;
'wire3dd --version' (or -V) tells the version.
Exit codes: 0 success, 1 bad input or failed work, 2 bad usage.
)");
  for (const Command& command : Commands()) {
    SCOPED_TRACE(std::string(command.Name));
    // Addresses are compared, not contents, so Commands() has to give the same table on every call
    // and no two rows may share a name.
    EXPECT_EQ(FindCommand(command.Name), &command);
    EXPECT_EQ(command.Synopsis.substr(0, command.Name.size()), command.Name);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for a prefix.
    EXPECT_EQ(std::string(command.Usage).rfind("usage: wire3dd " + std::string(command.Name), 0),
              0u);
  }
  EXPECT_EQ(FindCommand("frobnicate"), nullptr);
}

// A command whose run notes what it was given and whether graphics was up.
struct ProbeOptions {
  bool Help = false;
  std::string Word;
};
// The probe's parser and run are template arguments and carry no state of their own, so what they
// saw is left in these variables for the test to read.
int runs = 0;
bool graphicsWhileRunning = false;
ProbeOptions lastRun;

// Keeps to what ParseThenRun works with: false with a reason for bad usage, true with Help set
// when help is asked for, and true with the options filled in for a run. An empty command line
// fails the count and gives "give one word".
bool ParseProbe(const Arguments& args, ProbeOptions& options, std::string& error) {
  if (args.size() == 1 && args[0] == "--help") {
    options.Help = true;
    return true;
  }
  if (args.size() != 1) return Refuse(error, "give one word");
  options.Word = args[0];
  return true;
}

// Returns 7, which is none of the tool's own exit codes 0, 1 and 2, so the test can tell that the
// dispatcher hands on the run's result unchanged.
int RunProbe(const ProbeOptions& options) {
  ++runs;
  lastRun = options;
  // A framebuffer exists just while graphics is up, so a null pointer here means the command was
  // started without it.
  graphicsWhileRunning = GraphFramebuffer() != nullptr;
  return 7;
}

TEST(CommandTableTest, TheDispatcherParsesHelpsAndSetsUpForEveryCommand) {
  struct Case {
    const char* name;
    CommandNeeds needs;
    Arguments args;
    int exit;
    const char* out;
    const char* err;
    // Bad usage and help must both end before the run, even for a command that asks for graphics.
    bool ran;
  } cases[] = {
      {"bad usage",
       CommandNeeds::HeadlessGraphics,
       {},
       ExitUsage,
       "",
       "wire3dd probe: give one word (see 'wire3dd probe --help')\n",
       false},
      {"help",
       CommandNeeds::HeadlessGraphics,
       {"--help"},
       ExitSuccess,
       "usage: wire3dd probe\n",
       "",
       false},
      {"with graphics", CommandNeeds::HeadlessGraphics, {"hello"}, 7, "", "", true},
      {"without graphics", CommandNeeds::Nothing, {"hello"}, 7, "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case because the needs differ. Start is given the command itself as
    // well, since the shared template knows only the types and functions and must take the name,
    // usage and needs from the row.
    const Command probe{"probe",
                        "probe WORD",
                        "a test",
                        "usage: wire3dd probe\n",
                        {},
                        c.needs,
                        ParseThenRun<ProbeOptions, ParseProbe, RunProbe>};
    // Reset for each case, so that a count of 1 proves a single run in this case and not one left
    // from the case before.
    runs = 0;
    graphicsWhileRunning = false;
    int exit = 0;
    {
      // Lives in a block of its own so that both streams are back to normal before the remaining
      // checks.
      const CapturedOutput captured;
      exit = probe.Start(probe, c.args);
      EXPECT_EQ(captured.Out(), c.out);
      EXPECT_EQ(captured.Err(), c.err);
    }
    EXPECT_EQ(exit, c.exit);
    EXPECT_EQ(runs, c.ran ? 1 : 0);
    // After a case that did not run, lastRun still holds an earlier case's options or its initial
    // values, so it says nothing about this one.
    if (c.ran) {
      EXPECT_EQ(lastRun.Word, "hello");
      EXPECT_EQ(graphicsWhileRunning, c.needs == CommandNeeds::HeadlessGraphics);
    }
    // Whatever the command needed is taken down again.
    EXPECT_EQ(GraphFramebuffer(), nullptr);
  }
}

TEST(CommandTableTest, RunToolPicksTheCommandOrExplains) {
  // Guesses come from the command's own options: "--lsit" suggests '--list' for import, but info
  // has nothing near and gives none. The last case gets as far as opening a file, so it relies on
  // there being no file named --help in the working directory and on the system's wording for a
  // missing file.
  struct Case {
    Arguments args;
    int exit;
    // Overview asked for goes to standard output with success; with no arguments at all it goes to
    // standard error as bad usage. When overviewOnErr is set, err is not looked at.
    bool overviewOnOut, overviewOnErr;
    const char* err;
  } cases[] = {
      {{}, ExitUsage, false, true, ""},
      {{"help"}, ExitSuccess, true, false, ""},
      {{"--help"}, ExitSuccess, true, false, ""},
      {{"-h"}, ExitSuccess, true, false, ""},
      {{"help", "frob"},
       ExitUsage,
       false,
       false,
       "wire3dd: unknown command frob (see 'wire3dd --help')\n"},
      {{"frob\x01"},
       ExitUsage,
       false,
       false,
       "wire3dd: unknown command frob? (see 'wire3dd --help')\n"},
      {{"dump"},
       ExitUsage,
       false,
       false,
       "wire3dd dump: give exactly one object file (see 'wire3dd dump --help')\n"},
      // A mistyped word gets the nearest that is meant, when one is near enough.
      {{"imprt"},
       ExitUsage,
       false,
       false,
       "wire3dd: unknown command imprt, did you mean 'import'? (see 'wire3dd --help')\n"},
      {{"help", "rendr"},
       ExitUsage,
       false,
       false,
       "wire3dd: unknown command rendr, did you mean 'render'? (see 'wire3dd --help')\n"},
      {{"--verison"},
       ExitUsage,
       false,
       false,
       "wire3dd: unknown option --verison, did you mean '--version'? (see 'wire3dd --help')\n"},
      {{"-v"},
       ExitUsage,
       false,
       false,
       "wire3dd: unknown option -v, did you mean '-V'? (see 'wire3dd --help')\n"},
      {{"x"}, ExitUsage, false, false, "wire3dd: unknown command x (see 'wire3dd --help')\n"},
      {{"import", "m.obj", "--fit-vertice=3"},
       ExitUsage,
       false,
       false,
       "wire3dd import: unknown option --fit-vertice=3, did you mean '--fit-vertices'? (see "
       "'wire3dd import --help')\n"},
      {{"import", "m.obj", "--lsit"},
       ExitUsage,
       false,
       false,
       "wire3dd import: unknown option --lsit, did you mean '--list'? (see 'wire3dd import "
       "--help')\n"},
      {{"info", "--lsit"},
       ExitUsage,
       false,
       false,
       "wire3dd info: unknown option --lsit (see 'wire3dd info --help')\n"},
      // "--" ends the options: what follows is a file, whatever its name.
      {{"dump", "--", "--help"},
       ExitFailure,
       false,
       false,
       "wire3dd: --help: cannot be read: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // Made inside the loop, so each case starts with empty text and the comparisons cover its
    // whole output.
    const CapturedOutput captured;
    EXPECT_EQ(RunTool(c.args), c.exit);
    EXPECT_EQ(captured.Out(), c.overviewOnOut ? OverviewHelp() : "");
    EXPECT_EQ(captured.Err(), c.overviewOnErr ? OverviewHelp() : c.err);
  }
}

TEST(CommandTableTest, HelpOfACommandAndTheVersion) {
  // Walks the table itself, so a command added there is tested for help without a change here.
  for (const Command& command : Commands()) {
    SCOPED_TRACE(std::string(command.Name));
    const CapturedOutput captured;
    EXPECT_EQ(RunTool({"help", std::string(command.Name)}), ExitSuccess);
    EXPECT_EQ(captured.Out(), UsageText(command));
    EXPECT_EQ(captured.Err(), "");
  }
  for (const char* version : {"--version", "-V"}) {
    SCOPED_TRACE(version);
    const CapturedOutput captured;
    EXPECT_EQ(RunTool({version}), ExitSuccess);
    // One line, the tool's name and a version of three numbers.
    const std::string out = captured.Out();
    // For example "wire3dd 1.2.3" and a line end would pass: the name at the start, two dots
    // between three numbers, and a single line end, which is the last character.
    EXPECT_EQ(out.rfind("wire3dd ", 0), 0u);
    EXPECT_EQ(std::count(out.begin(), out.end(), '.'), 2);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    EXPECT_EQ(out.back(), '\n');
  }
}

}  // namespace
