// wire3dd info, dump and build run as a user runs them: round trips between object files and
// their text, the nearest value of each decimal, and the reasons info gives for what the demo
// refuses or reads otherwise than it looks.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Float48.h"
#include "Float48Testing.h"
#include "Wire3ddRun.h"

namespace {

// Joins the 6-byte form of each value with no header or separator, so record n starts at byte 6 *
// n. The tests below count on this when they patch a byte or cut a file short.
std::string Records(const std::vector<Float48>& values) {
  std::string bytes;
  for (const Float48& value : values) {
    const Float48::Bytes record = value.ToBytes();
    bytes.append(record.begin(), record.end());
  }
  return bytes;
}

// A model that loads, with values of every size and sign, counts and ends now and then with a
// fraction that loading cuts off.
std::string RandomModel(std::mt19937& random) {
  const auto value = [&random]() {
    // Zero is drawn apart because the exponents below run from 1 to 255. An exponent byte of 0
    // with a non-zero fraction would read as zero and not survive a dump and build.
    if (random() % 6 == 0) return Float48();
    const uint64_t fraction = (uint64_t{random()} << 32 | random()) & Float48::FractionMask;
    return Float48::FromParts(random() % 2, static_cast<uint8_t>(1 + random() % 255), fraction);
  };
  const auto withFraction = [&random](int32_t whole) {
    // 0.75 tells cutting off from rounding: 3.75 must load as 3, where rounding would give 4.
    return random() % 4 == 0 ? Float48(whole) + Decimal("0.75") : Float48(whole);
  };
  const int32_t vertices = static_cast<int32_t>(random() % 41);
  // Without vertices no edge end is valid, and the remainder by vertices below would divide by
  // zero, so the edge count is then 0. Otherwise both counts stay within what loads, 40 vertices
  // and 70 edges.
  const int32_t edges = vertices == 0 ? 0 : static_cast<int32_t>(random() % 71);
  std::vector<Float48> values = {withFraction(vertices)};
  for (int i = 0; i < 3 * vertices; ++i) values.push_back(value());
  values.push_back(withFraction(edges));
  // Two ends for each edge, numbered from 1. The last vertex plus 0.75 is still a valid end, since
  // the fraction is cut off.
  for (int i = 0; i < 2 * edges; ++i)
    values.push_back(withFraction(1 + static_cast<int32_t>(random() % vertices)));
  return Records(values);
}

TEST(Wire3ddModelTest, DumpThenBuildGivesTheSameBytes) {
  TempDirectory dir;
  std::vector<std::string> models = {ReadAll(Data("OBJ1.3DD")), ReadAll(Data("OBJ2.3DD"))};
  // A fixed seed repeats the same sequence on each run. In the trace, 0 and 1 are the two data
  // files and 2 onwards are random models.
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
    EXPECT_TRUE(build.Out.empty() && build.Err.empty());
    // Compares bytes rather than loaded values, so a count stored as 3.75 has to come back as 3.75
    // and not as 3.
    ASSERT_EQ(dir.ReadFile("again.3DD"), models[i]) << dump.Out;
  }
}

TEST(Wire3ddModelTest, DumpNamesWhatTheTextCannotKeep) {
  TempDirectory dir;
  std::string bytes = Records({1, 5, 0, 0, 0}) + "tail";
  // Record 2 starts at byte 12. Its first byte stays 0, which makes the value zero, and byte 13
  // becomes non-zero.
  bytes[6 * 2 + 1] = 0x11;
  dir.WriteFile("ODD.3DD", bytes);
  const RunResult dump = Tool({"dump", "ODD.3DD"}, dir);
  // What the text loses is told on standard error only; the dump still succeeds and its text stays
  // usable as build input.
  EXPECT_EQ(dump.ShellStatus(), 0) << dump.Describe();
  EXPECT_EQ(dump.Out, "# ODD.3DD, dumped by wire3dd\nvertices 1\n5 0 0\nedges 0\n");
  EXPECT_EQ(
      dump.Err,
      "wire3dd: ODD.3DD: record 2: vertex 1 Y is a zero with non-zero bytes after its first; "
      "loading reads 0, and its text builds back to six zero bytes\n"
      "wire3dd: ODD.3DD: 4 bytes after the last record, from byte 30; loading ignores them\n");
}

TEST(Wire3ddModelTest, BuildTakesTheNearestValueOfEachDecimal) {
  TempDirectory dir;
  dir.WriteFile("model.txt", "# two points\nvertices 2\n1.7 -0.1 0\n0 0 1e-3\nedges 1\n1 2\n");
  const RunResult build = Tool({"build", "model.txt", "-o", "model.3DD"}, dir);
  ASSERT_EQ(build.ShellStatus(), 0) << build.Describe();
  // The bytes are written out so that the test does not rest on Decimal alone. The exponent comes
  // first, then the fraction from its low byte up, with the sign in the top bit of the last byte.
  // For 1.7 the fraction 0x5999999999.99... rounds up, so its low byte is 9A; for -0.1 the last
  // byte is 0x4C with the sign bit set, 0xCC.
  const std::string expected = Records({2}) + std::string("\x81\x9A\x99\x99\x99\x59", 6) +  // 1.7
                               std::string("\x7D\xCD\xCC\xCC\xCC\xCC", 6) +                 // -0.1
                               Records({0, 0, 0, Decimal("0.001"), 1, 1, 2});
  EXPECT_EQ(dir.ReadFile("model.3DD"), expected);
}

TEST(Wire3ddModelTest, InfoGivesTheReasonForEachFileTheDemoRefuses) {
  const std::string cube = ReadAll(Data("OBJ1.3DD"));
  // The oversized models carry all their records (41 * 3 = 123 coordinates, 71 * 2 = 142 ends), so
  // only the count can be the reason. 65536 and 256 would be 0 in 16 and 8 bits, yet must be
  // reported in full. A cut at 100 bytes leaves 4 bytes of record 16, "cut short"; one at 6 * 37
  // falls between records, "missing".
  struct Case {
    const char* name;
    std::string bytes;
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
    // The label before and the newline after make the whole line match, while the other lines of
    // the report are left open.
    EXPECT_NE(result.Out.find(std::string("  problem   ") + c.problem + "\n"), std::string::npos)
        << result.Out;
    EXPECT_NE(result.Out.find(std::string("  loads     no (") + c.loads + ")\n"), std::string::npos)
        << result.Out;
    // Compared in full, so a refused file gives one line on standard error, with the same reason
    // as the report.
    EXPECT_EQ(result.Err, std::string("wire3dd: MODEL.3DD: the demo refuses it (") + c.loads +
                              "): " + c.problem + "\n");
  }
}

TEST(Wire3ddModelTest, InfoOfAFileTheDemoLoadsStillTellsWhatLoadingCutsOff) {
  TempDirectory dir;
  // Taken as 1 vertex, the model is 5 records, 30 bytes, and "xyz" is left over. Rounded to 2 it
  // would need 8 records and the file would end too early.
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
  // Problems that do not stop loading appear in the report alone, with exit 0 and nothing on
  // standard error.
  EXPECT_EQ(result.Err, "");
}

}  // namespace
