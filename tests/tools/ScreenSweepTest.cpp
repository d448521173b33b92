// Sweeps through a turn against the demo's own frames, the shipped models' sweeps, and sizing a
// model for a slot.
#include "ScreenSweep.h"

#include <gtest/gtest.h>

#include "Graph.h"
#include "ObjectFileReport.h"
#include "Start.h"
#include "ToolTesting.h"

namespace {

class ScreenSweepTest : public ::testing::Test {
 protected:
  void SetUp() override { StartHeadlessGraphics(); }
  void TearDown() override { CloseGraph(); }
};

ModelText Shipped(const char* name) {
  return ExamineObjectFile(ReadBytes(std::string(WIREDEMO_DATA) + "/" + name)).Model;
}

// The lit pixels of every frame of the demo's scene with the model in the slot (the other slot
// left empty), as one rectangle.
ScreenSweep DrawnSweep(const ModelText& model, DemoSlot slot) {
  WireObject object = ObjectOfModel(model);
  PlaceInSlot(object, slot);
  ScreenSweep sweep;
  bool first = true;
  for (int frame = 1; frame <= TurnFrames; ++frame) {
    TurnInSlot(object, slot);
    object.Projected = true;
    object.Hide();
    object.Projected = false;
    object.Show();
    const Framebuffer& screen = *GraphFramebuffer();
    for (int y = 0; y < Framebuffer::Height; ++y) {
      for (int x = 0; x < Framebuffer::Width; ++x) {
        if (screen.At(x, y) == 0) continue;
        if (first) {
          sweep = {x, y, x, y, false};
          first = false;
        }
        sweep.Left = std::min(sweep.Left, x);
        sweep.Right = std::max(sweep.Right, x);
        sweep.Top = std::min(sweep.Top, y);
        sweep.Bottom = std::max(sweep.Bottom, y);
      }
    }
  }
  return sweep;
}

TEST_F(ScreenSweepTest, TheShippedModelsSweepWhatTheirFramesDraw) {
  for (const auto& [name, slot] :
       {std::pair{"OBJ1.3DD", DemoSlot::Object1}, std::pair{"OBJ2.3DD", DemoSlot::Object2}}) {
    SCOPED_TRACE(name);
    const ScreenSweep swept = SweepOfTurn(ObjectOfModel(Shipped(name)), slot);
    const ScreenSweep drawn = DrawnSweep(Shipped(name), slot);
    const ScreenSweep shipped = ShippedSweep(slot);
    EXPECT_TRUE(swept.OnScreen());
    for (const ScreenSweep& other : {drawn, shipped}) {
      EXPECT_EQ(swept.Left, other.Left);
      EXPECT_EQ(swept.Top, other.Top);
      EXPECT_EQ(swept.Right, other.Right);
      EXPECT_EQ(swept.Bottom, other.Bottom);
    }
  }
}

// A cube of the given half side about the origin, its twelve edges.
ModelText Cube(int32_t half) {
  ModelText cube;
  for (int i = 0; i < 8; ++i) {
    cube.Vertices.push_back({Float48(i & 1 ? half : -half), Float48(i & 2 ? half : -half),
                             Float48(i & 4 ? half : -half)});
  }
  for (int i = 0; i < 8; ++i) {
    for (const int bit : {1, 2, 4}) {
      if (!(i & bit)) cube.Edges.push_back({Float48(i + 1), Float48((i | bit) + 1)});
    }
  }
  cube.VertexCount = Float48(8);
  cube.EdgeCount = Float48(12);
  return cube;
}

// Drawn frame by frame as the demo draws the slot, a model sized for the slot stays inside the
// screen's edges through the whole turn and is as wide or as high as the shipped model there.
TEST_F(ScreenSweepTest, AModelSizedForASlotFillsTheShippedModelsRoomOnTheScreen) {
  for (const DemoSlot slot : {DemoSlot::Object1, DemoSlot::Object2}) {
    SCOPED_TRACE(SlotName(slot));
    ModelText model = Cube(1);
    std::string error;
    ASSERT_TRUE(SizeForSlot(model, slot, error)) << error;
    const ScreenSweep drawn = DrawnSweep(model, slot);
    const ScreenSweep shipped =
        DrawnSweep(Shipped(slot == DemoSlot::Object1 ? "OBJ1.3DD" : "OBJ2.3DD"), slot);
    EXPECT_GT(drawn.Left, 0);
    EXPECT_GT(drawn.Top, 0);
    EXPECT_LT(drawn.Right, Framebuffer::Width - 1);
    EXPECT_LT(drawn.Bottom, Framebuffer::Height - 1);
    EXPECT_LE(drawn.Width(), shipped.Width());
    EXPECT_LE(drawn.Height(), shipped.Height());
    EXPECT_TRUE(drawn.Width() >= shipped.Width() - 2 || drawn.Height() >= shipped.Height() - 2);
  }
  ModelText point = Cube(0);
  std::string error;
  EXPECT_FALSE(SizeForSlot(point, DemoSlot::Object1, error));
  EXPECT_EQ(error, "the model's vertices all lie on one point, so it has no size");
}

// What info says of a model for each slot: nothing amiss for the shipped models in their own
// slots, and a warning for one too small to see, one that leaves the screen and one that comes
// to the viewer's eye.
TEST_F(ScreenSweepTest, SweepsWarnOfModelsTooSmallOrTooLargeForTheScreen) {
  const auto warnings = [](std::string_view name, const ModelText& model) {
    std::vector<std::string> found;
    for (const auto& [label, text] : DescribeSweeps(name, model)) {
      if (label == "warning") found.push_back(text);
    }
    return found;
  };
  using Texts = std::vector<std::string>;
  const std::string remedy = "; 'wire3dd import --for ";
  EXPECT_EQ(warnings("data/OBJ1.3DD", Shipped("OBJ1.3DD")), Texts{});
  EXPECT_EQ(warnings("obj2.3dd", Shipped("OBJ2.3DD")), Texts{});
  EXPECT_EQ(
      warnings("CUBE.3DD", Cube(1)),
      (Texts{
          "as obj1 it is at most 3 pixels across" + remedy + "obj1' sizes a model for the slot",
          "as obj2 it is at most 3 pixels across" + remedy + "obj2' sizes a model for the slot"}));
  // The second model's size stretched as the first: wider than the screen as it tumbles.
  EXPECT_EQ(warnings("OBJ1.3DD", Shipped("OBJ2.3DD")),
            Texts{"as obj1 it leaves the screen" + remedy + "obj1' sizes a model for the slot"});
  EXPECT_EQ(warnings("OBJ1.3DD", Cube(235)), Texts{"as obj1 it shoots across the screen" + remedy +
                                                   "obj1' sizes a model for the slot"});
}

}  // namespace
