// wire3dd as a whole, run as a user runs it: every command's inputs of the wrong kind named
// with the command that takes them, and the exit codes and messages of bad usage, unreadable
// inputs and unwritable outputs. Each command's own work is tested in the file of its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "QuadCube.h"
#include "Wire3ddRun.h"

namespace {

namespace fs = std::filesystem;

// Each command tells its inputs by their content: the wrong kind is refused with the command
// that takes it, and text in a form no command reads is named for what it is.
TEST(Wire3ddTest, InputsOfTheWrongKindAreNamedWithTheCommandThatTakesThem) {
  TempDirectory dir;
  // A triangle of three vertices whose one face gives three edges. The size check at the end of
  // this test counts on those numbers, so changing the model changes the expected length too.
  const std::string objModel = "# a triangle\nv 0 0 0\nv 100 0 0\nv 0 100 0\nf 1 2 3\n";
  const std::string modelText = "vertices 2\n0 0 0\n100 0 0\nedges 1\n1 2\n";
  // The bytes FF FE mark little-endian UTF-16, and each ASCII character then takes its own byte
  // and a zero byte. Appending a two-character list keeps the zero, which appending a C string
  // would drop.
  std::string utf16 = "\xFF\xFE";
  for (const char c : objModel) utf16 += {c, '\0'};
  // With every LF turned into a CR, a reader that splits at LF would see the whole model as one
  // line, here one that starts with a comment sign.
  std::string crOnly = objModel;
  std::replace(crOnly.begin(), crOnly.end(), '\n', '\r');
  dir.WriteFile("model.obj", objModel);
  dir.WriteFile("model.txt", modelText);
  dir.WriteFile("OBJ1.3DD", ReadAll(Data("OBJ1.3DD")));
  dir.WriteFile("wide.obj", utf16);
  dir.WriteFile("mac.obj", crOnly);
  dir.WriteFile("notes.txt", "remember to buy milk\n");
  // The length is given because the bytes hold zeros, at which a plain C string would end: 1 + 3 +
  // 3 + 9 = 16. The literal is split after \x7F because E is a hex digit and would otherwise be
  // read as part of the escape.
  dir.WriteFile("data.obj", std::string("\x7F"
                                        "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                                        16));
  // Names that say nothing of their format are read as OBJ first.
  dir.WriteFile("wide", utf16);
  dir.WriteFile("mac", crOnly);
  dir.WriteFile("data", dir.ReadFile("data.obj"));
  // A format Assimp reads judges its text itself, but is told what it was given.
  dir.WriteFile("wide.stl", utf16);
  // The PNG input is made by the tool itself. It has to exist before the folder is listed below,
  // or it would count as a file that a refused command left behind.
  ASSERT_EQ(Tool({"render", "OBJ1.3DD", "-o", "picture.png"}, dir).ShellStatus(), 0);

  // Each reason is the part of the message after the program's and the file's name; expectRefused
  // puts those in front.
  const std::string obj = "looks like a Wavefront OBJ model: use 'wire3dd import'";
  const std::string text = "looks like the text of an object file: use 'wire3dd build'";
  const std::string objectFile =
      "is an object file already: 'wire3dd dump' gives its text, 'wire3dd info' tells about it";
  const std::string wide = "is UTF-16 text: save it as UTF-8";
  const std::string mac =
      "has lines that end in a carriage return alone (old Mac line ends): save it with LF or CR "
      "LF line ends";
  const std::string binaryText = "is binary data, not the text of an object file";
  const std::string binaryObj =
      "is binary data, not a Wavefront OBJ model (a model of another format is read by its "
      "extension, or with --reader assimp)";
  // Where our words end in Assimp's, only ours are compared.
  const std::string assimpFollows = "Assimp cannot read it: ";
  // This reason ends in assimpFollows, and that ending is what tells expectRefused to compare only
  // the start of the message.
  const std::string binaryByContent = "is binary data, not a Wavefront OBJ model; " + assimpFollows;
  const std::string picture = "is a PNG picture";

  // Every input in FILE's place of every command: the reason it is refused with, or nothing
  // where the command takes that kind or leaves it to its reader (the model text's, OBJ's, or
  // the demo's Load for binary data).
  const std::vector<std::vector<std::string>> objectFileCommands = {
      {"info", "FILE"},
      {"dump", "FILE"},
      {"export", "FILE", "-o", "out.obj"},
      {"render", "FILE", "-o", "out.svg"},
      {"record", "--obj1", "FILE", "--obj2", "OBJ1.3DD", "-o", "out.gif"},
      {"play", "OBJ1.3DD", "FILE", "--display", "headless"}};
  // FILE is a placeholder that expectRefused swaps for the input's name; OUT.3DD must never
  // appear, as the folder's listing is compared afterwards.
  const std::vector<std::string> build = {"build", "FILE", "-o", "OUT.3DD"};
  const std::vector<std::string> import = {"import", "FILE", "-o", "OUT.3DD"};
  using Reason = std::optional<std::string>;
  // An empty reason means that the pair is not run at all, not that it is expected to succeed. For
  // example, model.obj is tried with the six object file commands and with build, seven runs, but
  // not with import.
  const struct {
    const char* file;
    Reason objectFile, build, import;
  } inputs[] = {
      {"model.obj", obj, obj, {}},
      {"model.txt", text, {}, text},
      {"OBJ1.3DD", {}, objectFile, objectFile},
      {"notes.txt", "is text, not an object file", {}, {}},
      {"wide.obj", wide, wide, wide},
      {"wide", wide, wide, wide},
      {"mac.obj", mac, mac, mac},
      {"mac", mac, mac, mac},
      {"data.obj", {}, binaryText, binaryObj},
      {"data", {}, binaryText, binaryByContent},
      {"picture.png", picture, picture, picture},
      {"wide.stl", wide, wide, wide + "; " + assimpFollows},
  };
  // Taken once every input is in place, so that any output a refused command leaves shows up as a
  // difference.
  const auto before = NamesUnder(dir.Path());
  // The arguments are taken by value because the placeholder is replaced in them, while the
  // command lists are used again for the next input.
  const auto expectRefused = [&dir, &assimpFollows](std::vector<std::string> args,
                                                    const std::string& file,
                                                    const std::string& reason) {
    // Only an argument that is exactly FILE is replaced. The explicit std::string is needed
    // because std::replace wants the old and the new value to be of one type.
    std::replace(args.begin(), args.end(), std::string("FILE"), file);
    SCOPED_TRACE(::testing::PrintToString(args));
    const RunResult result = Tool(args, dir);
    EXPECT_EQ(result.ShellStatus(), 1) << result.Describe();
    const std::string told = "wire3dd: " + file + ": " + reason;
    // What follows the marker is Assimp's own wording, so the message is compared up to there. All
    // other messages must match to the final newline, which also rules out a second line.
    if (reason.ends_with(assimpFollows)) {
      EXPECT_EQ(result.Err.substr(0, told.size()), told);
    } else {
      EXPECT_EQ(result.Err, told + "\n");
    }
    EXPECT_EQ(result.Out, "");
  };
  // An input's row is run against each command that has a reason in it; the optional is tested
  // before it is read.
  for (const auto& input : inputs) {
    for (const std::vector<std::string>& command : objectFileCommands) {
      if (input.objectFile) expectRefused(command, input.file, *input.objectFile);
    }
    if (input.build) expectRefused(build, input.file, *input.build);
    if (input.import) expectRefused(import, input.file, *input.import);
  }
  // Assimp, asked for by name, judges a picture itself.
  const RunResult assimp =
      Tool({"import", "picture.png", "--reader", "assimp", "-o", "OUT.3DD"}, dir);
  // Only the exit code is checked, since the message is left to Assimp.
  EXPECT_EQ(assimp.ShellStatus(), 1) << assimp.Describe();
  // This covers the Assimp run as well as the refusals, and must come before the marked files are
  // written, which would change the listing.
  EXPECT_EQ(NamesUnder(dir.Path()), before);

  // A UTF-8 byte-order mark is passed over: the model keeps its first vertex.
  dir.WriteFile("marked.obj", "\xEF\xBB\xBF" + objModel);
  dir.WriteFile("marked.txt", "\xEF\xBB\xBF" + modelText);
  // Only the first entry spells out std::tuple: it fixes the element type of the list, and the
  // braced entries after it are converted to that type.
  for (const auto& [from, to, command] : {std::tuple{"model.obj", "PLAIN.3DD", "import"},
                                          {"marked.obj", "MARKED.3DD", "import"},
                                          {"model.txt", "TEXT.3DD", "build"},
                                          {"marked.txt", "MTEXT.3DD", "build"}}) {
    const RunResult result = Tool({command, from, "-o", to}, dir);
    EXPECT_EQ(result.ShellStatus(), 0) << result.Describe();
  }
  // Also where the model is read by its content: a name without a format's extension, and
  // standard input.
  dir.WriteFile("marked", "\xEF\xBB\xBF" + objModel);
  ASSERT_EQ(Tool({"import", "marked", "-o", "BARE.3DD"}, dir).ShellStatus(), 0);
  // Standard input has to be supplied here, so the run is set up through RunOptions; the argument
  // - makes import read it.
  RunOptions piped;
  piped.Args = {WIREDEMO_TOOL, "import", "-", "-o", "PIPED.3DD"};
  piped.Directory = dir.Path();
  piped.Stdin = Input::Bytes;
  piped.InputBytes = "\xEF\xBB\xBF" + objModel;
  ASSERT_EQ(RunProgram(piped).ShellStatus(), 0);
  // The files are compared byte for byte with the import of the unmarked model, so a mark that
  // altered the result in any way would fail here.
  for (const char* imported : {"MARKED.3DD", "BARE.3DD", "PIPED.3DD"}) {
    EXPECT_EQ(dir.ReadFile(imported), dir.ReadFile("PLAIN.3DD")) << imported;
  }
  // The same options are used again with other bytes. There is no file to name, so the message
  // says standard input instead.
  piped.InputBytes = utf16;
  const RunResult widePiped = RunProgram(piped);
  EXPECT_EQ(widePiped.ShellStatus(), 1);
  EXPECT_EQ(widePiped.Err, "wire3dd: standard input: " + wide + "\n");
  EXPECT_EQ(dir.ReadFile("MTEXT.3DD"), dir.ReadFile("TEXT.3DD"));
  // Values take six bytes each: two counts, three coordinates for each of the 3 vertices and two
  // ends for each of the 3 edges. That is 6 * (2 + 9 + 6) = 102 bytes.
  EXPECT_EQ(dir.ReadFile("PLAIN.3DD").size(), 6u * (2 + 3 * 3 + 2 * 3));
}

TEST(Wire3ddTest, BadUsageExitsWithTwoAndWritesNothing) {
  // The text in err is only the start of the message, so the run without arguments needs just the
  // first line of the usage. Some cases name inputs that do not exist, such as m.obj: exit code 2
  // there shows that the usage is judged before the input is read.
  struct Case {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{}, "usage: wire3dd COMMAND [ARGUMENTS]\n"},
      {{"frobnicate"}, "wire3dd: unknown command frobnicate (see 'wire3dd --help')\n"},
      {{"info"}, "wire3dd info: no object file given (see 'wire3dd info --help')\n"},
      {{"info", "--all", "OBJ1.3DD"},
       "wire3dd info: unknown option --all (see 'wire3dd info --help')\n"},
      {{"dump", "a.3DD", "b.3DD"},
       "wire3dd dump: give exactly one object file (see 'wire3dd dump --help')\n"},
      {{"build", "m.txt"},
       "wire3dd build: no output given (-o FILE) (see 'wire3dd build --help')\n"},
      {{"build", "m.txt", "-o"},
       "wire3dd build: option -o needs a value (see 'wire3dd build --help')\n"},
      {{"import", "m.obj", "-o", "M.3DD", "--size", "-3"},
       "wire3dd import: --size needs a positive number, not -3 (see 'wire3dd import --help')\n"},
      {{"render", "OBJ1.3DD", "-o", "x.gif"},
       "wire3dd render: the output must end in .png or .svg, or be - (a PNG on standard "
       "output) (see 'wire3dd render --help')\n"},
      {{"render", "OBJ1.3DD", "-o", "x.png", "--turn", "1,2"},
       "wire3dd render: --turn needs three numbers of degrees X,Y,Z, not 1,2 (see 'wire3dd render "
       "--help')\n"},
      {{"record", "--frames", "2.5", "-o", "x.gif"},
       "wire3dd record: --frames needs a whole number from 1 to 1000000, not 2.5 (see 'wire3dd "
       "record --help')\n"},
      {{"record", "--frames=0", "-o", "x.gif"},
       "wire3dd record: --frames needs a whole number from 1 to 1000000, not 0 (see 'wire3dd "
       "record --help')\n"},
      {{"record", "-o", "x.bmp"},
       "wire3dd record: the output must end in .gif or .png, or be an existing folder or - (see "
       "'wire3dd record --help')\n"},
      {{"record", "-o", "a.gif", "--output", "b.gif"},
       "wire3dd record: option --output is given twice (see 'wire3dd record --help')\n"},
      // An output named for another kind of file than the one written.
      {{"import", "m.obj", "-o", "x.png"},
       "wire3dd import: the output's name ends in .png, but an object file is written (see "
       "'wire3dd import --help')\n"},
      {{"build", "m.txt", "-o", "M.OBJ"},
       "wire3dd build: the output's name ends in .obj, but an object file is written (see "
       "'wire3dd build --help')\n"},
  };
  TempDirectory dir;
  dir.WriteFile("OBJ1.3DD", ReadAll(Data("OBJ1.3DD")));
  dir.WriteFile("OBJ2.3DD", ReadAll(Data("OBJ2.3DD")));
  // An empty model in a valid form, so that the build cases have only their usage to fail on.
  dir.WriteFile("m.txt", "vertices 0\nedges 0\n");
  const auto before = NamesUnder(dir.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const RunResult result = Tool(c.args, dir);
    EXPECT_EQ(result.ShellStatus(), 2);
    EXPECT_EQ(result.Err.substr(0, std::string(c.err).size()), c.err);
    EXPECT_EQ(result.Out, "");
  }
  EXPECT_EQ(NamesUnder(dir.Path()), before);

  for (const char* command : {"info", "dump", "build", "import", "render", "record"}) {
    SCOPED_TRACE(command);
    const RunResult help = Tool({command, "--help"}, dir);
    EXPECT_EQ(help.ShellStatus(), 0);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the help begins with the command's own usage line.
    EXPECT_EQ(help.Out.rfind(std::string("usage: wire3dd ") + command, 0), 0u) << help.Out;
  }
}

TEST(Wire3ddTest, UnreadableInputsAndUnwritableOutputsFailWithOneAndLeaveNothing) {
  // At six bytes a value, 100 bytes hold 16 whole values and 4 bytes of the next. Counting from 0,
  // that is record 16: record 0 is the vertex count and each vertex takes three, so vertex 6
  // starts at 1 + 5 * 3 = 16.
  const std::string shortModel = ReadAll(Data("OBJ1.3DD")).substr(0, 100);
  // Here err is the whole message. Where both slots have a bad file, the one for the first slot is
  // the one named.
  struct Case {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"info", "missing.3DD"},
       "wire3dd: missing.3DD: cannot be read: No such file or directory\n"},
      {{"dump", "folder"}, "wire3dd: folder: is a folder\n"},
      {{"dump", "SHORT.3DD"},
       "wire3dd: SHORT.3DD: the demo refuses it (100, the file ends before a value is read in "
       "full): record 16: vertex 6 X is cut short: the file is 100 bytes long\n"},
      {{"build", "missing.txt", "-o", "M.3DD"},
       "wire3dd: missing.txt: cannot be read: No such file or directory\n"},
      {{"build", "bad.txt", "-o", "M.3DD"},
       "wire3dd: bad.txt:4: edge end 2 is not one of the 1 vertices\n"},
      {{"build", "good.txt", "-o", "nowhere/M.3DD"},
       "wire3dd: nowhere/M.3DD: cannot be written: the folder nowhere does not exist\n"},
      {{"import", "cube.obj", "-o", "folder"}, "wire3dd: folder: is a folder\n"},
      {{"import", "bad.obj", "-o", "M.3DD"},
       "wire3dd: bad.obj:2: a face needs at least three corners\n"},
      {{"render", "missing.3DD", "-o", "M.png"},
       "wire3dd: missing.3DD: cannot be read: No such file or directory\n"},
      {{"render", "SHORT.3DD", "-o", "M.png"},
       "wire3dd: SHORT.3DD: the demo refuses it (100, the file ends before a value is read in "
       "full): "
       "record 16: vertex 6 X is cut short: the file is 100 bytes long\n"},
      {{"render", "folder", "-o", "M.png"}, "wire3dd: folder: is a folder\n"},
      {{"record", "--frames", "2", "--obj1", "folder", "-o", "M.gif"},
       "wire3dd: folder: is a folder\n"},
      {{"render", "OBJ1.3DD", "-o", "nowhere/M.png"},
       "wire3dd: nowhere/M.png: cannot be written: the folder nowhere does not exist\n"},
      {{"record", "--frames", "2", "--obj2", "missing.3DD", "-o", "M.gif"},
       "wire3dd: missing.3DD: cannot be read: No such file or directory\n"},
      {{"record", "--frames", "2", "--obj1", "SHORT.3DD", "--obj2", "missing.3DD", "-o", "M.png"},
       "wire3dd: SHORT.3DD: the demo refuses it (100, the file ends before a value is read in "
       "full): "
       "record 16: vertex 6 X is cut short: the file is 100 bytes long\n"},
      {{"record", "--frames", "2", "-o", "nowhere/M.gif"},
       "wire3dd: nowhere/M.gif: cannot be written: the folder nowhere does not exist\n"},
  };
  TempDirectory dir;
  // The shipped models lie in the current folder because record takes them for any slot not named.
  // Without them, the cases about one bad slot or a bad output could fail for another reason.
  dir.WriteFile("OBJ1.3DD", ReadAll(Data("OBJ1.3DD")));
  dir.WriteFile("OBJ2.3DD", ReadAll(Data("OBJ2.3DD")));
  dir.WriteFile("SHORT.3DD", shortModel);
  dir.WriteFile("good.txt", "vertices 0\nedges 0\n");
  dir.WriteFile("bad.txt", "vertices 1\n0 0 0\nedges 1\n1 2\n");
  dir.WriteFile("cube.obj", QuadCube);
  dir.WriteFile("bad.obj", "v 0 0 0\nf 1 1\n");
  // The folder stands in both as an input and as an output, and is refused with the same words.
  fs::create_directory(dir.Path() / "folder");
  const auto before = NamesUnder(dir.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const RunResult result = Tool(c.args, dir);
    EXPECT_EQ(result.ShellStatus(), 1);
    EXPECT_EQ(result.Err, c.err);
  }
  // A failed run must not leave even a partly written M.3DD, M.png or M.gif behind.
  EXPECT_EQ(NamesUnder(dir.Path()), before);
}

}  // namespace
