// The importer table and what every import shares: the row an input's extension picks, the
// object file's limits, numbering and fitting, whatever the parser.
#include "Importer.h"

#include <gtest/gtest.h>

#include "ToolTesting.h"

namespace {

TEST(ImporterTest, TheExtensionPicksTheRowAndOtherNamesAreReadAsObj) {
  struct Case {
    const char* name;
    const char* format;
  } cases[] = {
      {"teapot.obj", "Wavefront OBJ"},       {"TEAPOT.OBJ", "Wavefront OBJ"},
      {"models.v2/teapot", "Wavefront OBJ"}, {"teapot", "Wavefront OBJ"},
      {"teapot.txt", "Wavefront OBJ"},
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

// A parser that gives a path through `vertices` points along X, as many as asked.
size_t pathVertices = 0;
bool lowerBounds = false;
bool ParsePath(std::string_view, const ImportOptions&, Wireframe& wireframe, ImportError&) {
  for (size_t i = 0; i < pathVertices; ++i) {
    wireframe.Vertices.push_back({Float48(static_cast<int32_t>(2 * i)), 0, 0});
    if (i > 0) wireframe.Edges.emplace_back(i - 1, i);
  }
  wireframe.CountsAreLowerBounds = lowerBounds;
  return true;
}

TEST(ImporterTest, EveryParsersWireframeIsCheckedNumberedAndFitted) {
  const Importer path{".path", "path", ParsePath};
  struct Case {
    const char* name;
    size_t vertices;
    bool lowerBounds;
    const char* message;
  } refused[] = {
      {"no edges", 1, false, "the model has no edges to draw"},
      {"41 vertices", 41, false,
       "the wireframe has 41 vertices and 40 edges; an object file holds at most 40 vertices and "
       "70 edges"},
      {"counting stopped", 41, true,
       "the wireframe has at least 41 vertices and at least 40 edges; an object file holds at "
       "most 40 vertices and 70 edges"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    pathVertices = c.vertices;
    lowerBounds = c.lowerBounds;
    ModelText model;
    ImportError error;
    EXPECT_FALSE(ImportModel(path, "", {}, model, error));
    EXPECT_EQ(error.Line, 0);
    EXPECT_EQ(error.Message, c.message);
  }

  pathVertices = 40;
  lowerBounds = false;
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
  EXPECT_EQ(model.Vertices.front(), (Point3D{-195, 0, 0}));
  EXPECT_EQ(model.Vertices.back(), (Point3D{195, 0, 0}));
}

}  // namespace
