// The scene object's own operations, on a wireframe: moving in whole units, scaling and
// turning about the position, the axis values that select nothing, showing and hiding, and
// loading and saving around the file body.
#include "SceneObject.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <functional>
#include <iostream>

#include "Graph.h"
#include "SceneTesting.h"

// Starts empty, and Clear empties it again; SceneTest::SetUp calls Clear, so lines drawn in one
// test don't leak into the next.
std::vector<LineCall> GraphRecorder::Lines;
// Holds the colour of the last SetColor call. It starts at 0xFFFF, the value Clear puts back, so a
// line drawn before any SetColor is recorded with that value and not with a stale colour.
uint16_t GraphRecorder::Color = 0xFFFF;

void SetColor(uint16_t color) { GraphRecorder::Color = color; }
// Stamps each line with the current colour, so a recorded line depends on the SetColor call before
// it, as on a real screen.
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  GraphRecorder::Lines.push_back({GraphRecorder::Color, x1, y1, x2, y2});
}

namespace {

// Records the calls that other operations make through dispatch.
class SpyObject : public WireObject {
 public:
  using WireObject::WireObject;
  std::vector<std::array<int16_t, 3>> Moves;
  // Notes the step, then passes it on to the real MoveBy, so that a test can check both the
  // arguments and their effect on the transform and the position.
  void MoveBy(int16_t dx, int16_t dy, int16_t dz) override {
    Moves.push_back({dx, dy, dz});
    WireObject::MoveBy(dx, dy, dz);
  }
};

using SceneObjectTest = SceneTest;

// Elements 9 to 11 of the matrix hold its translation. On an object whose transform was the
// identity, they equal the sum of the moves made since.
Point3D Translation(const TransformMatrix& m) { return {m.M[9], m.M[10], m.M[11]}; }

// For results of a rotation, which need not come out exact; the tests whose values are exact
// compare with == instead.
void ExpectNear(const Point3D& p, double x, double y, double z) {
  EXPECT_NEAR(static_cast<double>(p.X.ToLongDouble()), x, 1e-9);
  EXPECT_NEAR(static_cast<double>(p.Y.ToLongDouble()), y, 1e-9);
  EXPECT_NEAR(static_cast<double>(p.Z.ToLongDouble()), z, 1e-9);
}

// MoveTo rounds the distance on each axis to a whole number, halves away from zero, and makes one
// MoveBy call with the three steps. From 10.25 to 0 the distance is -10.25, the step -10 and the
// end 0.25, so the object can stop up to half a unit short of its target or past it. A distance of
// 70000 does not fit in 16 bits and becomes 70000 - 65536 = 4464.
TEST_F(SceneObjectTest, MoveToStepsInWholeUnitsThroughMoveBy) {
  struct Case {
    const char* name;
    Point3D from, to;
    std::array<int16_t, 3> moves;
    // The start plus the whole steps, which need not be the target.
    Point3D after;
  } cases[] = {
      {"halves and quarters",
       {Decimal("10.25"), Decimal("-3.75"), Decimal("0.5")},
       Origin,
       {-10, 4, -1},
       {Decimal("0.25"), Decimal("0.25"), Decimal("-0.5")}},
      {"halves away from zero, a step cut to 16 bits",
       Origin,
       {70000, Decimal("-2.5"), Decimal("0.5")},
       {4464, -3, 1},
       {4464, -3, 1}},
      // Each axis with a step whose whole part alone would be one unit short.
      {"rounded, not cut, along every axis",
       {Decimal("-0.75"), Decimal("2.625"), Decimal("-7.5")},
       Origin,
       {1, -3, 8},
       {Decimal("0.25"), Decimal("-0.375"), Decimal("0.5")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpyObject object("x", 15);
    object.Position = c.from;
    // Set beforehand, so that finding it false afterwards proves the move cleared it.
    object.Projected = true;
    object.MoveTo(c.to.X, c.to.Y, c.to.Z);
    ASSERT_EQ(object.Moves.size(), 1u);
    EXPECT_EQ(object.Moves[0], c.moves);
    // Position was assigned directly and the transform is still the identity, so the translation
    // shows the steps alone and not the starting position.
    EXPECT_EQ(Translation(object.Transform), (Point3D{c.moves[0], c.moves[1], c.moves[2]}));
    EXPECT_EQ(object.Position, c.after);
    EXPECT_FALSE(object.Projected);
  }
}

// The position is the fixed point of the turn. Seen from (100, 0, 0) the origin lies at (-100, 0,
// 0); 90 degrees about Y takes that to (0, 0, 100), and adding the position back gives (100, 0,
// 100).
TEST_F(SceneObjectTest, RotateAxisTurnsAboutThePosition) {
  WireObject object("x", 15);
  object.Position = {100, 0, 0};
  object.RotateAxis(AxisY, 90);
  ExpectNear(object.Transform.TransformPoint({100, 0, 0}), 100, 0, 0);
  ExpectNear(object.Transform.TransformPoint(Origin), 100, 0, 100);
  EXPECT_EQ(object.Position, (Point3D{100, 0, 0}));
}

// Seen from the position (5, 10, 15) the origin lies at (-5, -10, -15). Doubled, that is (-10,
// -20, -30), and with the position added back (-5, -10, -15). ScaleAxis then works on top of this
// transform: z is 30 below the position, half of that is 15, and 15 - 15 gives 0.
TEST_F(SceneObjectTest, ScaleActsAboutThePosition) {
  WireObject object("x", 15);
  object.Position = {5, 10, 15};
  object.Scale(2, 2, 2);
  EXPECT_EQ(object.Transform.TransformPoint({5, 10, 15}), (Point3D{5, 10, 15}));
  EXPECT_EQ(object.Transform.TransformPoint(Origin), (Point3D{-5, -10, -15}));
  object.ScaleAxis(AxisZ, Decimal("0.5"));
  EXPECT_EQ(object.Transform.TransformPoint(Origin), (Point3D{-5, -10, 0}));
}

// The two translations about a position of exact values cancel exactly, so what is left is the
// identity.
TEST_F(SceneObjectTest, AnAxisOf3ChangesNothingButStillClearsProjected) {
  const Axis none = 3;
  const TransformMatrix identity;
  // The plus turns each lambda into a plain function pointer, which gives the list a single
  // element type. That works only while the lambdas capture nothing; none is a constant, so they
  // can use it without a capture.
  const auto operations = {
      +[](WireObject& o) { o.ScaleAxis(none, 2); },
      +[](WireObject& o) { o.RotateAxis(none, 90); },
      +[](WireObject& o) { o.MoveAxis(none, 7); },
  };
  for (const auto& operation : operations) {
    WireObject object("x", 15);
    object.Position = {Decimal("10.5"), -3, 7};
    object.Projected = true;
    operation(object);
    EXPECT_EQ(object.Transform.M, identity.M);
    EXPECT_EQ(object.Position, (Point3D{Decimal("10.5"), -3, 7}));
    EXPECT_FALSE(object.Projected);
  }
}

// Unlike MoveBy, whose steps are 16-bit integers, MoveAxis keeps the fraction.
TEST_F(SceneObjectTest, MoveAxisMovesTransformAndPositionTogether) {
  WireObject object("x", 15);
  object.MoveAxis(AxisY, Decimal("2.5"));
  EXPECT_EQ(Translation(object.Transform), (Point3D{0, Decimal("2.5"), 0}));
  EXPECT_EQ(object.Position, (Point3D{0, Decimal("2.5"), 0}));
}

// After a reset the transform is the identity while the position still includes the earlier moves,
// so the two no longer describe the same displacement.
TEST_F(SceneObjectTest, ResetTransformLeavesThePositionWhereItWasMoved) {
  WireObject object("x", 15);
  object.MoveBy(5, 0, 0);
  object.Projected = true;
  object.ResetTransform();
  EXPECT_EQ(object.Transform.M, TransformMatrix().M);
  EXPECT_EQ(object.Position, (Point3D{5, 0, 0}));
  EXPECT_FALSE(object.Projected);
}

TEST_F(SceneObjectTest, HideThenShowDrawsTheSameLinesFirstInColour0ThenInItsColour) {
  WireObject object("x", 9);
  MakeCube(object);
  object.Show();
  // Drops the lines of the first Show, leaving 12 from Hide at indexes 0 to 11 and 12 from the
  // second Show at 12 to 23.
  GraphRecorder::Clear();
  object.Hide();
  object.Show();
  ASSERT_EQ(GraphRecorder::Lines.size(), 24u);
  for (size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(GraphRecorder::Lines[i].Color, 0);
    // A copy, whose colour is set to 0 after it has been checked, so that the last comparison is
    // about the end points and their order alone.
    LineCall redrawn = GraphRecorder::Lines[i + 12];
    EXPECT_EQ(redrawn.Color, 9);
    redrawn.Color = 0;
    EXPECT_EQ(redrawn, GraphRecorder::Lines[i]);
  }
}

TEST_F(SceneObjectTest, LoadOfAFileThatCannotBeOpenedLeavesTheObjectAsItWas) {
  WireObject object(Path("missing.3dd"), 15);
  MakeCube(object);
  // Not the cube's centre, which is (0, 0, 0), so a failed load that still recomputed the centre
  // would be noticed.
  object.Position = {1, 2, 3};
  object.Projected = true;
  const WireObject before = object;
  EXPECT_EQ(object.Load(), FileNotFound);
  EXPECT_EQ(object.Position, before.Position);
  EXPECT_TRUE(object.Projected);
  EXPECT_EQ(object.VertexCount, 8);
  EXPECT_EQ(object.EdgeCount, 12);
  EXPECT_EQ(object.Vertices, before.Vertices);
  EXPECT_EQ(object.Edges, before.Edges);
}

TEST_F(SceneObjectTest, LoadComputesTheCentreAndClearsProjected) {
  // The values are the vertex count 2, the points (0, 0, 0) and (10, 20, 30), the edge count 1 and
  // the edge from 1 to 2. The centre lies halfway between the points.
  WriteValues("two.3dd", {2, 0, 0, 0, 10, 20, 30, 1, 1, 2});
  WireObject object(Path("two.3dd"), 15);
  object.Projected = true;
  EXPECT_EQ(object.Load(), FileOk);
  EXPECT_EQ(object.Position, (Point3D{5, 10, 15}));
  EXPECT_FALSE(object.Projected);
}

TEST_F(SceneObjectTest, TheFileNameIsCutTo255Characters) {
  const std::string longName(300, 'a');
  WireObject object(longName, 15);
  EXPECT_EQ(object.FileName.View(), longName.substr(0, 255));
}

// Under a file size limit the save cannot be written in full: it is dropped and the old file
// stays byte for byte as it was, with nothing left beside it.
TEST_F(SceneObjectTest, ASaveThatCannotBeWrittenInFullGives101AndLeavesTheOldFile) {
  const std::vector<uint8_t> old{0x81, 0, 0, 0, 0, 0, 0x7F, 1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0};
  WriteBytes("target.3dd", old);
  const std::string path = Path("target.3dd");
  // The cube takes 300 bytes in records of 6, so a limit of 100 falls inside the 17th record, 4
  // bytes after the 96 that 16 whole ones fill.
  EXPECT_EQ(SaveCubeUnderSizeLimit(path, 100), WriteIncomplete);
  EXPECT_EQ(ReadBytes("target.3dd"), old);
  EXPECT_EQ(Names(), std::vector<std::string>{"target.3dd"});
}

// Save writes through the one safe replacement: a link stays a link and its file holds the saved
// model, and a device that takes nothing gives 101. Every other kind of name is the
// replacement's to keep (tests/platform/FileReplacementTest.cpp), and the codes of the record
// file's failures are RecordFileTest's. The full device is made in the folder with the numbers
// of the machine's; the machine's own is never written.
TEST_F(SceneObjectTest, SaveKeepsWhatTheNameStandsFor) {
  WireObject reference(Path("reference"), 15);
  MakeCube(reference);
  ASSERT_EQ(reference.Save(), FileOk);
  const std::vector<uint8_t> cube = ReadBytes("reference");
  ASSERT_EQ(cube.size(), 300u);
  const std::vector<uint8_t> old{0x81, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0};
  const auto kind = [&](const char* name) {
    struct stat info {};
    ::lstat(Path(name).c_str(), &info);
    return info.st_mode & S_IFMT;
  };

  struct Case {
    const char* name;
    std::function<bool()> prepare;  // false: cannot be made here
    const char* target;
    FileResult expected;
    std::function<void()> check;
    std::vector<std::string> names;
  } cases[] = {
      {"a link",
       [&] {
         WriteBytes("real.3dd", old);
         return ::symlink("real.3dd", Path("link.3dd").c_str()) == 0;
       },
       "link.3dd",
       FileOk,
       [&] {
         EXPECT_EQ(kind("link.3dd"), S_IFLNK);
         EXPECT_EQ(ReadBytes("real.3dd"), cube);
       },
       {"link.3dd", "real.3dd"}},
      {"a full device",
       [&] { return ::mknod(Path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0; },
       "full",
       WriteIncomplete,
       [&] { EXPECT_EQ(kind("full"), S_IFCHR); },
       {"full"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    if (!c.prepare()) {
      std::cout << "not made here: " << c.name << "\n";
      continue;
    }
    WireObject object(Path(c.target), 15);
    MakeCube(object);
    EXPECT_EQ(object.Save(), c.expected);
    c.check();
    EXPECT_EQ(Names(), c.names);
  }
}

}  // namespace
