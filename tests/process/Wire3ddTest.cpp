// wire3dd run as a user runs it: round trips between object files and text, OBJ import, the
// reasons info gives, pictures read back and compared with a reference drawn here,
// and the exit codes and messages of bad usage and unreadable paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <tuple>

#include "Float48.h"
#include "ImageDecoding.h"
#include "Raster.h"
#include "SceneReference.h"
#include "Wire3ddRun.h"

namespace {

namespace fs = std::filesystem;

// Records are laid end to end with no header or separator, so a value's place in the list is the
// record number the tool's messages use and its file offset is 6 times that. Records({1, 5, 0, 0,
// 0}) is 30 bytes, and its record 2 starts at byte 12. Whole numbers in a braced list convert to
// Float48, so Records({2}) is one record holding 2, not two records.
std::string Records(const std::vector<Float48>& values) {
  std::string bytes;
  for (const Float48& value : values) {
    const Float48::Bytes record = value.ToBytes();
    bytes.append(record.begin(), record.end());
  }
  return bytes;
}

// EXPECT is used because gtest's ASSERT macros return void and cannot stand in a function that
// returns a value. A text that does not parse therefore marks the test failed, but the caller
// still gets a value and goes on.
Float48 Decimal(const char* text) {
  Float48 value;
  EXPECT_EQ(Float48::Parse(text, value), Float48::ParseStatus::Ok);
  return value;
}

// A model that loads, with values of every size and sign, counts and ends now and then with a
// fraction that loading cuts off.
std::string RandomModel(std::mt19937& random) {
  // One draw in six gives a plain zero. Otherwise two 32-bit draws are joined and masked to the
  // fraction's width, and the exponent byte runs from 1 to 255. It must not be 0, because a first
  // byte of 0 marks a zero whatever the other bytes hold, and the dumped text could not bring
  // those bytes back.
  const auto value = [&random]() {
    if (random() % 6 == 0) return Float48();
    const uint64_t fraction = (uint64_t{random()} << 32 | random()) & Float48::FractionMask;
    return Float48::FromParts(random() % 2, static_cast<uint8_t>(1 + random() % 255), fraction);
  };
  // One count or edge end in four gets 0.75 added. Loading cuts that off, so 40.75 still counts as
  // 40 and stays within the limit, but dump has to write the .75 for build to give the same bytes.
  const auto withFraction = [&random](int32_t whole) {
    return random() % 4 == 0 ? Float48(whole) + Decimal("0.75") : Float48(whole);
  };
  // The remainders give 0 to 40 vertices and 0 to 70 edges, so both limits of an object file are
  // reached and neither is passed.
  const int32_t vertices = static_cast<int32_t>(random() % 41);
  // With no vertices there must be no edges: an edge end has to be one of the vertices 1 to N, and
  // the draw for it below would divide by zero.
  const int32_t edges = vertices == 0 ? 0 : static_cast<int32_t>(random() % 71);
  // The order of the records is the file's layout: vertex count, three coordinates for each
  // vertex, edge count, two ends for each edge. A model of N vertices and E edges takes 2 + 3N +
  // 2E records.
  std::vector<Float48> values = {withFraction(vertices)};
  for (int i = 0; i < 3 * vertices; ++i) values.push_back(value());
  values.push_back(withFraction(edges));
  // Edge ends count from 1, so the remainder 0 to N-1 is moved up by one. An end may also carry a
  // fraction: 3.75 loads as vertex 3.
  for (int i = 0; i < 2 * edges; ++i)
    values.push_back(withFraction(1 + static_cast<int32_t>(random() % vertices)));
  return Records(values);
}

// Text is the only thing passed from dump to build, so any bit that dump's decimals lose shows as
// a changed byte. The two shipped models come first, then 40 random ones.
TEST(Wire3ddTest, DumpThenBuildGivesTheSameBytes) {
  TempDirectory dir;
  std::vector<std::string> models = {ReadAll(Data("OBJ1.3DD")), ReadAll(Data("OBJ2.3DD"))};
  // The fixed seed makes the engine give the same draws in each run, so the index in a failure's
  // trace leads back to the same model.
  std::mt19937 random(1987);
  for (int i = 0; i < 40; ++i) models.push_back(RandomModel(random));
  for (size_t i = 0; i < models.size(); ++i) {
    SCOPED_TRACE(i);
    dir.WriteFile("model.3DD", models[i]);
    const RunResult dump = Tool({"dump", "model.3DD"}, dir);
    ASSERT_EQ(dump.ShellStatus(), 0) << dump.Describe();
    dir.WriteFile("model.txt", dump.Out);
    const RunResult build = Tool({"build", "model.txt", "-o", "again.3DD"}, dir);
    ASSERT_EQ(build.ShellStatus(), 0) << build.Describe();
    // A build into a file says nothing on success, on either stream.
    EXPECT_TRUE(build.Out.empty() && build.Err.empty());
    // The comparison is of whole files, and the dumped text is printed on a difference. ASSERT
    // ends the test at the first model that fails, leaving the later ones untried.
    ASSERT_EQ(dir.ReadFile("again.3DD"), models[i]) << dump.Out;
  }
}

// Two things in a file have no place in its text: stray bytes inside a zero, and bytes after the
// last record. Dump still succeeds and gives clean text on standard output, and tells of both on
// standard error, so the text can be piped on without the remarks.
TEST(Wire3ddTest, DumpNamesWhatTheTextCannotKeep) {
  TempDirectory dir;
  // The five records are one vertex at 5 0 0 and no edges, 30 bytes in all, so the four bytes of
  // "tail" start at byte 30, as the second message says.
  std::string bytes = Records({1, 5, 0, 0, 0}) + "tail";
  // Byte 13 is the second byte of record 2, the Y of vertex 1. The record's first byte stays 0, so
  // the value still reads as zero although its six bytes are no longer all zero.
  bytes[6 * 2 + 1] = 0x11;
  dir.WriteFile("ODD.3DD", bytes);
  const RunResult dump = Tool({"dump", "ODD.3DD"}, dir);
  EXPECT_EQ(dump.ShellStatus(), 0) << dump.Describe();
  EXPECT_EQ(dump.Out, "# ODD.3DD, dumped by wire3dd\nvertices 1\n5 0 0\nedges 0\n");
  EXPECT_EQ(
      dump.Err,
      "wire3dd: ODD.3DD: record 2: vertex 1 Y is a zero with non-zero bytes after its first; "
      "loading reads 0, and its text builds back to six zero bytes\n"
      "wire3dd: ODD.3DD: 4 bytes after the last record, from byte 30; loading ignores them\n");
}

// Neither 1.7 nor -0.1 has an exact binary form, so the expected bytes pin the rounding of the
// last bit. The input also has a comment line and an exponent form, 1e-3, which must give the same
// record as 0.001.
TEST(Wire3ddTest, BuildTakesTheNearestValueOfEachDecimal) {
  TempDirectory dir;
  dir.WriteFile("model.txt", "# two points\nvertices 2\n1.7 -0.1 0\n0 0 1e-3\nedges 1\n1 2\n");
  const RunResult build = Tool({"build", "model.txt", "-o", "model.3DD"}, dir);
  ASSERT_EQ(build.ShellStatus(), 0) << build.Describe();
  // 1.7 is 1.7 x 2^0, so its exponent byte is 129, 0x81. The fraction 0.7 is 0x59 99 99 99
  // 99.99... in 39 bits, which rounds up to end in 0x9A and is stored low byte first. -0.1 is -1.6
  // x 2^-4, so its exponent byte is 125, 0x7D. Its top fraction byte 0x4C becomes 0xCC with the
  // sign bit, and its low byte rounds up from 0xCC to 0xCD.
  const std::string expected = Records({2}) + std::string("\x81\x9A\x99\x99\x99\x59", 6) +  // 1.7
                               std::string("\x7D\xCD\xCC\xCC\xCC\xCC", 6) +                 // -0.1
                               Records({0, 0, 0, Decimal("0.001"), 1, 1, 2});
  EXPECT_EQ(dir.ReadFile("model.3DD"), expected);
}

// Six quads have 24 sides, but two faces share each edge of a cube, so an import must come down to
// 12 edges. The corners are written in three forms (1//1, 5/1/1 and 1), of which only the first
// number picks a vertex. The cube is 2 units across, and its single vn line is the one line import
// reports as ignored.
constexpr const char* QuadCube = R"(# a cube of quads
v -1 -1 -1
v 1 -1 -1
v 1 1 -1
v -1 1 -1
v -1 -1 1
v 1 -1 1
v 1 1 1
v -1 1 1
vn 0 0 1
f 1//1 2//1 3//1 4//1
f 5/1/1 6/1/1 7/1/1 8/1/1
f 1 2 6 5
f 2 3 7 6
f 3 4 8 7
f 4 1 5 8
)";

// The imported files are judged by info, so the test covers what the tool would load and not just
// what import says it wrote.
TEST(Wire3ddTest, ImportedModelsLoadInTheDemo) {
  TempDirectory dir;
  dir.WriteFile("cube.obj", QuadCube);
  // Negative numbers count back from the latest vertex: -3 -2 -1 -3 is 1 2 3 1, a closed triangle
  // of three edges. The second line, 1/1 to -2, is vertex 1 to vertex 2 again and must not count
  // twice, so the total stays at 3.
  dir.WriteFile("lines.obj", "v 0 0 0\nv 100 0 0\nv 0 100 0\nl -3 -2 -1 -3\nl 1/1 -2\n");
  // The cube is 2 units across, so --size 200 scales it by 100 and the box below runs from -100 to
  // 100.
  const RunResult cube = Tool({"import", "cube.obj", "-o", "CUBE.3DD", "--size", "200"}, dir);
  ASSERT_EQ(cube.ShellStatus(), 0) << cube.Describe();
  EXPECT_EQ(cube.Out, "CUBE.3DD: 8 vertices, 12 edges\ncube.obj: 1 line ignored: 1 \"vn\"\n");
  const RunResult lines = Tool({"import", "lines.obj", "-o", "LINES.3DD"}, dir);
  ASSERT_EQ(lines.ShellStatus(), 0) << lines.Describe();
  EXPECT_EQ(lines.Out, "LINES.3DD: 3 vertices, 3 edges\n");

  // Two files in one call give two blocks with an empty line between. The centre is the mean of
  // the vertices and not the middle of the box: for the triangle X is (0 + 100 + 0) / 3 =
  // 33.33..., where the box's middle would be 50.
  const RunResult info = Tool({"info", "CUBE.3DD", "LINES.3DD"}, dir);
  EXPECT_EQ(info.ShellStatus(), 0) << info.Describe();
  EXPECT_EQ(
      info.Out,
      "CUBE.3DD\n"
      "  vertices  8\n"
      "  edges     12\n"
      "  size      300 bytes, as the counts announce: 300 = 6 x (2 + 3 x 8 + 2 x 12)\n"
      "  box       x -100 to 100, y -100 to 100, z -100 to 100\n"
      "  centre    0 0 0\n"
      "  as obj1   x 144 to 494, y 117 to 361 over a turn (the screen: x 0 to 639, y 0 to 479)\n"
      "  as obj2   x 225 to 413, y 139 to 339 over a turn (the screen: x 0 to 639, y 0 to 479)\n"
      "  loads     yes\n"
      "\n"
      "LINES.3DD\n"
      "  vertices  3\n"
      "  edges     3\n"
      "  size      102 bytes, as the counts announce: 102 = 6 x (2 + 3 x 3 + 2 x 3)\n"
      "  box       x 0 to 100, y 0 to 100, z 0 to 0\n"
      "  centre    33.3333333333 33.3333333333 0\n"
      "  as obj1   x 278 to 391, y 183 to 295 over a turn (the screen: x 0 to 639, y 0 to 479)\n"
      "  as obj2   x 276 to 362, y 188 to 266 over a turn (the screen: x 0 to 639, y 0 to 479)\n"
      "  loads     yes\n");
}

// A model at its own size is warned about when the demo could not show it; sized for a slot it
// goes in the slot's room, and info tells which slot a file named for one goes in.
TEST(Wire3ddTest, ImportWarnsOfSizesTheDemoCannotShowAndSizesAModelForASlot) {
  TempDirectory dir;
  dir.WriteFile("cube.obj", QuadCube);
  // Without --size or --for the coordinates are kept as they are, so the model stays 2 units
  // across. The warning goes to standard error and does not change the exit code.
  const RunResult tiny = Tool({"import", "cube.obj", "-o", "TINY.3DD"}, dir);
  EXPECT_EQ(tiny.ShellStatus(), 0) << tiny.Describe();
  EXPECT_EQ(tiny.Err,
            "wire3dd: TINY.3DD: the model is 2.0 units across, a few pixels at most on the demo's "
            "1000-unit screen; --for obj1 or --for obj2 sizes it for a slot of the demo\n");
  // At 470 units import itself gives no warning. What is wrong with this size comes out only in
  // the lines info prints for HUGE.3DD below.
  const RunResult huge = Tool({"import", "cube.obj", "-o", "HUGE.3DD", "--size", "470"}, dir);
  EXPECT_EQ(huge.ShellStatus(), 0) << huge.Describe();
  EXPECT_EQ(huge.Err, "");

  // The output takes the name of the slot's own file, which matters below: info then tells only
  // how the model fits that slot.
  const RunResult sized = Tool({"import", "cube.obj", "-o", "OBJ1.3DD", "--for", "obj1"}, dir);
  EXPECT_EQ(sized.ShellStatus(), 0) << sized.Describe();
  EXPECT_EQ(sized.Out,
            "OBJ1.3DD: 8 vertices, 12 edges\ncube.obj: 1 line ignored: 1 \"vn\"\n"
            "OBJ1.3DD: 150.5 units across, sized for obj1\n");

  const RunResult info = Tool({"info", "TINY.3DD", "HUGE.3DD", "OBJ1.3DD"}, dir);
  EXPECT_EQ(info.ShellStatus(), 0) << info.Describe();
  // The first three lines may stand anywhere in the output. The last is one unbroken block from
  // the file's name to "loads yes", so finding it also proves that OBJ1.3DD gets no "as obj2" line
  // and no warning. Its box gives the size import announced: 2 x 75.258... = 150.5 units.
  for (const char* line :
       {"  warning   as obj1 it is at most 3 pixels across; 'wire3dd import --for obj1' sizes "
        "a model for the slot\n",
        "  warning   as obj1 it shoots across the screen; 'wire3dd import --for obj1' sizes a "
        "model for the slot\n",
        "  warning   as obj2 it leaves the screen; 'wire3dd import --for obj2' sizes a model for "
        "the slot\n",
        "OBJ1.3DD\n"
        "  vertices  8\n"
        "  edges     12\n"
        "  size      300 bytes, as the counts announce: 300 = 6 x (2 + 3 x 8 + 2 x 12)\n"
        "  box       x -75.2580543151 to 75.2580543151, y -75.2580543151 to 75.2580543151, "
        "z -75.2580543151 to 75.2580543151\n"
        "  centre    0 0 0\n"
        "  as obj1   x 210 to 428, y 152 to 326 over a turn (the screen: x 0 to 639, y 0 to 479)\n"
        "  loads     yes\n"}) {
    EXPECT_NE(info.Out.find(line), std::string::npos) << line << info.Out;
  }
}

// The limits apply to the finished wireframe, after unused vertices are dropped and faces are
// turned into edges, and not to the lines of the OBJ file.
TEST(Wire3ddTest, ImportRefusesModelsTooLargeForAnObjectFile) {
  TempDirectory dir;
  std::string text;
  // Y alternates between 0 and 1, so three neighbouring points are never in one line and the
  // triangles are real ones.
  for (int i = 0; i < 50; ++i)
    text += "v " + std::to_string(i) + " " + std::to_string(i % 2) + " 0\n";
  // The triangles start at 1, 3, 5 and so on up to 47, which makes 24, each sharing one corner
  // with the next but no side. That gives 24 x 3 = 72 edges and 1 + 24 x 2 = 49 vertices; vertex
  // 50 is in no face and is not counted.
  for (int i = 1; i + 2 <= 50; i += 2) {
    text +=
        "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
  }
  dir.WriteFile("big.obj", text);
  const RunResult result = Tool({"import", "big.obj", "-o", "BIG.3DD"}, dir);
  EXPECT_EQ(result.ShellStatus(), 1);
  // The message goes on to say what --fit would make of it.
  const std::string counts =
      "wire3dd: big.obj: the wireframe has 49 vertices and 72 edges; an object file holds at "
      "most 40 vertices and 70 edges; --fit makes it ";
  // Only the start is compared, up to where --fit's result begins, and the next check takes the
  // end. The figures between depend on how the model is simplified, and this test does not fix
  // them.
  EXPECT_EQ(result.Err.substr(0, counts.size()), counts);
  EXPECT_TRUE(result.Err.ends_with(" of the model's size\n")) << result.Err;
  EXPECT_EQ(NamesUnder(dir.Path()), std::vector<std::string>{"big.obj"});
}

// Each model has one thing wrong, and the record number in the expected text shows where. Two load
// codes occur: 140 for counts and edge ends out of range, 100 for a file that ends too soon.
TEST(Wire3ddTest, InfoGivesTheReasonForEachFileTheDemoRefuses) {
  // The cut files are made from this model. 100 bytes end inside record 16, which spans bytes 96
  // to 101; record 0 is the count, so record 16 is the sixteenth coordinate, X of vertex 6. The
  // first 37 records are the count and the coordinates of 12 vertices, so record 37, where the
  // edge count belongs, is missing.
  const std::string cube = ReadAll(Data("OBJ1.3DD"));
  struct Case {
    const char* name;
    // The models with 41 vertices and 71 edges are filled up with zero records (3 x 41 = 123 and 2
    // x 71 = 142), so they are not also too short. The counts 65536 and 256 are there because
    // their low 16 and low 8 bits are zero: a count narrowed before its check would pass as 0.
    std::string bytes;
    // This text is expected twice, in the "problem" line on standard output and at the end of the
    // message on standard error. The same goes for loads, which stands in brackets in both places.
    const char* problem;
    const char* loads;
  } cases[] = {
      {"41 vertices", Records({41}) + std::string(6 * 123, '\0') + Records({0}),
       "record 0: the vertex count 41 is more than 40",
       "140, the model does not fit a wireframe object"},
      {"71 edges", Records({1, 0, 0, 0, 71}) + std::string(6 * 142, '\0'),
       "record 4: the edge count 71 is more than 70",
       "140, the model does not fit a wireframe object"},
      {"-1 vertices", Records({-1, 0}), "record 0: the vertex count -1 is negative",
       "140, the model does not fit a wireframe object"},
      {"edge end 0", Records({2, 0, 0, 0, 1, 0, 0, 1, 0, 2}),
       "record 8: edge 1 from 0 is not one of the vertices 1 to 2",
       "140, the model does not fit a wireframe object"},
      {"edge end N+1", Records({2, 0, 0, 0, 1, 0, 0, 1, 1, 3}),
       "record 9: edge 1 to 3 is not one of the vertices 1 to 2",
       "140, the model does not fit a wireframe object"},
      {"count 1e30", Records({Decimal("1e30"), 0}),
       "record 0: the vertex count 1e+30 is more than 40",
       "140, the model does not fit a wireframe object"},
      {"count 65536", Records({65536, 0}), "record 0: the vertex count 65536 is more than 40",
       "140, the model does not fit a wireframe object"},
      {"count 256", Records({0, 256}), "record 1: the edge count 256 is more than 70",
       "140, the model does not fit a wireframe object"},
      {"short file", cube.substr(0, 100),
       "record 16: vertex 6 X is cut short: the file is 100 bytes long",
       "100, the file ends before a value is read in full"},
      {"no edge count", cube.substr(0, 6 * 37),
       "record 37: the edge count is missing: the file is 222 bytes long",
       "100, the file ends before a value is read in full"},
      {"empty", "", "record 0: the vertex count is missing: the file is 0 bytes long",
       "100, the file ends before a value is read in full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    dir.WriteFile("MODEL.3DD", c.bytes);
    const RunResult result = Tool({"info", "MODEL.3DD"}, dir);
    EXPECT_EQ(result.ShellStatus(), 1) << result.Describe();
    EXPECT_NE(result.Out.find(std::string("  problem   ") + c.problem + "\n"), std::string::npos)
        << result.Out;
    EXPECT_NE(result.Out.find(std::string("  loads     no (") + c.loads + ")\n"), std::string::npos)
        << result.Out;
    // Standard error is compared whole, so a refused file gives exactly one message, built from
    // the same two texts as the lines above.
    EXPECT_EQ(result.Err, std::string("wire3dd: MODEL.3DD: the demo refuses it (") + c.loads +
                              "): " + c.problem + "\n");
  }
}

// The counterpart of the refused files: a count with a fraction and bytes past the end are still
// named as problems, but since the model loads, the exit code is 0 and standard error stays empty.
TEST(Wire3ddTest, InfoOfAFileTheDemoLoadsStillTellsWhatLoadingCutsOff) {
  TempDirectory dir;
  // Five records make 30 bytes and "xyz" brings the file to 33. The count 1.9 is taken as 1, so
  // one vertex is expected, and the announced size is 6 x (2 + 3 x 1 + 2 x 0) = 30.
  dir.WriteFile("ODD.3DD", Records({Decimal("1.9"), 0, 0, 0, 0}) + "xyz");
  const RunResult result = Tool({"info", "ODD.3DD"}, dir);
  EXPECT_EQ(result.ShellStatus(), 0) << result.Describe();
  EXPECT_EQ(
      result.Out,
      "ODD.3DD\n"
      "  vertices  1 (stored as 1.9)\n"
      "  edges     0\n"
      "  size      33 bytes; the counts announce 30 = 6 x (2 + 3 x 1 + 2 x 0)\n"
      "  box       x 0 to 0, y 0 to 0, z 0 to 0\n"
      "  centre    0 0 0\n"
      "  problem   record 0: the vertex count 1.9 is not a whole number; loading takes it as 1\n"
      "  problem   3 bytes after the last record, from byte 30; loading ignores them\n"
      "  loads     yes\n");
  EXPECT_EQ(result.Err, "");
}

// The demo's screen by the reference, not by the demo's own code: the banner in the font and
// both models' edges as the rules place and turn them.
class DemoScreen {
 public:
  // The banner is drawn once, into a buffer of its own that later serves as the ground for each
  // screen. The member initialisers run before this body, so the buffer is there to draw on.
  DemoScreen()
      : pair_(reference::ReadModel(Data("OBJ1.3DD")), reference::ReadModel(Data("OBJ2.3DD"))) {
    DrawText(*banner_, 10, 10, "Press a key to stop...", 15);
  }

  // Moves both models on by one frame. It has to be called before Pixels for the first frame too,
  // since the recording's frame 1 is the scene after one step.
  void Frame() { pair_.Frame(); }
  // Gives the screen for the current step as colour numbers, 640 x 480 of them row by row, in the
  // form the decoded pictures have. It does not move the scene on, so the test can ask for the
  // last frame again.
  std::vector<uint8_t> Pixels() const {
    const auto screen = pair_.Screen(*banner_);
    return {screen->Pixels.begin(), screen->Pixels.end()};
  }

 private:
  std::unique_ptr<Framebuffer> banner_ = std::make_unique<Framebuffer>();
  reference::DemoPair pair_;
};

TEST(Wire3ddTest, RecordedPicturesAreTheDemoScreenFrameByFrame) {
  // Ten frames at 125 a second last 80 ms, which is room for four GIF pictures of 20 ms. Changing
  // this number means working out the list of pictured frames again, and the file names below are
  // padded for at most 99 frames.
  constexpr int Frames = 10;
  TempDirectory dir;
  dir.WriteFile("OBJ1.3DD", ReadAll(Data("OBJ1.3DD")));
  dir.WriteFile("OBJ2.3DD", ReadAll(Data("OBJ2.3DD")));
  // The folder must be there before the recording: a name without .gif or .png is taken as an
  // output only when it is an existing folder.
  fs::create_directory(dir.Path() / "frames");
  // The same ten frames go to three kinds of output: a single PNG keeps the last frame, the GIF
  // keeps the frames its timing allows, and the folder gets one PNG for each frame.
  for (const char* out : {"last.png", "anim.gif", "frames"}) {
    const RunResult result = Tool({"record", "--frames", std::to_string(Frames), "-o", out}, dir);
    ASSERT_EQ(result.ShellStatus(), 0) << result.Describe();
    // Standard error is not a terminal here, so no progress line.
    EXPECT_EQ(result.Err, "");
  }
  // Numbers are padded to four digits, frame-0001.png to frame-0010.png, so the order of the names
  // is the order of the frames.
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
  // In a GIF's loop extension, a count of 0 means that the animation repeats without end.
  EXPECT_EQ(gif.LoopCount, 0);
  // One picture covers 125 / 50 = 2.5 frames, and the multiples 2.5, 5, 7.5 and 10 rounded up are
  // the frames 3, 5, 8 and 10.
  ASSERT_EQ(gif.Frames.size(), pictured.size());
  for (const DecodedGif::Frame& frame : gif.Frames) EXPECT_EQ(frame.Delay, 2);
  const std::vector<std::vector<uint8_t>> shown = ShownScreens(gif);
  // This must be an ASSERT, because shown is indexed by the position in pictured further down.
  ASSERT_EQ(shown.size(), pictured.size());

  DemoScreen demo;
  size_t picture = 0;
  for (int frame = 1; frame <= Frames; ++frame) {
    SCOPED_TRACE(frame);
    // One step for each turn of the loop, before anything is compared, keeps the reference on the
    // same frame as the file that is read.
    demo.Frame();
    const std::vector<uint8_t> screen = demo.Pixels();
    EXPECT_EQ(DecodePng((dir.Path() / "frames" / names[frame - 1]).string()).Pixels, screen);
    // The size is checked first, so that pictured is not read past its end once its frames are
    // used up. Frames not in the list are checked against the folder's PNG alone.
    if (picture < pictured.size() && pictured[picture] == frame) {
      EXPECT_EQ(shown[picture], screen);
      ++picture;
    }
    if (frame == Frames) {
      const DecodedImage last = DecodePng((dir.Path() / "last.png").string());
      // An 8-bit palette picture stores colour numbers, so its pixels can be compared with the
      // framebuffer's directly.
      EXPECT_EQ(last.ColorType, PNG_COLOR_TYPE_PALETTE);
      EXPECT_EQ(last.BitDepth, 8);
      EXPECT_EQ(last.Pixels, screen);
    }
  }
  // Something was drawn besides the banner, and only in the drawing colour.
  const std::vector<uint8_t> screen = demo.Pixels();
  // Agreement with the reference would also hold for two empty screens; this count rules that out.
  // The next check adds up the pixels of colours 0 and 15 and needs the whole screen, so no third
  // colour can be there.
  EXPECT_GT(std::count(screen.begin(), screen.end(), 15), 2000);
  EXPECT_EQ(
      std::count(screen.begin(), screen.end(), 0) + std::count(screen.begin(), screen.end(), 15),
      static_cast<long>(screen.size()));
}

// Another rate, every Nth frame and no banner: the GIF's pictures are the frames kept, shown
// as long as their frames take at the rate, and a rate a GIF cannot play is named.
TEST(Wire3ddTest, RecordPlaysAtTheAskedRateAsNearlyAsAGifCan) {
  TempDirectory dir;
  dir.WriteFile("OBJ1.3DD", ReadAll(Data("OBJ1.3DD")));
  dir.WriteFile("OBJ2.3DD", ReadAll(Data("OBJ2.3DD")));
  // Every third of six frames keeps frames 3 and 6. At 60 frames a second each picture stands for
  // 3/60 s, exactly 5 hundredths, so the rate can be kept and nothing is said on standard error.
  const RunResult every = Tool(
      {"record", "--frames", "6", "--every", "3", "--fps", "60", "--no-banner", "-o", "every.gif"},
      dir);
  ASSERT_EQ(every.ShellStatus(), 0) << every.Describe();
  EXPECT_EQ(every.Err, "");
  // With --every 1 at the demo's 125 frames a second, a picture would last 0.8 hundredths of a
  // second. It is held for the minimum of 2 instead, and the message gives the resulting rate, 100
  // / 2 = 50.
  const RunResult fast = Tool({"record", "--frames", "2", "--every", "1", "-o", "fast.gif"}, dir);
  ASSERT_EQ(fast.ShellStatus(), 0) << fast.Describe();
  EXPECT_EQ(fast.Err,
            "wire3dd: fast.gif: plays 50 frames a second, not 125: a GIF shows a picture for whole "
            "hundredths of a second, 2 at least\n");
  // A PNG output holds only the last frame, so recordings of 6 and of 3 frames give the two
  // screens that the GIF's pictures must match.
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
  // Picture 0 is frame 3 and picture 1 is frame 6. The pictures are compared as shown on the
  // screen, since a GIF frame may hold only a part of it.
  EXPECT_EQ(shown[0], DecodePng((dir.Path() / "plain3.png").string()).Pixels);
  EXPECT_EQ(shown[1], DecodePng((dir.Path() / "plain6.png").string()).Pixels);

  // Without the banner the screen is the one with it, but for the banner's rows.
  std::vector<uint8_t> withBanner = DecodePng((dir.Path() / "banner.png").string()).Pixels;
  // The banner starts in row 10 and is 8 rows high, so it lies in the 8 x 640 pixels from index
  // 6400.
  const auto bannerRows = withBanner.begin() + 10 * 640;
  // Checked before the rows are blanked: without a banner in the first place, the comparison below
  // would prove nothing.
  EXPECT_GT(std::count(bannerRows, bannerRows + 8 * 640, 15), 100);
  // The equality after this also needs frame 6 to have no model pixel in rows 10 to 17, since
  // blanking would remove it here but not from plain6.png.
  std::fill(bannerRows, bannerRows + 8 * 640, 0);
  EXPECT_EQ(withBanner, DecodePng((dir.Path() / "plain6.png").string()).Pixels);
}

// A folder that holds the pictures of an earlier recording is refused, so that two recordings
// are not mixed; --force removes those pictures first and leaves every other file.
TEST(Wire3ddTest, RecordIntoAFolderRefusesOrRemovesAnEarlierRecording) {
  TempDirectory dir;
  dir.WriteFile("OBJ1.3DD", ReadAll(Data("OBJ1.3DD")));
  dir.WriteFile("OBJ2.3DD", ReadAll(Data("OBJ2.3DD")));
  fs::create_directory(dir.Path() / "frames");
  dir.WriteFile("frames/notes.txt", "mine\n");
  // This name fits the pattern frame-*.png but has no frame number. It must be neither counted
  // among the earlier pictures nor removed by --force.
  dir.WriteFile("frames/frame-cover.png", "mine too\n");
  const RunResult first = Tool({"record", "--frames", "5", "-o", "frames"}, dir);
  ASSERT_EQ(first.ShellStatus(), 0) << first.Describe();
  const auto earlier = NamesUnder(dir.Path() / "frames");
  // Five pictures and the two files that were there before.
  EXPECT_EQ(earlier.size(), 7u);

  const RunResult refused = Tool({"record", "--frames", "3", "-o", "frames"}, dir);
  EXPECT_EQ(refused.ShellStatus(), 1);
  EXPECT_EQ(refused.Err,
            "wire3dd: frames: holds 5 frame-*.png pictures of an earlier recording; --force "
            "removes them first\n");
  // A refused recording changes nothing: the old pictures are all there and no new one is added.
  EXPECT_EQ(NamesUnder(dir.Path() / "frames"), earlier);

  // Four frames, every second one kept, gives pictures 2 and 4, named by frame and not by their
  // place in the series. That 0001, 0003 and 0005 are gone shows that the earlier set was removed
  // and not merely written over.
  const RunResult forced =
      Tool({"record", "--frames", "4", "--every", "2", "--force", "-o", "frames"}, dir);
  ASSERT_EQ(forced.ShellStatus(), 0) << forced.Describe();
  EXPECT_EQ(NamesUnder(dir.Path() / "frames"),
            (std::vector<std::string>{"frame-0002.png", "frame-0004.png", "frame-cover.png",
                                      "notes.txt"}));
}

TEST(Wire3ddTest, RenderDrawsOneModelCentredAndTurnedAsTheObjectsDo) {
  TempDirectory dir;
  const RunResult plain = Tool({"render", Data("OBJ2.3DD"), "-o", "plain.png"}, dir);
  ASSERT_EQ(plain.ShellStatus(), 0) << plain.Describe();
  // The angles include a negative one with a fraction, so the option's number format is tried
  // along with the turning.
  const RunResult turned =
      Tool({"render", Data("OBJ2.3DD"), "-o", "turned.png", "--turn", "30,-20.5,45"}, dir);
  ASSERT_EQ(turned.ShellStatus(), 0) << turned.Describe();

  // With --as obj1 the model is first given the first slot's stretch, which is not the same along
  // Y as along X and Z.
  const RunResult stretched = Tool(
      {"render", Data("OBJ2.3DD"), "-o", "stretched.png", "--as", "obj1", "--turn", "30,0,0"}, dir);
  ASSERT_EQ(stretched.ShellStatus(), 0) << stretched.Describe();

  // The model moved by whole units to the origin (or stretched as the first slot's model
  // first) and turned about its centre, X then Y then Z, drawn in colour 15 on a blank screen,
  // by the reference.
  for (const char* name : {"plain.png", "turned.png", "stretched.png"}) {
    SCOPED_TRACE(name);
    const std::string_view picture = name;
    // The model is read afresh in each pass, because the steps below change it in place.
    reference::Placed model(reference::ReadModel(Data("OBJ2.3DD")));
    if (picture == "stretched.png") {
      // The order counts. The factors for Y and Z differ and a turn about X mixes those two axes,
      // so stretching after the turn would give another shape. The move to the origin is by whole
      // units worked out from the model, so it has to follow the stretch.
      model.Scale({Decimal("1.5"), Decimal("1.7"), Decimal("1.5")});
      model.MoveToOrigin();
      model.TurnAbout(0, 30);
    } else {
      model.MoveToOrigin();
    }
    if (picture == "turned.png") {
      // Turns about different axes do not commute, so this must stay X, Y, Z, the order in which
      // --turn names them.
      model.TurnAbout(0, 30);
      model.TurnAbout(1, Decimal("-20.5"));
      model.TurnAbout(2, 45);
    }
    auto frame = std::make_unique<Framebuffer>();
    reference::DrawEdges(*frame, model, 15);
    const DecodedImage png = DecodePng((dir.Path() / name).string());
    EXPECT_EQ(png.Pixels, std::vector<uint8_t>(frame->Pixels.begin(), frame->Pixels.end()));
    // Guards against a match between two blank or nearly blank pictures.
    EXPECT_GT(std::count(png.Pixels.begin(), png.Pixels.end(), 15), 500);
  }
  // The two renders differ only in --turn, so equal files would mean that the option was ignored.
  EXPECT_NE(dir.ReadFile("plain.png"), dir.ReadFile("turned.png"));
}

// A model sized for the first slot, recorded frame by frame through a whole turn in that slot
// (the other slot holding a model that draws nothing), stays inside the screen's edges in
// every frame and is as wide as the shipped model there.
TEST(Wire3ddTest, AModelSizedForASlotStaysOnTheScreenThroughARecordedTurn) {
  TempDirectory dir;
  dir.WriteFile("cube.obj", QuadCube);
  // A slot cannot be left empty, so it gets a model of one vertex and no edges. With the banner
  // off too, any pixel that is not 0 belongs to the cube.
  dir.WriteFile("nothing.txt", "vertices 1\n0 0 0\nedges 0\n");
  ASSERT_EQ(Tool({"import", "cube.obj", "-o", "CUBE.3DD", "--for", "obj1"}, dir).ShellStatus(), 0);
  ASSERT_EQ(Tool({"build", "nothing.txt", "-o", "NOTHING.3DD"}, dir).ShellStatus(), 0);
  fs::create_directory(dir.Path() / "frames");
  const RunResult recorded = Tool({"record", "--obj1", "CUBE.3DD", "--obj2", "NOTHING.3DD",
                                   "--no-banner", "--frames", "360", "-o", "frames"},
                                  dir);
  ASSERT_EQ(recorded.ShellStatus(), 0) << recorded.Describe();

  // The bounds start inside out, so the first drawn pixel sets all four. If nothing were drawn,
  // the four edge checks would still pass, but right - left would be -1 - 640 = -641 and the width
  // check would fail.
  int left = 640, right = -1, top = 480, bottom = -1;
  for (int frame = 1; frame <= 360; ++frame) {
    std::string number = std::to_string(frame);
    // Pads to four digits: frame 7 becomes 0007. The number has at most three digits here, so 4 -
    // size cannot wrap round.
    number.insert(0, 4 - number.size(), '0');
    const DecodedImage png =
        DecodePng((dir.Path() / "frames" / ("frame-" + number + ".png")).string());
    // The size must be certain before the loops index the pixels. An unreadable or missing picture
    // stops the test here with its frame number.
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
  // The limits are strict: a line cut off by the screen ends in the outermost row or column, so a
  // pixel in one of those would be no proof that the model fits.
  EXPECT_GT(left, 0);
  EXPECT_GT(top, 0);
  EXPECT_LT(right, 639);
  EXPECT_LT(bottom, 479);
  // The shipped OBJ1.3DD sweeps x 210 to 428, y 152 to 326 in its slot.
  EXPECT_NEAR(right - left, 428 - 210, 2);
  // The height has only an upper limit, 175, while the width is held to within 2 of 218. A cube
  // sized to the slot's width need not fill its height.
  EXPECT_LE(bottom - top, 326 - 152 + 1);
}

// Each command tells its inputs by their content: the wrong kind is refused with the command
// that takes it, and text in a form no command reads is named for what it is.
TEST(Wire3ddTest, InputsOfTheWrongKindAreNamedWithTheCommandThatTakesThem) {
  TempDirectory dir;
  const std::string objModel = "# a triangle\nv 0 0 0\nv 100 0 0\nv 0 100 0\nf 1 2 3\n";
  const std::string modelText = "vertices 2\n0 0 0\n100 0 0\nedges 1\n1 2\n";
  // The bytes FF FE are the byte-order mark of little-endian UTF-16. The text is plain ASCII, so
  // following each character with a zero byte is the whole conversion.
  std::string utf16 = "\xFF\xFE";
  for (const char c : objModel) utf16 += {c, '\0'};
  std::string crOnly = objModel;
  // A carriage return alone leaves the file as one single line for a reader that splits at line
  // feeds.
  std::replace(crOnly.begin(), crOnly.end(), '\n', '\r');
  dir.WriteFile("model.obj", objModel);
  dir.WriteFile("model.txt", modelText);
  dir.WriteFile("OBJ1.3DD", ReadAll(Data("OBJ1.3DD")));
  dir.WriteFile("wide.obj", utf16);
  dir.WriteFile("mac.obj", crOnly);
  dir.WriteFile("notes.txt", "remember to buy milk\n");
  // The length is given because the literal holds zero bytes, at which the string would otherwise
  // end. The literal is split after \x7F because E is a hexadecimal digit and would be read as
  // part of the escape.
  dir.WriteFile("data.obj", std::string("\x7F"
                                        "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                                        16));
  // Names that say nothing of their format are read as OBJ first.
  dir.WriteFile("wide", utf16);
  dir.WriteFile("mac", crOnly);
  dir.WriteFile("data", dir.ReadFile("data.obj"));
  // A format Assimp reads judges its text itself, but is told what it was given.
  dir.WriteFile("wide.stl", utf16);
  ASSERT_EQ(Tool({"render", "OBJ1.3DD", "-o", "picture.png"}, dir).ShellStatus(), 0);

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
  // The file without an extension is first judged as OBJ and then offered to Assimp, so its
  // message has both parts, where data.obj gets the OBJ reason alone.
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
  const std::vector<std::string> build = {"build", "FILE", "-o", "OUT.3DD"};
  const std::vector<std::string> import = {"import", "FILE", "-o", "OUT.3DD"};
  using Reason = std::optional<std::string>;
  // An empty reason means that the pair is not run in this table, not that it must succeed.
  // notes.txt, for example, is left to the readers of build and import, which have messages of
  // their own.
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
  // Taken after picture.png is made. The comparison near the end then covers the whole table at
  // once: no refused command may leave an output.
  const auto before = NamesUnder(dir.Path());
  // The arguments are taken by value because FILE is replaced in them, and the same command lists
  // serve for each input. Only an argument that is exactly FILE is replaced.
  const auto expectRefused = [&dir, &assimpFollows](std::vector<std::string> args,
                                                    const std::string& file,
                                                    const std::string& reason) {
    std::replace(args.begin(), args.end(), std::string("FILE"), file);
    SCOPED_TRACE(::testing::PrintToString(args));
    const RunResult result = Tool(args, dir);
    EXPECT_EQ(result.ShellStatus(), 1) << result.Describe();
    const std::string told = "wire3dd: " + file + ": " + reason;
    // Where Assimp's own words follow, only the tool's part is compared. Otherwise the message
    // must be the whole of standard error, line end included.
    if (reason.ends_with(assimpFollows)) {
      EXPECT_EQ(result.Err.substr(0, told.size()), told);
    } else {
      EXPECT_EQ(result.Err, told + "\n");
    }
    EXPECT_EQ(result.Out, "");
  };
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
  // Only the exit code is checked, since the wording is Assimp's.
  EXPECT_EQ(assimp.ShellStatus(), 1) << assimp.Describe();
  EXPECT_EQ(NamesUnder(dir.Path()), before);

  // A UTF-8 byte-order mark is passed over: the model keeps its first vertex.
  dir.WriteFile("marked.obj", "\xEF\xBB\xBF" + objModel);
  // The bytes EF BB BF are the UTF-8 byte-order mark. Each marked file has an unmarked twin, and
  // the two object files made from them must be equal.
  dir.WriteFile("marked.txt", "\xEF\xBB\xBF" + modelText);
  // Naming the tuple type in the first entry is enough; the bare braces after it take the same
  // type.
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
  RunOptions piped;
  piped.Args = {WIREDEMO_TOOL, "import", "-", "-o", "PIPED.3DD"};
  piped.Directory = dir.Path();
  piped.Stdin = Input::Bytes;
  piped.InputBytes = "\xEF\xBB\xBF" + objModel;
  ASSERT_EQ(RunProgram(piped).ShellStatus(), 0);
  // The three ways in, by extension, by content and through a pipe, must each give the object file
  // of the unmarked model.
  for (const char* imported : {"MARKED.3DD", "BARE.3DD", "PIPED.3DD"}) {
    EXPECT_EQ(dir.ReadFile(imported), dir.ReadFile("PLAIN.3DD")) << imported;
  }
  // The same command is run again with other bytes. A pipe has no name, so the message calls it
  // "standard input" and otherwise gives the same reason as for a file.
  piped.InputBytes = utf16;
  const RunResult widePiped = RunProgram(piped);
  EXPECT_EQ(widePiped.ShellStatus(), 1);
  EXPECT_EQ(widePiped.Err, "wire3dd: standard input: " + wide + "\n");
  EXPECT_EQ(dir.ReadFile("MTEXT.3DD"), dir.ReadFile("TEXT.3DD"));
  // Three vertices and three edges make 6 x 17 = 102 bytes. This anchors the equalities above,
  // which would also hold if every import had lost the same vertex.
  EXPECT_EQ(dir.ReadFile("PLAIN.3DD").size(), 6u * (2 + 3 * 3 + 2 * 3));
}

// import tells the lines it passed over, by kind.
TEST(Wire3ddTest, ImportCountsTheLinesItIgnores) {
  TempDirectory dir;
  dir.WriteFile("m.obj",
                "mtllib m.mtl\nv 0 0 0\nvn 0 0 1\nvt 0 0\nvt 1 1\nv 100 0 0\nusemtl red\nl 1 2\n");
  const RunResult result = Tool({"import", "m.obj", "-o", "M.3DD"}, dir);
  EXPECT_EQ(result.ShellStatus(), 0) << result.Describe();
  // Of the eight lines only the two v and the l are used. The kinds are listed by name and not as
  // met: usemtl comes after both vt lines in the file but before vn and vt here. The counts also
  // take the singular, as in "1 edge".
  EXPECT_EQ(result.Out,
            "M.3DD: 2 vertices, 1 edge\n"
            "m.obj: 5 lines ignored: 1 \"mtllib\", 1 \"usemtl\", 1 \"vn\", 2 \"vt\"\n");
}

// Exit code 2 is for a command line that cannot be understood, 1 for a run that fails. Several
// cases name inputs that are not there, such as a.3DD and m.obj, and still expect 2, so the
// arguments must be judged before any file is opened.
TEST(Wire3ddTest, BadUsageExitsWithTwoAndWritesNothing) {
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
  // The files that exist here are good inputs, so a command that wrongly went ahead could write
  // its output, and the list of names at the end would show it.
  TempDirectory dir;
  dir.WriteFile("OBJ1.3DD", ReadAll(Data("OBJ1.3DD")));
  dir.WriteFile("OBJ2.3DD", ReadAll(Data("OBJ2.3DD")));
  dir.WriteFile("m.txt", "vertices 0\nedges 0\n");
  const auto before = NamesUnder(dir.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const RunResult result = Tool(c.args, dir);
    EXPECT_EQ(result.ShellStatus(), 2);
    // Compared up to the length of the expected text, because the usage shown for an empty command
    // line goes on after its first line.
    EXPECT_EQ(result.Err.substr(0, std::string(c.err).size()), c.err);
    EXPECT_EQ(result.Out, "");
  }
  EXPECT_EQ(NamesUnder(dir.Path()), before);

  // Help that was asked for is a success: it goes to standard output with exit code 0. The rfind
  // with position 0 can match only at the start, so the usage line must come first.
  for (const char* command : {"info", "dump", "build", "import", "render", "record"}) {
    SCOPED_TRACE(command);
    const RunResult help = Tool({command, "--help"}, dir);
    EXPECT_EQ(help.ShellStatus(), 0);
    EXPECT_EQ(help.Out.rfind(std::string("usage: wire3dd ") + command, 0), 0u) << help.Out;
  }
}

// These commands are well formed but cannot be carried out. The last check needs the folder
// unchanged, so a failure may leave neither an output nor a temporary file.
TEST(Wire3ddTest, UnreadableInputsAndUnwritableOutputsFailWithOneAndLeaveNothing) {
  // 100 bytes end inside record 16, the X of vertex 6. Dump, render and record must all refuse the
  // file with the same words.
  const std::string shortModel = ReadAll(Data("OBJ1.3DD")).substr(0, 100);
  // Where two things are wrong, the expected text fixes which is told: with a short first model
  // and a missing second, record names the first.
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
  dir.WriteFile("OBJ1.3DD", ReadAll(Data("OBJ1.3DD")));
  dir.WriteFile("OBJ2.3DD", ReadAll(Data("OBJ2.3DD")));
  dir.WriteFile("SHORT.3DD", shortModel);
  dir.WriteFile("good.txt", "vertices 0\nedges 0\n");
  dir.WriteFile("bad.txt", "vertices 1\n0 0 0\nedges 1\n1 2\n");
  dir.WriteFile("cube.obj", QuadCube);
  dir.WriteFile("bad.obj", "v 0 0 0\nf 1 1\n");
  fs::create_directory(dir.Path() / "folder");
  const auto before = NamesUnder(dir.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const RunResult result = Tool(c.args, dir);
    EXPECT_EQ(result.ShellStatus(), 1);
    // The whole of standard error is compared, so a failure must be told once, with nothing before
    // or after it.
    EXPECT_EQ(result.Err, c.err);
  }
  EXPECT_EQ(NamesUnder(dir.Path()), before);
}

// A file size limit of 1 KiB (with SIGXFSZ ignored, so writes fail rather than kill) makes
// every picture fail part-way; the old targets stay and nothing half-written is left.
TEST(Wire3ddTest, AWriteThatFailsPartWayLeavesTheOldFile) {
  TempDirectory dir;
  dir.WriteFile("OBJ1.3DD", ReadAll(Data("OBJ1.3DD")));
  dir.WriteFile("OBJ2.3DD", ReadAll(Data("OBJ2.3DD")));
  // Old content under both names lets the end of the test tell a kept file from one that was cut
  // short or replaced.
  dir.WriteFile("M.gif", "old gif");
  dir.WriteFile("M.png", "old png");
  const auto before = NamesUnder(dir.Path());
  const std::vector<std::vector<std::string>> commands = {
      {"record", "--frames", "3", "-o", "M.gif"},
      {"record", "--frames", "3", "-o", "M.png"},
      {"render", "OBJ2.3DD", "-o", "M.png"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(::testing::PrintToString(command));
    RunOptions options;
    // With bash -c, the first word after the script becomes $0 and the rest $@, so the tool's path
    // is $0 and its arguments follow unchanged. A signal ignored by the shell stays ignored across
    // exec, and so does the limit, so both hold for the tool itself.
    options.Args = {"/bin/bash", "-c", "ulimit -f 1; trap '' XFSZ; exec \"$0\" \"$@\"",
                    WIREDEMO_TOOL};
    options.Args.insert(options.Args.end(), command.begin(), command.end());
    options.Directory = dir.Path();
    const RunResult result = RunProgram(options);
    EXPECT_EQ(result.ShellStatus(), 1) << result.Describe();
    // The output is the last word of each command, so the message must begin with its name. The
    // reason after it is not compared.
    EXPECT_EQ(result.Err.rfind("wire3dd: " + command[command.size() - 1] + ": ", 0), 0u)
        << result.Err;
  }
  EXPECT_EQ(NamesUnder(dir.Path()), before);
  EXPECT_EQ(dir.ReadFile("M.gif"), "old gif");
  EXPECT_EQ(dir.ReadFile("M.png"), "old png");
}

// On a terminal, record counts its frames on one line and clears it at the end.
TEST(Wire3ddTest, RecordShowsItsProgressOnATerminal) {
  TempDirectory dir;
  dir.WriteFile("OBJ1.3DD", ReadAll(Data("OBJ1.3DD")));
  dir.WriteFile("OBJ2.3DD", ReadAll(Data("OBJ2.3DD")));
  // A pipe would not do here: the progress line appears only when standard error is a terminal.
  RunOptions options;
  // script runs the command on a new pty and copies what reaches the pty to its own output
  // (and to its typescript file, left in the folder).
  options.Args = {"/usr/bin/script", "-qfec",
                  std::string(WIREDEMO_TOOL) + " record --frames 3 --fps 50 -o a.gif",
                  (dir.Path() / "typescript").string()};
  options.Directory = dir.Path();
  const RunResult result = RunProgram(options);
  ASSERT_EQ(result.ShellStatus(), 0) << result.Describe();
  // The tool's standard error reaches the pty, so it turns up in script's standard output. Each
  // count starts with a carriage return and writes over the one before, and the final \033[K
  // erases the line, leaving nothing behind on the screen.
  EXPECT_EQ(result.Out,
            "\rwire3dd record: frame 1 of 3\rwire3dd record: frame 2 of 3"
            "\rwire3dd record: frame 3 of 3\r\033[K");
  // At 50 frames a second a frame lasts 2 hundredths, the shortest a GIF picture may, so each of
  // the three frames is kept.
  EXPECT_EQ(DecodeGif((dir.Path() / "a.gif").string()).Frames.size(), 3u);
}

// The demo's own files are looked for in the current folder when none are named.
TEST(Wire3ddTest, RecordWithoutObjectFilesNamesTheFirstOne) {
  // The folder is empty, so both default models are missing; only the first is named, and no
  // output is begun.
  TempDirectory dir;
  const RunResult result = Tool({"record", "-o", "M.gif"}, dir);
  EXPECT_EQ(result.ShellStatus(), 1);
  EXPECT_EQ(result.Err, "wire3dd: OBJ1.3DD: cannot be read: No such file or directory\n");
  EXPECT_TRUE(NamesUnder(dir.Path()).empty());
}

// The SVG still holds one line per edge, between the very pixels the PNG of the same render
// joins: the lines, drawn by the reference's nearest-pixel rule, make the PNG exactly.
TEST(Wire3ddTest, AnSvgStillHasThePngsLines) {
  TempDirectory dir;
  // The format goes by the extension whatever its case, and -o takes its value joined to it, as in
  // -om.png.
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
  // The search goes on one character past the last match, so each line element is found once. The
  // loop ends when no further one is left.
  for (size_t at = svg.find("<line "); at != std::string::npos; at = svg.find("<line ", at + 1)) {
    double x1, y1, x2, y2;
    // Six hexadecimal digits and the closing zero; the width 6 in the format keeps sscanf within
    // it.
    char color[7];
    // Five conversions mean that four coordinates and the colour were read. The format follows the
    // order of the attributes in the file, so writing them in another order would fail here.
    ASSERT_EQ(
        std::sscanf(svg.c_str() + at,
                    "<line x1=\"%lf\" y1=\"%lf\" x2=\"%lf\" y2=\"%lf\" stroke=\"#%6[0-9A-F]\"", &x1,
                    &y1, &x2, &y2, color),
        5);
    EXPECT_EQ(std::string(color), "FFFFFF");
    // The SVG joins pixel centres, so a coordinate of 100.5 stands for pixel 100.
    const auto pixel = [](double centre) { return static_cast<int16_t>(centre - 0.5); };
    // The lines are drawn into one frame with the colour number 15, which the picture's palette
    // shows as the white FFFFFF checked above.
    reference::Rasterise(*frame, {pixel(x1), pixel(y1)}, {pixel(x2), pixel(y2)}, 15);
    ++lines;
  }
  EXPECT_EQ(lines, 30);  // the edges of OBJ1
  const DecodedImage png = DecodePng((dir.Path() / "m.png").string());
  // The frame now holds nothing but the SVG's lines, so equality means that the two files join the
  // same pixels, with no line missing or added.
  EXPECT_EQ(png.Pixels, std::vector<uint8_t>(frame->Pixels.begin(), frame->Pixels.end()));
}

// export writes what import reads back to the same object file, byte for byte.
TEST(Wire3ddTest, ExportThenImportGivesTheSameObjectFile) {
  TempDirectory dir;
  for (const char* model : {"OBJ1.3DD", "OBJ2.3DD"}) {
    SCOPED_TRACE(model);
    const RunResult exported = Tool({"export", Data(model), "-o", "m.obj"}, dir);
    ASSERT_EQ(exported.ShellStatus(), 0) << exported.Describe();
    // The text is checked for its parts, a leading comment and some v and l lines, but its numbers
    // are judged only by the import that follows.
    const std::string obj = dir.ReadFile("m.obj");
    EXPECT_EQ(obj.rfind("# ", 0), 0u);
    EXPECT_NE(obj.find("\nv "), std::string::npos);
    EXPECT_NE(obj.find("\nl "), std::string::npos);
    const RunResult imported = Tool({"import", "m.obj", "-o", "M.3DD"}, dir);
    ASSERT_EQ(imported.ShellStatus(), 0) << imported.Describe();
    // Equal bytes mean that the decimals written for the coordinates are exact enough to give back
    // the same 48-bit values, and that vertices and edges keep their order.
    EXPECT_EQ(dir.ReadFile("M.3DD"), ReadAll(Data(model)));
  }
  // An output that does not end in .obj is an error of usage, so the exit code is 2 and not 1.
  const RunResult wrong = Tool({"export", Data("OBJ1.3DD"), "-o", "m.png"}, dir);
  EXPECT_EQ(wrong.ShellStatus(), 2);
  EXPECT_EQ(wrong.Err,
            "wire3dd export: the output must end in .obj (see 'wire3dd export --help')\n");
}

// play runs the demo's own scene, pauses and all, with the given files in its slots: after
// N frames its screen is record's after N frames with the same files. Run headless with a
// standard input that stays open and empty, so no key ends it early.
TEST(Wire3ddTest, PlayShowsTheDemoWithTheGivenModels) {
  TempDirectory dir;
  // Two models of one's own, made from their text: a square and a pyramid.
  dir.WriteFile("a.txt",
                "vertices 4\n-150 -150 0\n150 -150 0\n150 150 0\n-150 150 0\n"
                "edges 4\n1 2\n2 3\n3 4\n4 1\n");
  dir.WriteFile("b.txt",
                "vertices 4\n0 120 0\n-100 -80 -60\n100 -80 -60\n0 -80 110\n"
                "edges 6\n1 2\n1 3\n1 4\n2 3\n3 4\n4 2\n");
  ASSERT_EQ(Tool({"build", "a.txt", "-o", "A.3DD"}, dir).ShellStatus(), 0);
  ASSERT_EQ(Tool({"build", "b.txt", "-o", "B.3DD"}, dir).ShellStatus(), 0);
  RunOptions options;
  // The two files fill the slots in the order given, which is why record below gets them as --obj1
  // and --obj2.
  options.Args = {WIREDEMO_TOOL, "play",     "A.3DD", "B.3DD",        "--display",
                  "headless",    "--frames", "30",    "--screenshot", "played.png"};
  options.Directory = dir.Path();
  options.Stdin = Input::OpenPipe;
  const RunResult played = RunProgram(options);
  ASSERT_EQ(played.ShellStatus(), 0) << played.Describe();
  EXPECT_EQ(played.Out, "");
  const RunResult recorded =
      Tool({"record", "--frames", "30", "--obj1", "A.3DD", "--obj2", "B.3DD", "-o", "r.png"}, dir);
  ASSERT_EQ(recorded.ShellStatus(), 0) << recorded.Describe();
  const DecodedImage play = DecodePng((dir.Path() / "played.png").string());
  EXPECT_EQ(play.Pixels, DecodePng((dir.Path() / "r.png").string()).Pixels);
  // Rules out that the two pictures agree only because hardly anything was drawn.
  EXPECT_GT(std::count(play.Pixels.begin(), play.Pixels.end(), 15), 500);

  // With no files, the shipped models, wherever the current folder is.
  options.Args = {WIREDEMO_TOOL, "play", "--display",    "headless",
                  "--frames",    "3",    "--screenshot", "shipped.png"};
  // Run before OBJ1.3DD and OBJ2.3DD are put in the folder, so play cannot have found them there.
  // Record does look in the current folder, so the copies are made after this and before it runs.
  ASSERT_EQ(RunProgram(options).ShellStatus(), 0);
  dir.WriteFile("OBJ1.3DD", ReadAll(Data("OBJ1.3DD")));
  dir.WriteFile("OBJ2.3DD", ReadAll(Data("OBJ2.3DD")));
  ASSERT_EQ(Tool({"record", "--frames", "3", "-o", "demo.png"}, dir).ShellStatus(), 0);
  EXPECT_EQ(DecodePng((dir.Path() / "shipped.png").string()).Pixels,
            DecodePng((dir.Path() / "demo.png").string()).Pixels);
}

// No case chooses a display, so the model files have to be tried, and the failure told, before one
// is needed. The message adds a hint at info, with the file's name filled in.
TEST(Wire3ddTest, PlayNamesAFileItCannotLoadBeforeGraphicsStart) {
  TempDirectory dir;
  // 40 bytes end inside record 6, which starts at byte 36.
  dir.WriteFile("short.3DD", ReadAll(Data("OBJ1.3DD")).substr(0, 40));
  fs::create_directory(dir.Path() / "folder");
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"play", "missing.3DD"},
       "wire3dd: missing.3DD: cannot be read: No such file or directory; 'wire3dd info "
       "missing.3DD' "
       "tells more\n"},
      {{"play", "folder"}, "wire3dd: folder: is a folder; 'wire3dd info folder' tells more\n"},
      {{"play", Data("OBJ1.3DD"), "short.3DD"},
       "wire3dd: short.3DD: the demo refuses it (100, the file ends before a value is read in "
       "full)"},
  };
  // The third case puts a good model first, so the second file is checked as well and is the one
  // named.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const RunResult result = Tool(c.args, dir);
    EXPECT_EQ(result.ShellStatus(), 1) << result.Describe();
    EXPECT_EQ(result.Out, "");
    // Only the start is compared, because the expected text for the short file stops after the
    // load error while the message goes on.
    EXPECT_EQ(result.Err.substr(0, std::string(c.err).size()), c.err);
  }
}

}  // namespace
