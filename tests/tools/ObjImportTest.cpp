// Wavefront OBJ models to wireframes: edges of faces and lines, vertex numbering, fitting,
// refusals and errors by line.
#include "ObjImport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>

#include "Importer.h"
#include "ObjectFileReport.h"
#include "QuadCube.h"
#include "ToolTesting.h"

namespace {

bool Import(const std::string& text, ModelText& model, ImportError& error,
            ImportOptions options = {}) {
  return ImportModel(ImporterFor("model.obj"), text, options, model, error);
}

// The edges as unordered pairs of the coordinates of their ends, which do not depend on how
// the vertices were numbered.
using Corner = std::array<long double, 3>;
std::set<std::pair<Corner, Corner>> EdgeShapes(const ModelText& model) {
  std::set<std::pair<Corner, Corner>> shapes;
  const auto corner = [&](Float48 number) {
    const Point3D& p = model.Vertices.at(static_cast<size_t>(number.Trunc() - 1));
    return Corner{p.X.ToLongDouble(), p.Y.ToLongDouble(), p.Z.ToLongDouble()};
  };
  for (const auto& edge : model.Edges) {
    Corner a = corner(edge[0]), b = corner(edge[1]);
    if (b < a) std::swap(a, b);
    shapes.insert({a, b});
  }
  return shapes;
}

TEST(ObjImportTest, QuadCubeGivesEightVerticesAndTwelveEdges) {
  ModelText model;
  ImportError error;
  ASSERT_TRUE(Import(QuadCube, model, error)) << error.Line << ": " << error.Message;
  EXPECT_EQ(model.VertexCount, Float48(8));
  EXPECT_EQ(model.EdgeCount, Float48(12));
  ASSERT_EQ(model.Edges.size(), 12u);
  // Every cube edge joins two corners that differ along one axis only.
  const auto shapes = EdgeShapes(model);
  EXPECT_EQ(shapes.size(), 12u);
  for (const auto& [a, b] : shapes) {
    int differing = 0;
    for (int axis = 0; axis < 3; ++axis) differing += a[axis] != b[axis];
    EXPECT_EQ(differing, 1);
  }
  // The corners in the order of their v lines, the first face's edges first.
  EXPECT_EQ(model.Vertices[0], (Point3D{-1, -1, -1}));
  EXPECT_EQ(model.Vertices[3], (Point3D{-1, 1, -1}));
  EXPECT_EQ(model.Edges[0], (std::array<Float48, 2>{1, 2}));
  EXPECT_EQ(model.Edges[3], (std::array<Float48, 2>{4, 1}));
}

TEST(ObjImportTest, LinesAndNegativeNumbersCountBackFromTheLastVertex) {
  constexpr const char* text = R"(v 9 9 9
v 0 0 0
v 1 1 0
v 2 0 0
l -3 -2 -1
v 0 5 0
l 2/1 -1
f -2 -3/1/1 2//4
l 3 2
)";
  ModelText model;
  ImportError error;
  ASSERT_TRUE(Import(text, model, error)) << error.Line << ": " << error.Message;
  // The unused first vertex is left out; the others keep the order of their v lines.
  ASSERT_EQ(model.Vertices.size(), 4u);
  EXPECT_EQ(model.Vertices[0], (Point3D{0, 0, 0}));
  EXPECT_EQ(model.Vertices[1], (Point3D{1, 1, 0}));
  EXPECT_EQ(model.Vertices[2], (Point3D{2, 0, 0}));
  EXPECT_EQ(model.Vertices[3], (Point3D{0, 5, 0}));
  // The face 4 3 2 adds only its closing edge 2-4 (as 2 -> 0,0,0 and 4 -> 2,0,0); "l 3 2"
  // repeats an edge backwards.
  const std::vector<std::array<Float48, 2>> expected = {{1, 2}, {2, 3}, {1, 4}, {1, 3}};
  EXPECT_EQ(model.Edges, expected);
}

TEST(ObjImportTest, SizeCentresTheBoxAndScalesItsLargestExtent) {
  constexpr const char* text = "v 10 20 30\nv 14 21 30.5\nv 12 22 31\nf 1 2 3\n";
  ModelText model;
  ImportError error;
  ImportOptions options;
  options.Fit = true;
  options.Size = 200;
  ASSERT_TRUE(Import(text, model, error, options)) << error.Message;
  // Box 10..14, 20..22, 30..31: centre (12, 21, 30.5); the largest extent 4 becomes 200.
  EXPECT_EQ(model.Vertices[0], (Point3D{-100, -50, -25}));
  EXPECT_EQ(model.Vertices[1], (Point3D{100, 0, 0}));
  EXPECT_EQ(model.Vertices[2], (Point3D{0, 50, 25}));
}

TEST(ObjImportTest, ModelsTooLargeForAnObjectAreRefusedWithTheirCounts) {
  // A zigzag line through 41 vertices, and every pair of 13 vertices (78 edges).
  std::string path, complete;
  for (int i = 1; i <= 41; ++i)
    path += "v " + std::to_string(i) + " " + std::to_string(i % 2) + " 0\n";
  path += "l";
  for (int i = 1; i <= 41; ++i) path += " " + std::to_string(i);
  for (int i = 1; i <= 13; ++i)
    complete += "v " + std::to_string(i) + " " + std::to_string(i * i) + " 0\n";
  for (int a = 1; a <= 13; ++a) {
    for (int b = a + 1; b <= 13; ++b)
      complete += "l " + std::to_string(a) + " " + std::to_string(b) + "\n";
  }
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"41 vertices", path,
       "the wireframe has 41 vertices and 40 edges; an object file holds at most 40 vertices and "
       "70 edges"},
      {"78 edges", complete,
       "the wireframe has 13 vertices and 78 edges; an object file holds at most 40 vertices and "
       "70 edges"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelText model;
    ImportError error;
    EXPECT_FALSE(Import(c.text, model, error));
    EXPECT_EQ(error.Line, 0);
    // The message goes on to say what --fit would make of the model.
    const std::string counts = c.message;
    EXPECT_EQ(error.Message.substr(0, counts.size()), counts);
    EXPECT_EQ(error.Message.substr(counts.size(), 17), "; --fit makes it ");
  }
}

TEST(ObjImportTest, BadInputNamesItsLine) {
  struct Case {
    const char* text;
    int line;
    const char* message;
  } cases[] = {
      {"v 1 2\n", 1, "a vertex needs three coordinates \"v x y z\""},
      {"\nv 1 x 3\n", 2, "the coordinate \"x\" is not a number"},
      {"v 1 2 1e39\n", 1,
       "the coordinate \"1e39\" is beyond the largest number an object file holds"},
      {"v 0 0 0\nv 1 0 0\nf 1 2\n", 3, "a face needs at least three corners"},
      {"v 0 0 0\nl 1\n", 2, "a line needs at least two points"},
      {"v 0 0 0\nv 1 0 0\nl 1 3\n", 3, "vertex 3 is not defined; 2 vertices so far"},
      {"v 0 0 0\nv 1 0 0\nl 2 -3\n", 3, "vertex -3 is not defined; 2 vertices so far"},
      {"v 0 0 0\nv 1 0 0\nl 0 1\n", 3, "vertex number 0 in \"0\": vertices count from 1"},
      {"v 0 0 0\nv 1 0 0\nl 1/2/3/4 2\n", 3, "the corner \"1/2/3/4\" has more than three parts"},
      {"v 0 0 0\nv 1 0 0\nl 1/x 2\n", 3,
       "the corner \"1/x\" is not of the form v, v/vt, v/vt/vn or v//vn"},
      {"v 0 0 0\nv 1 0 0\nl /1 2\n", 3,
       "the corner \"/1\" is not of the form v, v/vt, v/vt/vn or v//vn"},
      {"v 0 0 0\nv 1 0 0\nl 99999999999999999999999 2\n", 3,
       "vertex 99999999999999999999999 is not defined; 2 vertices so far"},
      // A joined line is reported by its first line.
      {"v 0 0 0\nv 1 0 0\nl 1 \\\n 3\n", 3, "vertex 3 is not defined; 2 vertices so far"},
      {"v 0 0 0\n# only comments and vertices\n", 0,
       "the model is a point cloud: it has vertices but no faces or lines, so no edges to draw"},
      {"# nothing\n", 0, "the model has no faces or lines, so no edges to draw"},
      {"v 1 1 1\nv 1 1 1\nl 1 2\n", 0,
       "every line of the model runs from a point to itself, so there are no edges to draw"},
      {"v 0 0 0\nv 1 1 1\nv 2 2 2\nf 1 2 3\nf 1 1 2\n", 0,
       "every face of the model is degenerate (its corners lie on one line), so there are no "
       "edges to draw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ModelText model;
    ImportError error;
    EXPECT_FALSE(Import(c.text, model, error));
    EXPECT_EQ(error.Line, c.line);
    EXPECT_EQ(error.Message, c.message);
  }
}

TEST(ObjImportTest, JoinedLinesAndCarriageReturnsRead) {
  ModelText model;
  ImportError error;
  ASSERT_TRUE(Import("v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 \\\r\n 2 3\r\n", model, error))
      << error.Line << ": " << error.Message;
  EXPECT_EQ(model.Edges.size(), 3u);
}

// Whatever the text, an import that succeeds gives a model an object file holds, and one that
// fails says why; nothing else happens (the sanitizer build checks the rest).
TEST(ObjImportTest, AnyTextGivesAModelThatFitsOrAReason) {
  // Lines of elements with corners that are mostly sound, and now and then something odd.
  const std::vector<std::string> elements = {"v", "f", "f", "l", "l", "vt", "#", "g", "\\"};
  const std::vector<std::string> words = {"1",    "2",     "3",  "4",       "-1",  "-2",     "2/1",
                                          "3//2", "1/1/1", "0",  "9",       "1.5", "-7e-40", "1e38",
                                          "x",    "/",     "//", "1/2/3/4", "\\",  "#"};
  std::mt19937 random(20240601);
  int imported = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // Vertices first, so that the corners refer to something.
    const int vertices = static_cast<int>(random() % 8);
    for (int i = 0; i < vertices; ++i) {
      text += "v " + std::to_string(random() % 5) + " 1 " + std::to_string(i) + "\n";
    }
    for (int line = 0, lines = static_cast<int>(random() % 6); line < lines; ++line) {
      text += elements[random() % elements.size()];
      for (int i = 0, n = static_cast<int>(random() % 6); i < n; ++i) {
        text += " " + words[random() % (random() % 4 == 0 ? words.size() : 8)];
      }
      text += random() % 8 == 0 ? "\r\n" : "\n";
    }
    ModelText model;
    ImportError error;
    if (!Import(text, model, error)) {
      EXPECT_FALSE(error.Message.empty()) << text;
      continue;
    }
    ++imported;
    ASSERT_GE(model.Edges.size(), 1u) << text;
    ASSERT_LE(model.Vertices.size(), 40u) << text;
    ASSERT_LE(model.Edges.size(), 70u) << text;
    ModelText back;
    ModelTextError backError;
    EXPECT_TRUE(ModelFromFileBytes(ModelFileBytes(model), back, backError)) << backError.Message;
    std::set<std::pair<int32_t, int32_t>> seen;
    for (const auto& edge : model.Edges) {
      const int32_t a = edge[0].Trunc(), b = edge[1].Trunc();
      EXPECT_NE(a, b) << text;
      EXPECT_TRUE(seen.insert({std::min(a, b), std::max(a, b)}).second) << text;
    }
  }
  EXPECT_GT(imported, 50);
}

// The limits are where they are stated to be: so many vertices read, one more refused with
// the limit named; and a g line of the most names lists each of them with its counts.
TEST(ObjImportTest, TheLimitsAreWhereTheyAreStated) {
  std::string vertices;
  for (size_t i = 0; i < MaxObjVertices; ++i) vertices += "v 0 0 0\n";
  Mesh mesh;
  ImportError error;
  EXPECT_TRUE(ParseObj(vertices, {}, mesh, error)) << error.Message;
  EXPECT_EQ(mesh.Points.size(), MaxObjVertices);
  vertices += "v 0 0 0\n";
  EXPECT_FALSE(ParseObj(vertices, {}, mesh, error));
  EXPECT_EQ(error.Line, static_cast<int>(MaxObjVertices) + 1);
  EXPECT_EQ(error.Message, "more than 1000000 vertices");

  std::string names;
  for (size_t i = 0; i < MaxObjGroupNames; ++i) names += " g" + std::to_string(i);
  const std::string faces = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\nf 1 2 4\n";
  ASSERT_TRUE(ParseObj("g" + names + "\n" + faces, {}, mesh, error)) << error.Message;
  ASSERT_EQ(mesh.Objects.size(), MaxObjGroupNames);
  for (const NamedObject& group : mesh.Objects) {
    EXPECT_EQ(group.Points, 4u);
    EXPECT_EQ(group.Faces, 2u);
  }
  EXPECT_FALSE(ParseObj("g" + names + " one-more\n" + faces, {}, mesh, error));
  EXPECT_EQ(error.Line, 1);
  EXPECT_EQ(error.Message, "a g line names more than 64 groups");
}

// A polygon of very many corners is fitted as the round ring it is, and told as such when it
// is refused without --fit (bench/ObjImportBench.cpp measures how its time grows).
TEST(ObjImportTest, AGiantPolygonIsFittedAsARing) {
  std::string text;
  constexpr int corners = 20000;
  for (int i = 0; i < corners; ++i) {
    const double angle = 2 * M_PI * i / corners;
    text += "v " + std::to_string(100 * std::cos(angle)) + " " +
            std::to_string(100 * std::sin(angle)) + " 0\n";
  }
  text += "f";
  for (int i = 1; i <= corners; ++i) {
    text += ' ';
    text += std::to_string(i);
  }
  text += '\n';
  ModelText model;
  ImportReport report;
  ImportError error;
  ImportOptions options;
  options.FitLimits = true;
  ASSERT_TRUE(ImportModel(ImporterFor("model.obj"), text, options, model, report, error))
      << error.Message;
  EXPECT_LE(model.Vertices.size(), MaxVertices);
  EXPECT_GE(model.Vertices.size(), 16u);
  // A ring: as many edges as vertices, no chord across it.
  EXPECT_EQ(model.Edges.size(), model.Vertices.size());
  EXPECT_LT(report.Fit.Deviation.Largest, 0.01);
  EXPECT_FALSE(Import(text, model, error));
  EXPECT_NE(error.Message.find("; --fit makes it "), std::string::npos) << error.Message;
}

// Vertices are numbered as the model's v lines number them, not as the edges meet them, so
// a model exported from an object file comes back with the same numbers.
TEST(ObjImportTest, VerticesKeepTheOrderOfTheirLines) {
  constexpr const char* text = "v 0 0 0\nv 1 0 0\nv 2 0 0\nl 3 1\n";
  ModelText model;
  ImportError error;
  ASSERT_TRUE(Import(text, model, error)) << error.Line << ": " << error.Message;
  ASSERT_EQ(model.Vertices.size(), 2u);
  EXPECT_EQ(model.Vertices[0], (Point3D{0, 0, 0}));
  EXPECT_EQ(model.Vertices[1], (Point3D{2, 0, 0}));
  ASSERT_EQ(model.Edges.size(), 1u);
  EXPECT_EQ(model.Edges[0], (std::array<Float48, 2>{2, 1}));
}

}  // namespace
