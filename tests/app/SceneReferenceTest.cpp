// The demo's picture against a reference of its own: the test reads the object files by their
// layout, sets both models up and turns them with its own Float48 arithmetic in the order the
// rules give, rasterises every edge by the nearest-pixel rule, and requires the screen after
// every frame to be exactly the banner and the union of that frame's edges. Both objects are
// erased before either is drawn, so nothing of one frame's images may be missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Float48Testing.h"
#include "Graph.h"
#include "Projection.h"
#include "Scene.h"
#include "SceneReference.h"
#include "Start.h"

namespace {

constexpr int W = Framebuffer::Width;
constexpr int H = Framebuffer::Height;
const char* const Banner = "Press a key to stop...";
// The banner's box: 22 characters of 8 x 8 pixels from (10, 10).
constexpr int BannerRight = 10 + 22 * 8, BannerBottom = 10 + 8;

class SceneReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartHeadlessGraphics();
    ASSERT_NE(GraphFramebuffer(), nullptr);
    ASSERT_EQ(MaxX, 639);
    ASSERT_EQ(MaxY, 479);
    SetColor(15);
    OutTextXY(10, 10, Banner);
  }
  void TearDown() override { CloseGraph(); }

  // Runs the demo's scene on the two files for 360 frames and compares every frame with the
  // reference. Returns how many frames had images of the two objects that share pixels.
  int ExpectFramesMatchTheReference(const std::string& file1, const std::string& file2) {
    reference::DemoPair pair(reference::ReadModel(file1), reference::ReadModel(file2));
    const auto banner = std::make_unique<Framebuffer>(*GraphFramebuffer());

    DemoScene scene(file1, file2, MaxColor);
    EXPECT_EQ(scene.SetUp(), FileOk);
    int crossings = 0;
    for (int frame = 1; frame <= 360; ++frame) {
      scene.Frame();
      pair.Frame();
      auto image1 = std::make_unique<Framebuffer>(), image2 = std::make_unique<Framebuffer>();
      reference::DrawEdges(*image1, pair.Object1, 1);
      reference::DrawEdges(*image2, pair.Object2, 1);
      bool crossed = false;
      for (int i = 0; i < W * H; ++i) {
        const bool lit1 = image1->Pixels[i] != 0, lit2 = image2->Pixels[i] != 0;
        // The images stay clear of the banner, so the screen is the banner plus the images.
        if ((lit1 || lit2) && i % W < BannerRight && i / W < BannerBottom) {
          ADD_FAILURE() << "frame " << frame << ": an image reaches the banner";
        }
        crossed = crossed || (lit1 && lit2);
      }
      crossings += crossed ? 1 : 0;
      const auto expected = pair.Screen(*banner);
      const Framebuffer& screen = *GraphFramebuffer();
      if (screen.Pixels != expected->Pixels) {
        std::ostringstream wrong;
        int count = 0;
        for (int i = 0; i < W * H; ++i) {
          if (screen.Pixels[i] == expected->Pixels[i]) continue;
          if (++count <= 8) {
            wrong << " (" << i % W << "," << i / W << ") is " << int{screen.Pixels[i]} << " not "
                  << int{expected->Pixels[i]} << ";";
          }
        }
        ADD_FAILURE() << "frame " << frame << ": " << count << " pixels wrong:" << wrong.str();
        return crossings;
      }
    }
    return crossings;
  }
};

TEST_F(SceneReferenceTest, TheShippedModelsDrawExactlyTheirEdges) {
  const std::string data = WIREDEMO_DATA;
  EXPECT_GT(ExpectFramesMatchTheReference(data + "/OBJ1.3DD", data + "/OBJ2.3DD"), 0);
}

// Two models of whole and fractional coordinates, off the origin, whose images cross in
// nearly every frame: where one is erased across the other's new image, pixels go missing.
TEST_F(SceneReferenceTest, ModelsWhoseImagesCrossDrawExactlyTheirEdges) {
  const std::string dir = ::testing::TempDir();
  using reference::WriteModel;
  const auto p = [](const char* x, const char* y, const char* z) {
    return Point3D{Decimal(x), Decimal(y), Decimal(z)};
  };
  const std::vector<std::array<int, 2>> pyramid = {{1, 2}, {2, 3}, {3, 4}, {4, 1},
                                                   {1, 5}, {2, 5}, {3, 5}, {4, 5}};
  // A wide pyramid lying across the screen, and a tall one standing in its way.
  WriteModel(dir + "wide.3DD",
             {{p("-160.5", "-60", "20"), p("150", "-70.25", "-30"), p("140", "80", "10"),
               p("-150", "65.5", "40"), p("12.75", "3", "60.5")},
              pyramid});
  WriteModel(dir + "tall.3DD",
             {{p("-60", "-110", "-25"), p("65", "-100.5", "15"), p("70", "105", "-10"),
               p("-55.25", "110", "30"), p("5", "-5", "-50.125")},
              pyramid});
  EXPECT_GT(ExpectFramesMatchTheReference(dir + "wide.3DD", dir + "tall.3DD"), 300);
}

}  // namespace
