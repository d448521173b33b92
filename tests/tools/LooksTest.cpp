// The looks measure on models whose right figures a person knows: a box drawn by its edges
// looks like the box, a part of it does not, and lines away from the box's own are imprecise.
#include "Looks.h"

#include <gtest/gtest.h>

#include "Outline.h"

namespace {

// A box of quads, 2 x 1 x 1, off the origin so that the measure's own centring shows.
Mesh Box() {
  Mesh mesh;
  for (int i = 0; i < 8; ++i) {
    mesh.Points.push_back({10.0 + 2 * (i & 1), 5.0 + ((i >> 1) & 1), -3.0 + ((i >> 2) & 1)});
  }
  const uint32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& face : faces) mesh.AddFace(face);
  return mesh;
}

TEST(LooksTest, FiguresOrderWireframesAsALookerDoes) {
  const Mesh box = Box();
  const Wireframe edges = OutlineOf(box);
  ASSERT_EQ(edges.Edges.size(), 12u);
  Wireframe one = edges;
  one.Edges.resize(1);
  // The box's edges and a chord across every face: the chords add nothing.
  Wireframe hatched = edges;
  for (const auto& [a, b] :
       {std::array<uint32_t, 2>{0, 3}, {4, 7}, {0, 5}, {2, 7}, {0, 6}, {1, 7}}) {
    uint32_t from = 0, to = 0;
    for (uint32_t v = 0; v < edges.Vertices.size(); ++v) {
      if (edges.Vertices[v] == box.Points[a]) from = v;
      if (edges.Vertices[v] == box.Points[b]) to = v;
    }
    hatched.Edges.push_back({from, to});
  }
  const std::vector<LooksView> views = DemoViews();
  ASSERT_EQ(views.size(), 30u);
  const LooksReference looks(box, views);
  const LooksFigures whole = looks.Measure(edges);
  const LooksFigures part = looks.Measure(one);
  const LooksFigures withChords = looks.Measure(hatched);
  EXPECT_GT(whole.IoU, 0.95);
  // The box's hidden edges are drawn too, as the demo draws them, and lie away from its
  // visible lines in some views.
  EXPECT_GT(whole.Recall, 0.99);
  EXPECT_GT(whole.F, 0.85);
  EXPECT_LT(part.IoU, 0.1);
  EXPECT_LT(part.Recall, 0.5);
  EXPECT_NEAR(withChords.IoU, whole.IoU, 1e-9);
  EXPECT_LE(withChords.Precision, whole.Precision);
  EXPECT_DOUBLE_EQ(MeasureLooks(box, edges).IoU, whole.IoU);
}

}  // namespace
