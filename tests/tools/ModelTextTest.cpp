// The text form of object files: the shipped models match their sources byte for byte, both
// round trips are exact, and text that is not a model that fits is refused at its line.
#include "ModelText.h"
#include "ObjectFileReport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs text and binary models through ParseModelText, FormatModelText, ModelFromFileBytes and
// ModelFileBytes and compares the results. The first test uses the data folder, the next two use
// fixed text and random models, and the last looks at the reported error. ReadText and ReadFile
// open in binary mode, so line ends and bytes arrive unchanged. For a file that cannot be opened
// both return an empty result, which the first test meets as a failed parse or a failed emptiness
// check.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The iterators do not convert to uint8_t, so the braces select the range constructor, which
  // copies the stream up to its end.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ModelTextTest, TheShippedModelsAreMadeFromTheirSources) {
  for (const char* name : {"OBJ1", "OBJ2"}) {
    SCOPED_TRACE(name);
    const std::string base = std::string(WIREDEMO_DATA) + "/" + name;
    ModelText model;
    ModelTextError error;
    ASSERT_TRUE(ParseModelText(ReadText(base + ".txt"), model, error))
        << error.Line << ": " << error.Message;
    const std::vector<uint8_t> shipped = ReadFile(base + ".3DD");
    // A missing file reads as empty, so this stops here before a comparison that would blame the
    // model.
    ASSERT_FALSE(shipped.empty());
    EXPECT_EQ(ModelFileBytes(model), shipped)
        << "remake it with: make3dd data/" << name << ".txt data/" << name << ".3DD";
  }
}

TEST(ModelTextTest, TextWithCommentsAndBlankLinesReadsToItsValues) {
  const std::string text =
      "# a triangle\n"
      "\n"
      "vertices 3.9   # read as 3\n"
      "0 0 0\n"
      "\t1.5 -2 1e3\r\n"
      "0.1 0 -0\n"
      "edges 1\n"
      "1 2.99\n"
      "# done\n";
  ModelText model;
  ModelTextError error;
  ASSERT_TRUE(ParseModelText(text, model, error)) << error.Line << ": " << error.Message;
  ASSERT_EQ(model.Vertices.size(), 3u);
  EXPECT_EQ(model.Vertices[1].Z, Float48(1000));
  EXPECT_EQ(model.Vertices[2].Z, Float48());
  ASSERT_EQ(model.Edges.size(), 1u);
  EXPECT_EQ(model.Edges[0][1].Trunc(), 2);
  // Formatting keeps values, not spelling: 3.9 and 2.99 keep their fractions, while 1e3 becomes
  // 1000 and -0 becomes 0. The comment line comes from the argument, not from the parsed text.
  EXPECT_EQ(FormatModelText(model, {"a triangle"}),
            "# a triangle\nvertices 3.9\n0 0 0\n1.5 -2 1000\n0.1 0 0\nedges 1\n1 2.99\n");
}

TEST(ModelTextTest, FileToTextToFileIsExactForAnyValues) {
  std::mt19937_64 random(4);
  for (int round = 0; round < 200; ++round) {
    ModelText model;
    const int vertices = static_cast<int>(random() % 41);
    // Edge ends are drawn modulo the vertex count, so a model without vertices must get no edges;
    // the modulo would divide by zero.
    const int edges = vertices == 0 ? 0 : static_cast<int>(random() % 71);
    // Any record whose first byte is not 0 is one exact value; counts and ends carry fractions.
    const auto anyValue = [&] {
      Float48::Bytes bytes;
      for (auto& b : bytes) b = static_cast<uint8_t>(random());
      // A record that starts with 0 is zero whatever its other bytes hold, and text cannot carry
      // those bytes, so it might not come back exactly.
      bytes[0] |= 1;
      return Float48::FromBytes(bytes);
    };
    const auto withFraction = [&](int whole) {
      // Adds 0 to 0.999, so truncation gives the whole part back: 40 can become 40.999, which
      // still counts as 40.
      return Float48(whole) + Float48(static_cast<int32_t>(random() % 1000)) / Float48(1000);
    };
    model.VertexCount = withFraction(vertices);
    for (int i = 0; i < vertices; ++i)
      model.Vertices.push_back({anyValue(), anyValue(), anyValue()});
    model.EdgeCount = withFraction(edges);
    for (int i = 0; i < edges; ++i) {
      model.Edges.push_back({withFraction(1 + static_cast<int>(random() % vertices)),
                             withFraction(1 + static_cast<int>(random() % vertices))});
    }
    const std::vector<uint8_t> bytes = ModelFileBytes(model);

    ModelText fromFile;
    ModelTextError error;
    ASSERT_TRUE(ModelFromFileBytes(bytes, fromFile, error)) << error.Message;
    const std::string text = FormatModelText(fromFile);
    ModelText fromText;
    ASSERT_TRUE(ParseModelText(text, fromText, error)) << error.Line << ": " << error.Message;
    ASSERT_EQ(ModelFileBytes(fromText), bytes) << text;
    ASSERT_EQ(FormatModelText(fromText), text);
  }
}

TEST(ModelTextTest, TextThatIsNotAModelThatFitsIsRefusedAtItsLine) {
  struct Case {
    const char* name;
    const char* text;
    int line;
    const char* says;
  } cases[] = {
      {"empty", "", 0, "ends before \"vertices"},
      {"no header", "# x\n1 2 3\n", 2, "expected \"vertices COUNT\""},
      {"not a number", "vertices 1\n1 two 3\n", 2, "\"two\" is not a number"},
      {"beyond the largest number", "vertices 1\n1 1e39 3\n", 2, "beyond the largest"},
      {"two values for a vertex", "vertices 1\n1 2\n", 2, "\"x y z\""},
      {"41 vertices", "vertices 41\n", 1, "outside 0 to 40"},
      {"a negative count", "vertices 0\nedges -1\n", 2, "outside 0 to 70"},
      {"71 edges", "vertices 0\nedges 71\n", 2, "outside 0 to 70"},
      {"too few vertices", "vertices 2\n0 0 0\n", 2, "after 1 of 2 vertices"},
      {"no edge count", "vertices 1\n0 0 0\n\n", 3, "before \"edges"},
      {"edge end 0", "vertices 2\n0 0 0\n1 1 1\nedges 1\n0 1\n", 5, "not one of the 2"},
      {"edge end N + 1", "vertices 2\n0 0 0\n1 1 1\nedges 1\n1 3\n", 5, "not one of the 2"},
      {"too few edges", "vertices 1\n0 0 0\nedges 2\n1 1\n", 4, "after 1 of 2 edges"},
      {"something after the edges", "vertices 0\nedges 0\n0\n", 3, "nothing may follow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelText model;
    ModelTextError error;
    EXPECT_FALSE(ParseModelText(c.text, model, error));
    EXPECT_EQ(error.Line, c.line);
    EXPECT_NE(error.Message.find(c.says), std::string::npos) << error.Message;
  }
}

}  // namespace
