// Examining object files: the problems found agree with what the demo's own Load does, the
// counts, size, box and centre are those loading sees, and a model is taken from the bytes only
// where nothing is refused.
#include "ObjectFileReport.h"

#include <gtest/gtest.h>

#include <random>

#include "ToolTesting.h"
#include "WireObject.h"

namespace {

// Puts the same bytes through ExamineObjectFile, which takes them from memory, and through
// WireObject::Load, which takes a path, and compares the two outcomes. LoadResult bridges that
// difference by writing the bytes to a file in the test's temporary folder, under one name for
// every call, before loading it. The tests go from the shipped files to hand-made oddities and
// then to random damage. The last one needs no loading and checks ModelFromFileBytes alone.
FileResult LoadResult(const TempFolder& folder, const std::vector<uint8_t>& bytes) {
  const std::string path = folder / "MODEL.3DD";
  WriteBytes(path, bytes);
  WireObject object(path, 15);
  return object.Load();
}

TEST(ObjectFileReportTest, ShippedModelsAreDescribedAsLoadSeesThem) {
  TempFolder folder;
  for (const char* name : {"OBJ1.3DD", "OBJ2.3DD"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(WIREDEMO_DATA) + "/" + name;
    const auto bytes = ReadBytes(path);
    const ObjectFileReport report = ExamineObjectFile(bytes);
    WireObject object(path, 15);
    // Load has to succeed first, because the counts, Position and vertices compared below are read
    // from the loaded object.
    ASSERT_EQ(object.Load(), FileOk);
    EXPECT_TRUE(report.Problems.empty());
    EXPECT_EQ(report.VertexCount, object.VertexCount);
    EXPECT_EQ(report.EdgeCount, object.EdgeCount);
    ASSERT_TRUE(report.AnnouncedSize.has_value());
    EXPECT_EQ(*report.AnnouncedSize, bytes.size());
    ASSERT_TRUE(report.Centre.has_value());
    EXPECT_EQ(*report.Centre, object.Position);
    ASSERT_TRUE(report.Low && report.High);
    for (int i = 0; i < object.VertexCount; ++i) {
      const Point3D& p = object.Vertices[i];
      EXPECT_TRUE(report.Low->X <= p.X && p.X <= report.High->X);
      EXPECT_TRUE(report.Low->Y <= p.Y && p.Y <= report.High->Y);
      EXPECT_TRUE(report.Low->Z <= p.Z && p.Z <= report.High->Z);
    }
    // The values read are the model itself: written again they are the file's bytes.
    ASSERT_EQ(report.Model.Vertices.size(), static_cast<size_t>(object.VertexCount));
    for (int i = 0; i < object.VertexCount; ++i)
      EXPECT_EQ(report.Model.Vertices[i], object.Vertices[i]);
    EXPECT_EQ(ModelFileBytes(report.Model), bytes);
  }
}

// What loading accepts although it reads it otherwise than it looks.
TEST(ObjectFileReportTest, AcceptedOddities) {
  // Record 0 is the vertex count, 1 to 9 are the coordinates of three vertices, 10 is the edge
  // count, and 11 and 12 are the edge's ends. The 2.99 is therefore record 12, and one file serves
  // two cases.
  const std::vector<uint8_t> cut =
      Records({Decimal("3.9"), 0, 0, 0, 1, 0, 0, 2, 0, 0, 1, 1, Decimal("2.99")});
  // Five records of six bytes make 30 bytes, so the seven extra ones start at byte 30. They belong
  // to no record, hence the expected index of -1.
  std::vector<uint8_t> trailing = Records({1, 0, 0, 0, 0});
  trailing.insert(trailing.end(), {1, 2, 3, 4, 5, 6, 7});
  std::vector<uint8_t> dirtyZero = Records({1, 5, 0, 0, 0});
  // Record 2 is the Y of vertex 1 and starts at byte 12. Byte 15 is changed while byte 12 stays 0,
  // so the value is still zero.
  dirtyZero[6 * 2 + 3] = 0x42;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int64_t record;
    const char* text;
  } cases[] = {
      {"count 3.9", cut, 0, "the vertex count 3.9 is not a whole number; loading takes it as 3"},
      {"edge end 2.99", cut, 12,
       "edge 1 to 2.99 is not a whole number; loading takes it as vertex 2"},
      {"trailing bytes", trailing, -1,
       "7 bytes after the last record, from byte 30; loading ignores them"},
      {"dirty zero", dirtyZero, 2,
       "vertex 1 Y is a zero with non-zero bytes after its first; loading reads 0, and its text "
       "builds back to six zero bytes"},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ObjectFileReport report = ExamineObjectFile(c.bytes);
    EXPECT_FALSE(report.Refused());
    EXPECT_EQ(LoadResult(folder, c.bytes), FileOk);
    bool found = false;
    // A file can have several problems, as the one with 3.9 and 2.99 does, so the expected one is
    // searched for by both record and text.
    for (const ObjectFileProblem& problem : report.Problems) {
      found = found || (problem.Record == c.record && problem.Text == c.text);
    }
    EXPECT_TRUE(found) << (report.Problems.empty() ? "no problems" : report.Problems[0].Text);
  }
}

// Valid files broken at random: the examination refuses exactly the files Load refuses, so
// info's verdict and its reasons never disagree with the demo.
TEST(ObjectFileReportTest, RefusesExactlyWhatLoadRefuses) {
  std::mt19937 random(7);
  const std::vector<Float48> oddValues = {0,
                                          1,
                                          2,
                                          -1,
                                          40,
                                          41,
                                          70,
                                          71,
                                          256,
                                          65536,
                                          Decimal("1e30"),
                                          Decimal("-1e30"),
                                          Decimal("2.5"),
                                          Decimal("0.5"),
                                          Decimal("-0.5"),
                                          Decimal("39.99")};
  TempFolder folder;
  int refused = 0;
  for (int round = 0; round < 400; ++round) {
    const int vertices = static_cast<int>(random() % 6);
    const int edges = static_cast<int>(random() % 6);
    // The braces make a single element that holds the vertex count, not a vector of that many
    // elements.
    std::vector<Float48> values = {vertices};
    for (int i = 0; i < 3 * vertices; ++i)
      values.push_back(static_cast<int32_t>(random() % 200) - 100);
    values.push_back(edges);
    // Without vertices no end is valid, and the modulo would divide by zero, so 1 stands in.
    for (int i = 0; i < 2 * edges; ++i)
      values.push_back(vertices == 0 ? 1 : 1 + static_cast<int32_t>(random() % vertices));
    // One or two records replaced by odd values, then perhaps cut or lengthened.
    for (int i = 0, n = 1 + static_cast<int>(random() % 2); i < n; ++i) {
      // Both picks may hit the same record. Hitting a count also shifts the meaning of what
      // follows: if 3 vertices become 2, the edge count is read from record 7 instead of record
      // 10.
      values[random() % values.size()] = oddValues[random() % oddValues.size()];
    }
    std::vector<uint8_t> bytes = Records(values);
    // The new size runs from 0 to the full size, so a cut can fall inside a record or remove
    // nothing.
    if (random() % 3 == 0) bytes.resize(random() % (bytes.size() + 1));
    // Adds 0 to 12 bytes. Twelve are two whole records, so after a cut they can also fill the
    // place of missing ones.
    if (random() % 5 == 0) bytes.insert(bytes.end(), random() % 13, 0x81);

    const ObjectFileReport report = ExamineObjectFile(bytes);
    const FileResult loaded = LoadResult(folder, bytes);
    ASSERT_EQ(report.Refused(), loaded != FileOk)
        << "load gives " << loaded << "; first problem: "
        << (report.Problems.empty() ? "none" : DescribeProblem(report.Problems[0]));
    // Agreeing on refusal is not enough; the report must also predict the same FileResult that
    // Load returns.
    ASSERT_EQ(report.LoadResult(), loaded);
    refused += report.Refused();
  }
  // Of 400 rounds, more than 100 must be refused and more than 20 accepted, so the agreement above
  // is tested on both outcomes.
  EXPECT_GT(refused, 100);
  EXPECT_LT(refused, 380);
}

// ModelFromFileBytes takes a model only from bytes the report finds nothing to refuse in.
TEST(ObjectFileReportTest, FileBytesThatDoNotHoldAModelThatFitsAreRefused) {
  // In order: four records where a fifth should hold the edge count, three bytes of a six-byte
  // record, a count above the limit of 40, and an end of 0 where vertices count from 1.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"no edge count", Records({1, 0, 0, 0})},
      {"a record cut short", {0x81, 0, 0}},
      {"41 vertices", Records({41})},
      {"an edge end of 0", Records({1, 0, 0, 0, 1, 0, 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelText model;
    ModelTextError error;
    EXPECT_FALSE(ModelFromFileBytes(c.bytes, model, error));
    EXPECT_FALSE(error.Message.empty());
  }
}

}  // namespace
