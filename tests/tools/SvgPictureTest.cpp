// SVG stills: the lines a wireframe draws, with the raster's own end points, written as SVG.
#include "SvgPicture.h"

#include <gtest/gtest.h>

#include "Graph.h"
#include "Start.h"
#include "ToolTesting.h"
#include "WireObject.h"

namespace {

TEST(SvgPictureTest, LinesRunFromPixelCentreToPixelCentreInThePaletteColours) {
  const std::string svg = SvgPicture({{0, 0, 639, 479, 15}, {-3, 5, 10, 12, 4}});
  EXPECT_EQ(svg,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"480\" "
            "viewBox=\"0 0 640 480\">\n"
            "<rect width=\"640\" height=\"480\" fill=\"#000000\"/>\n"
            "<line x1=\"0.5\" y1=\"0.5\" x2=\"639.5\" y2=\"479.5\" stroke=\"#FFFFFF\" "
            "stroke-width=\"1\" stroke-linecap=\"square\"/>\n"
            // Pixel -3 spans -3 to -2; red is AA 00 00 on a VGA card.
            "<line x1=\"-2.5\" y1=\"5.5\" x2=\"10.5\" y2=\"12.5\" stroke=\"#AA0000\" "
            "stroke-width=\"1\" stroke-linecap=\"square\"/>\n"
            "</svg>\n");
}

// A triangle with one edge to a vertex it does not have: the raster leaves that edge out, and
// so does the SVG; the other ends are the pixels the raster lit.
TEST(SvgPictureTest, WireframeLinesAreTheEdgesDrawWithItsScreenPoints) {
  StartHeadlessGraphics();
  WireObject model("unused", 15);
  model.VertexCount = 3;
  model.Vertices[0] = {0, 0, 0};
  model.Vertices[1] = {100, 0, 0};
  model.Vertices[2] = {0, 100, 0};
  model.EdgeCount = 4;
  model.Edges[0] = {1, 2};
  model.Edges[1] = {2, 3};
  model.Edges[2] = {3, 9};
  model.Edges[3] = {3, 1};
  model.Show();

  const std::vector<SvgLine> lines = WireframeLines(model, 15);
  ASSERT_EQ(lines.size(), 3u);
  // (0, 0, 0) lands on the screen centre, (100, 0, 0) 64 pixels right, (0, 100, 0) 48 up.
  const int16_t expected[3][4] = {{319, 239, 383, 239}, {383, 239, 319, 191}, {319, 191, 319, 239}};
  const Framebuffer& screen = *GraphFramebuffer();
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].X1, expected[i][0]);
    EXPECT_EQ(lines[i].Y1, expected[i][1]);
    EXPECT_EQ(lines[i].X2, expected[i][2]);
    EXPECT_EQ(lines[i].Y2, expected[i][3]);
    EXPECT_EQ(lines[i].Color, 15);
    EXPECT_EQ(screen.At(lines[i].X1, lines[i].Y1), 15);
    EXPECT_EQ(screen.At(lines[i].X2, lines[i].Y2), 15);
  }
  CloseGraph();

  model.EdgeCount = 0;
  EXPECT_TRUE(WireframeLines(model, 15).empty());
}

}  // namespace
