// The demo's scene with the shipped models on the headless screen: the stretches, what must
// hold of every frame, and the exact pixels of frames 1, 2 and 90.
#include "Scene.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "Graph.h"
#include "Raster.h"
#include "Start.h"

namespace {

const char* const Banner = "Press a key to stop...";

class SceneTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartHeadlessGraphics(); }
  static void TearDownTestSuite() { CloseGraph(); }

  void SetUp() override {
    ASSERT_NE(GraphFramebuffer(), nullptr);
    // A fresh screen with the banner, as the main entry leaves it.
    CloseGraph();
    StartHeadlessGraphics();
    SetColor(15);
    OutTextXY(10, 10, Banner);
  }

  // The scene of the shipped models, in MaxColor as the demo makes it.
  static DemoScene ShippedScene() {
    return DemoScene(std::string(WIREDEMO_DATA) + "/OBJ1.3DD",
                     std::string(WIREDEMO_DATA) + "/OBJ2.3DD", MaxColor);
  }
};

const Framebuffer& Screen() { return *GraphFramebuffer(); }

// FNV-1a over every pixel: any change of any pixel changes it.
uint64_t Checksum(const Framebuffer& frame) {
  uint64_t hash = 14695981039346656037ull;
  for (const uint8_t pixel : frame.Pixels) {
    hash ^= pixel;
    hash *= 1099511628211ull;
  }
  return hash;
}

bool OnScreen(const ScreenPoint& p) {
  return p.X >= 0 && p.X < Framebuffer::Width && p.Y >= 0 && p.Y < Framebuffer::Height;
}

// Adds the object's last drawn image to `frame` in colour 1.
void DrawImage(WireObject& object, Framebuffer& frame) {
  for (int i = 0; i < object.EdgeCount; ++i) {
    const ScreenPoint& from = object.ScreenPoints[object.Edges[i].From - 1];
    const ScreenPoint& to = object.ScreenPoints[object.Edges[i].To - 1];
    DrawLine(frame, from.X, from.Y, to.X, to.Y, 1);
  }
}

void ExpectEndPointsLit(WireObject& object) {
  for (int i = 0; i < object.EdgeCount; ++i) {
    for (const int16_t end : {object.Edges[i].From, object.Edges[i].To}) {
      const ScreenPoint& p = object.ScreenPoints[end - 1];
      if (OnScreen(p)) {
        ASSERT_EQ(Screen().At(p.X, p.Y), 15) << "edge " << i + 1;
      }
    }
  }
}

TEST_F(SceneTest, SetUpStretchesBothModelsAndCentresThemOnTheOrigin) {
  DemoScene scene = ShippedScene();
  ASSERT_EQ(scene.SetUp(), FileOk);
  EXPECT_EQ(scene.Object1.Color, 15);
  const Float48::Bytes onePointSeven{0x81, 0x9A, 0x99, 0x99, 0x99, 0x59};
  const Float48::Bytes onePointFive{0x81, 0, 0, 0, 0, 0x40};
  EXPECT_EQ(scene.Object1.Transform.M[0].ToBytes(), onePointFive);
  EXPECT_EQ(scene.Object1.Transform.M[4].ToBytes(), onePointSeven);
  EXPECT_EQ(scene.Object1.Transform.M[8].ToBytes(), onePointFive);
  EXPECT_EQ(scene.Object2.Transform.M[0], Float48(1));
  EXPECT_EQ(scene.Object2.Transform.M[4].ToBytes(), onePointFive);
  for (const WireObject* object : {&scene.Object1, &scene.Object2}) {
    for (const Float48 c : {object->Position.X, object->Position.Y, object->Position.Z}) {
      EXPECT_LE(c.ToLongDouble(), 0.5L);
      EXPECT_GE(c.ToLongDouble(), -0.5L);
    }
    EXPECT_FALSE(object->Projected);
  }
}

TEST_F(SceneTest, FramesEraseThePreviousImageAndDrawTheNewOne) {
  Framebuffer banner;
  DrawText(banner, 10, 10, Banner, 15);
  ASSERT_EQ(Screen().Pixels, banner.Pixels);

  DemoScene scene = ShippedScene();
  ASSERT_EQ(scene.SetUp(), FileOk);
  Framebuffer erasedSoFar;
  // Checksums of frames that were looked at and found right. A change that is meant to move
  // pixels must be looked at again before these are replaced.
  const struct {
    int frame;
    uint64_t checksum;
  } stored[] = {{1, 0x12248636c01d3c5e}, {2, 0x233a61c751cc9f00}, {90, 0x3050a72c29e39fb3}};
  size_t next = 0;
  for (int frame = 1; frame <= 90; ++frame) {
    SCOPED_TRACE(frame);
    DrawImage(scene.Object1, erasedSoFar);
    DrawImage(scene.Object2, erasedSoFar);
    scene.Turn();
    scene.Erase();
    // Nothing is left but the banner, less what the erases crossed.
    for (size_t i = 0; i < banner.Pixels.size(); ++i) {
      const bool kept = banner.Pixels[i] != 0 && erasedSoFar.Pixels[i] == 0;
      if (kept) {
        ASSERT_EQ(Screen().Pixels[i], 15) << "pixel " << i;
      } else if (banner.Pixels[i] == 0) {
        ASSERT_EQ(Screen().Pixels[i], 0) << "pixel " << i;
      }
    }
    scene.Draw();
    EXPECT_TRUE(scene.Object1.Projected);
    EXPECT_TRUE(scene.Object2.Projected);
    ExpectEndPointsLit(scene.Object1);
    ExpectEndPointsLit(scene.Object2);
    if (next < std::size(stored) && stored[next].frame == frame) {
      EXPECT_EQ(Checksum(Screen()), stored[next].checksum) << std::hex << Checksum(Screen());
      ++next;
    }
  }
}

TEST_F(SceneTest, ObjectsWithoutEdgesNeverDraw) {
  Framebuffer banner;
  DrawText(banner, 10, 10, Banner, 15);
  const std::string dir = ::testing::TempDir();
  for (const char* name : {"edgeless1.3DD", "edgeless2.3DD"}) {
    // Two vertices and no edges, then an empty model.
    const Float48 values[] = {2, 0, 0, 0, 10, 20, 30, 0};
    std::ofstream out(dir + name, std::ios::binary);
    const int count = std::string(name) == "edgeless1.3DD" ? 8 : 2;
    for (int i = 0; i < count; ++i) {
      const auto record = (count == 2 ? Float48() : values[i]).ToBytes();
      out.write(reinterpret_cast<const char*>(record.data()), 6);
    }
  }
  DemoScene scene(dir + "edgeless1.3DD", dir + "edgeless2.3DD", MaxColor);
  ASSERT_EQ(scene.SetUp(), FileOk);
  EXPECT_EQ(scene.Object1.VertexCount, 2);
  for (int frame = 1; frame <= 3; ++frame) scene.Frame();
  EXPECT_EQ(Screen().Pixels, banner.Pixels);
  EXPECT_FALSE(scene.Object1.Projected) << "Draw returned before projecting";
}

// The shipped models never reach the banner, so it stays whole.
TEST_F(SceneTest, TheShippedModelsLeaveTheBannerWhole) {
  Framebuffer banner;
  DrawText(banner, 10, 10, Banner, 15);
  DemoScene scene = ShippedScene();
  ASSERT_EQ(scene.SetUp(), FileOk);
  for (int frame = 1; frame <= 360; ++frame) {
    scene.Frame();
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 200; ++x) ASSERT_EQ(Screen().At(x, y), banner.At(x, y)) << frame;
    }
  }
}

}  // namespace
