// The importer table and what every import shares: the row an input's extension picks, the
// object file's limits, numbering and fitting, whatever the parser.
#include "Importer.h"

#include <gtest/gtest.h>

#include "ToolTesting.h"

namespace {

TEST(ImporterTest, TheExtensionPicksTheRowAndOtherNamesAreReadByContent) {
  struct Case {
    const char* name;
    const char* format;
  } cases[] = {
      {"teapot.obj", "Wavefront OBJ"},
      {"TEAPOT.OBJ", "Wavefront OBJ"},
      {"models.v2/teapot", "Wavefront OBJ, else what Assimp finds it to be"},
      {"teapot", "Wavefront OBJ, else what Assimp finds it to be"},
      {"teapot.txt", "Wavefront OBJ, else what Assimp finds it to be"},
      {"-", "Wavefront OBJ, else what Assimp finds it to be"},
      {"teapot.STL", "STL, text or binary"},
      {"duck.glb", "glTF 2.0, binary"},
      {"scene.blend", "a format Assimp reads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ImporterFor(c.name).Format, c.format);
  }
  for (const Importer& importer : Importers()) {
    SCOPED_TRACE(importer.Format);
    EXPECT_EQ(&ImporterFor("model" + std::string(importer.Extension)), &importer);
  }
}

// A parser that gives a zigzag line through `pathVertices` points, so that no two of its
// edges continue each other in a straight line.
size_t pathVertices = 0;
bool ParsePath(std::string_view, const ImportOptions&, Mesh& mesh, ImportError&) {
  for (uint32_t i = 0; i < pathVertices; ++i) {
    mesh.Points.push_back({2.0 * i, i % 2 * 1.0, 0});
    if (i > 0) mesh.AddLine(i - 1, i);
  }
  mesh.HasLoosePoints = pathVertices == 1;
  return true;
}

TEST(ImporterTest, EveryParsersMeshIsCheckedNumberedAndFitted) {
  const Importer path{".path", "path", ParsePath};
  struct Case {
    const char* name;
    size_t vertices;
    const char* message;
  } refused[] = {
      {"no edges", 1,
       "the model is a point cloud: it has vertices but no faces or lines, so no edges to draw"},
      {"41 vertices", 41,
       "the wireframe has 41 vertices and 40 edges; an object file holds at most 40 vertices and "
       "70 edges; --fit makes it "},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    pathVertices = c.vertices;
    ModelText model;
    ImportError error;
    EXPECT_FALSE(ImportModel(path, "", {}, model, error));
    EXPECT_EQ(error.Line, 0);
    EXPECT_EQ(error.Message.substr(0, std::string(c.message).size()), c.message);
  }

  pathVertices = 40;
  ModelText model;
  ImportError error;
  ImportOptions options;
  options.Fit = true;
  options.Size = 390;
  ASSERT_TRUE(ImportModel(path, "", options, model, error)) << error.Message;
  EXPECT_EQ(model.VertexCount, Float48(40));
  EXPECT_EQ(model.EdgeCount, Float48(39));
  EXPECT_EQ(model.Edges.front(), (std::array<Float48, 2>{1, 2}));
  EXPECT_EQ(model.Edges.back(), (std::array<Float48, 2>{39, 40}));
  // 0 to 78 along X, centred and scaled by 5.
  EXPECT_EQ(model.Vertices.front(), (Point3D{-195, Decimal("-2.5"), 0}));
  EXPECT_EQ(model.Vertices.back(), (Point3D{195, Decimal("2.5"), 0}));

  // Asked to, the 41 vertices are fitted into the limits.
  pathVertices = 41;
  options.FitLimits = true;
  ImportReport report;
  ASSERT_TRUE(ImportModel(path, "", options, model, report, error)) << error.Message;
  EXPECT_TRUE(report.Fitted);
  EXPECT_LE(model.VertexCount, Float48(40));
  EXPECT_EQ(report.Vertices, 41u);
  EXPECT_EQ(report.Edges, 40u);
}

}  // namespace
