// The wireframe on real object files in a temporary folder, and its lazy projection and
// drawing as the recorder sees them.
#include "WireObject.h"

#include "SceneTesting.h"

namespace {

using WireObjectTest = SceneTest;

// Checks how a wireframe is loaded, saved, projected, drawn and moved, with real files for the
// file results and GraphRecorder's list of lines for the drawing. CountingObject overrides the two
// virtual methods, counts the call and passes it on, so a test can tell how often the base class
// projected or moved without changing what it does. The drawing tests depend on the Projected
// flag: Show projects when it is false and reuses the stored screen points when it is true. Tests
// that draw more than once clear the recorder between passes, because its lines add up.
class CountingObject : public WireObject {
 public:
  using WireObject::WireObject;
  int Projections = 0;
  int Moves = 0;
  void Project() override {
    ++Projections;
    WireObject::Project();
  }
  void MoveTo(Float48 x, Float48 y, Float48 z) override {
    ++Moves;
    WireObject::MoveTo(x, y, z);
  }
};

TEST_F(WireObjectTest, ACubeSavedAndLoadedBackHasIdenticalTablesIn300Bytes) {
  // The size follows from the records of 6 bytes: 1 vertex count, 8 * 3 coordinates, 1 edge count
  // and 12 * 2 edge ends make 50 records, or 300 bytes.
  WireObject cube(Path("cube.3dd"), 15);
  MakeCube(cube);
  // 1.7 has no finite binary form, so it fills the mantissa bytes that the cube's simpler numbers
  // may leave at zero.
  cube.Vertices[3].Z = Decimal("1.7");
  ASSERT_EQ(cube.Save(), FileOk);
  const std::vector<uint8_t> bytes = ReadBytes("cube.3dd");
  ASSERT_EQ(bytes.size(), 300u);
  // The first byte is the exponent with a bias of 129: 0x84 is 132, and 2^(132 - 129) = 8 with an
  // empty mantissa.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6),
            (std::vector<uint8_t>{0x84, 0, 0, 0, 0, 0}))
      << "the count 8 comes first";
  EXPECT_EQ(Names(), std::vector<std::string>{"cube.3dd"});

  WireObject loaded(Path("cube.3dd"), 15);
  ASSERT_EQ(loaded.Load(), FileOk);
  EXPECT_EQ(loaded.VertexCount, 8);
  EXPECT_EQ(loaded.EdgeCount, 12);
  EXPECT_EQ(loaded.Vertices, cube.Vertices);
  EXPECT_EQ(loaded.Edges, cube.Edges);

  // Saving the loaded object again must give the same bytes, so no value is rounded on the way in
  // or out.
  ASSERT_EQ(loaded.Save(), FileOk);
  EXPECT_EQ(ReadBytes("cube.3dd"), bytes);
}

TEST_F(WireObjectTest, TwoZeroRecordsAreAnEmptyObjectCentredAtTheOrigin) {
  WriteValues("empty.3dd", {0, 0});
  WireObject object(Path("empty.3dd"), 15);
  // The object starts out full and away from the origin, so the zeros checked below can only come
  // from Load clearing what was there.
  MakeCube(object);
  object.Position = {1, 2, 3};
  EXPECT_EQ(object.Load(), FileOk);
  EXPECT_EQ(object.VertexCount, 0);
  EXPECT_EQ(object.EdgeCount, 0);
  EXPECT_EQ(object.Position, Origin);
}

TEST_F(WireObjectTest, CountsAndVertexNumbersAreTheWholePartsOfTheirValues) {
  // 3.9 announces 3 vertices, (0,0,0), (1,1,1) and (2,2,2), whose mean is (1,1,1). 1.5 announces 1
  // edge, and its ends 2.99 and 3.2 become 2 and 3. Rounding to nearest would ask for 4 vertices
  // instead. The 7 and 8 are left over.
  WriteValues("trunc.3dd", {Decimal("3.9"), 0, 0, 0, 1, 1, 1, 2, 2, 2, Decimal("1.5"),
                            Decimal("2.99"), Decimal("3.2"), 7, 8});
  WireObject object(Path("trunc.3dd"), 15);
  EXPECT_EQ(object.Load(), FileOk) << "the bytes after the last announced record are ignored";
  EXPECT_EQ(object.VertexCount, 3);
  EXPECT_EQ(object.EdgeCount, 1);
  EXPECT_EQ(object.Edges[0], (Edge{2, 3}));
  EXPECT_EQ(object.Position, (Point3D{1, 1, 1}));
}

TEST_F(WireObjectTest, AFileThatEndsEarlyGives100AndLeavesAnEmptyObject) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"no edge count",
       {0x81, 0, 0, 0, 0, 0, 0x81, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a record cut short", {0x81, 0, 0}},
  };
  // The second case holds the count 1 and one whole vertex, (1,0,0), and stops where the edge
  // count should begin. The third stops halfway through its first record. Both end in the same
  // state as the file of no bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes("short.3dd", c.bytes);
    WireObject object(Path("short.3dd"), 15);
    object.Position = {1, 2, 3};
    EXPECT_EQ(object.Load(), ReadPastEnd);
    EXPECT_EQ(object.VertexCount, 0);
    EXPECT_EQ(object.EdgeCount, 0);
    EXPECT_EQ(object.Position, Origin);
    EXPECT_FALSE(object.Projected);
  }
}

TEST_F(WireObjectTest, LoadGivesTheCodesOfFilesThatCannotBeOpened) {
  // A folder exists under its name but cannot be read as a file, which has to give a different
  // code from a name that is missing.
  std::filesystem::create_directory(dir_ / "folder");
  struct Case {
    const char* name;
    std::string path;
    FileResult expected;
  } cases[] = {
      {"missing file", Path("missing.3dd"), FileNotFound},
      {"missing folder", Path("nowhere/OBJ1.3DD"), PathNotFound},
      {"a folder", Path("folder"), AccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WireObject object(c.path, 15);
    EXPECT_EQ(object.Load(), c.expected);
  }
}

// A model that does not fit the tables is refused whole, whatever the rest of the file holds.
TEST_F(WireObjectTest, AModelThatDoesNotFitIsRefusedWith140) {
  // 1e30 is beyond even a 64-bit integer, so a count or edge end must be checked against its range
  // before it is turned into an integer.
  const Float48 huge = Decimal("1e30");
  struct Case {
    const char* name;
    std::vector<Float48> values;
  } cases[] = {
      {"41 vertices", {41}},
      {"71 edges", {0, 71}},
      {"-1 vertices", {-1, 0}},
      {"-1 edges", {0, -1}},
      {"edge end 0", {2, 0, 0, 0, 1, 1, 1, 1, 0, 1}},
      {"edge end N + 1", {2, 0, 0, 0, 1, 1, 1, 1, 1, 3}},
      {"a vertex count of 1e30", {huge, 0}},
      {"an edge count of -1e30", {0, -huge}},
      {"an edge end of 1e30", {1, 0, 0, 0, 1, 1, huge}},
      {"65536 vertices, 0 in 16 bits", {65536, 0}},
      {"256 vertices, 0 in 8 bits", {256, 0}},
      {"256 edges", {0, 256}},
  };
  // The files for 41 vertices and 71 edges end right after the count. Getting BadObjectFile there
  // and not ReadPastEnd shows that a count is judged before the records it announces are read.
  // 65536 and 256 would look like valid empty counts if they were first cut to 16 or 8 bits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes;
    for (const Float48 v : c.values) {
      const auto record = v.ToBytes();
      bytes.insert(bytes.end(), record.begin(), record.end());
    }
    WriteBytes("bad.3dd", bytes);
    WireObject object(Path("bad.3dd"), 15);
    MakeCube(object);
    EXPECT_EQ(object.Load(), BadObjectFile);
    EXPECT_EQ(object.VertexCount, 0);
    EXPECT_EQ(object.EdgeCount, 0);
    EXPECT_EQ(object.Position, Origin);
  }
}

TEST_F(WireObjectTest, ABlankFirstByteIsAZeroCount) {
  // An exponent byte of zero makes the whole value zero, whatever the five bytes after it hold.
  // Both records here are therefore zero counts.
  WriteBytes("zeros.3dd", {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 2, 3, 4, 0x85});
  WireObject object(Path("zeros.3dd"), 15);
  EXPECT_EQ(object.Load(), FileOk);
  EXPECT_EQ(object.VertexCount, 0);
}

// Counts set by hand beyond the tables never lead outside them, and such an object is not
// saved, so no file is made that a load would refuse.
TEST_F(WireObjectTest, CountsBeyondTheTablesStayInsideThemAndAreNotSaved) {
  WireObject object(Path("big.3dd"), 15);
  MakeCube(object);
  object.VertexCount = 1000;
  object.EdgeCount = 1000;
  // The cube fills edges 0 to 11. Edge 20 joins the last two vertices of the table and is drawn,
  // which makes 13 lines; edge 21 ends at vertex 41 and is left out.
  object.Edges[20] = {39, 40};
  object.Edges[21] = {40, 41};
  object.Show();
  object.ComputeCenter();
  object.ApplyTransform();
  EXPECT_EQ(GraphRecorder::Lines.size(), 13u) << "edges to vertex 0 or beyond 40 are left out";
  EXPECT_EQ(object.Save(), BadObjectFile);
  // Save refuses the counts before it creates the file, so not even an empty one is left in the
  // folder.
  EXPECT_TRUE(Names().empty());
}

TEST_F(WireObjectTest, AnObjectWithoutEdgesOrVerticesDrawsNothingAndIsNotProjected) {
  struct Case {
    const char* name;
    int16_t vertices, edges;
  } cases[] = {{"8 vertices, 0 edges", 8, 0}, {"0 vertices, 12 edges", 0, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingObject object("x", 15);
    MakeCube(object);
    // MakeCube has filled both tables, so the count set to zero is the only thing that stops the
    // drawing.
    object.VertexCount = c.vertices;
    object.EdgeCount = c.edges;
    object.Show();
    object.Hide();
    EXPECT_TRUE(GraphRecorder::Lines.empty());
    EXPECT_EQ(object.Projections, 0);
    EXPECT_FALSE(object.Projected);
  }
}

TEST_F(WireObjectTest, DrawProjectsOnlyWhenTheProjectionIsStale) {
  CountingObject object("x", 15);
  MakeCube(object);
  object.Show();
  EXPECT_EQ(object.Projections, 1);
  EXPECT_TRUE(object.Projected);
  const std::vector<LineCall> first = GraphRecorder::Lines;
  // A recorded line is the colour followed by its two end points. Colour 15 is the one given to
  // the constructor.
  EXPECT_EQ(first[0], (LineCall{15, 266, 279, 372, 279}));

  // Turned directly with the flag left true, the old image is drawn again: that is the erase.
  object.Transform.RotateY(30);
  GraphRecorder::Clear();
  object.Show();
  EXPECT_EQ(object.Projections, 1);
  EXPECT_EQ(GraphRecorder::Lines, first);

  object.Projected = false;
  GraphRecorder::Clear();
  object.Show();
  EXPECT_EQ(object.Projections, 2);
  EXPECT_NE(GraphRecorder::Lines, first);
}

// Nothing has projected the screen points before the first Draw that projects; they start at
// zero, so an erase pass before it draws every edge as the single point (0, 0).
TEST_F(WireObjectTest, ScreenPointsStartAtZero) {
  WireObject object("x", 15);
  MakeCube(object);
  object.Projected = true;
  object.Hide();
  ASSERT_EQ(GraphRecorder::Lines.size(), 12u);
  // Hide draws in colour 0, and the other four zeros are the untouched screen points.
  for (const LineCall& line : GraphRecorder::Lines) EXPECT_EQ(line, (LineCall{0, 0, 0, 0, 0}));
}

TEST_F(WireObjectTest, ProjectMarksTheObjectProjectedEvenWithNoVertices) {
  WireObject object("x", 15);
  object.Project();
  EXPECT_TRUE(object.Projected);
}

// The mean of the vertices as the transform maps them: (0, 0, 0) goes to (100, 0, 7) and
// (10, 20, 30) to (120, 60, -23), so the centre is (110, 30, -8), not the model's (5, 10, 15).
TEST_F(WireObjectTest, TheCentreIsTheMeanOfTheTransformedVertices) {
  WireObject object("x", 15);
  object.VertexCount = 2;
  object.Vertices[0] = Origin;
  object.Vertices[1] = {10, 20, 30};
  // The steps apply in call order: x = 10 gives 10 * 2 + 100 = 120. Translating first would give
  // (10 + 100) * 2 = 220.
  object.Transform.Scale(2, 3, -1);
  object.Transform.Translate(100, 0, 7);
  object.Projected = true;
  object.ComputeCenter();
  EXPECT_EQ(object.Position, (Point3D{110, 30, -8}));
  EXPECT_TRUE(object.Projected) << "the centre leaves the projection as it was";
}

TEST_F(WireObjectTest, ApplyTransformBakesTheTransformIntoTheVertices) {
  CountingObject object("x", 15);
  object.VertexCount = 2;
  object.Vertices[0] = Origin;
  object.Vertices[1] = {10, 20, 30};
  // ApplyTransform works from Position, so the centre must be computed before it.
  object.ComputeCenter();
  EXPECT_EQ(object.Position, (Point3D{5, 10, 15}));
  object.Scale(2, 2, 2);
  object.ApplyTransform();
  EXPECT_EQ(object.Moves, 1) << "MoveTo is called through dispatch";
  // Each vertex ends as its offset from the old centre times the scale: x = 0 gives (0 - 5) * 2 =
  // -10 and x = 10 gives (10 - 5) * 2 = 10. The object is then centred on the origin with an
  // identity transform, so applying the transform again would not scale it twice.
  EXPECT_EQ(object.Vertices[0], (Point3D{-10, -20, -30}));
  EXPECT_EQ(object.Vertices[1], (Point3D{10, 20, 30}));
  EXPECT_EQ(object.Position, Origin);
  EXPECT_EQ(object.Transform.M, TransformMatrix().M);
  EXPECT_FALSE(object.Projected);
}

}  // namespace
