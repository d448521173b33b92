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

#include "Graph.h"
#include "Projection.h"
#include "Scene.h"
#include "Start.h"

namespace {

constexpr int W = Framebuffer::Width;
constexpr int H = Framebuffer::Height;
const char* const Banner = "Press a key to stop...";
// The banner's box: 22 characters of 8 x 8 pixels from (10, 10).
constexpr int BannerRight = 10 + 22 * 8, BannerBottom = 10 + 8;

struct Model {
  std::vector<Point3D> Vertices;
  std::vector<std::array<int, 2>> Edges;  // vertex numbers from 1
};

// An object file by its layout: N, then X, Y, Z of N vertices, then M, then From and To of M
// edges, every count and vertex number cut to an integer.
Model ReadModel(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<Float48> records;
  Float48::Bytes bytes;
  while (in.read(reinterpret_cast<char*>(bytes.data()), 6)) {
    records.push_back(Float48::FromBytes(bytes));
  }
  Model model;
  size_t next = 0;
  const int n = records.at(next++).Trunc();
  for (int i = 0; i < n; ++i, next += 3) {
    model.Vertices.push_back({records.at(next), records.at(next + 1), records.at(next + 2)});
  }
  const int m = records.at(next++).Trunc();
  for (int i = 0; i < m; ++i, next += 2) {
    model.Edges.push_back({records.at(next).Trunc(), records.at(next + 1).Trunc()});
  }
  return model;
}

void WriteModel(const std::string& path, const Model& model) {
  std::vector<Float48> records{static_cast<int32_t>(model.Vertices.size())};
  for (const Point3D& v : model.Vertices) records.insert(records.end(), {v.X, v.Y, v.Z});
  records.push_back(static_cast<int32_t>(model.Edges.size()));
  for (const auto& e : model.Edges) records.insert(records.end(), {e[0], e[1]});
  std::ofstream out(path, std::ios::binary);
  for (const Float48 r : records) out.write(reinterpret_cast<const char*>(r.ToBytes().data()), 6);
}

Float48 Decimal(const char* text) {
  Float48 value;
  EXPECT_EQ(Float48::Parse(text, value), Float48::ParseStatus::Ok) << text;
  return value;
}

// Twelve entries, row by row: the images of the unit X, Y and Z vectors, then the translation.
using Matrix = std::array<Float48, 12>;

Matrix Identity() {
  Matrix m{};
  m[0] = m[4] = m[8] = 1;
  return m;
}

void Translate(Matrix& m, Float48 tx, Float48 ty, Float48 tz) {
  m[9] = m[9] + tx;
  m[10] = m[10] + ty;
  m[11] = m[11] + tz;
}

void Stretch(Matrix& m, Float48 sx, Float48 sy, Float48 sz) {
  for (int row = 0; row < 4; ++row) {
    m[row * 3] = m[row * 3] * sx;
    m[row * 3 + 1] = m[row * 3 + 1] * sy;
    m[row * 3 + 2] = m[row * 3 + 2] * sz;
  }
}

// One degree about X (columns Y and Z) or about Y (columns X and Z), both new entries of a row
// from its old ones.
void TurnOneDegree(Matrix& m, bool aboutY) {
  const Float48 radians = DegToRad * Float48(1);
  const Float48 s = Float48::Sin(radians), c = Float48::Cos(radians);
  for (int row = 0; row < 4; ++row) {
    Float48& a = m[row * 3 + (aboutY ? 0 : 1)];
    Float48& d = m[row * 3 + 2];
    const Float48 newA = aboutY ? a * c + d * s : a * c - d * s;
    const Float48 newD = aboutY ? d * c - a * s : a * s + d * c;
    a = newA;
    d = newD;
  }
}

Point3D Map(const Matrix& m, const Point3D& p) {
  return {((p.X * m[0] + p.Y * m[3]) + p.Z * m[6]) + m[9],
          ((p.X * m[1] + p.Y * m[4]) + p.Z * m[7]) + m[10],
          ((p.X * m[2] + p.Y * m[5]) + p.Z * m[8]) + m[11]};
}

// The 640 x 480 screen's projection: 319 + Round((f x) kx) and 239 + Round(((-y) f) ky), the
// sums kept to their low 16 bits.
ScreenPoint Project(const Point3D& p) {
  const Float48 f = Float48(500) / (Float48(500) - p.Z);
  const Float48 kx = Float48(639) / Float48(1000), ky = Float48(479) / Float48(1000);
  const auto low16 = [](int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); };
  return {low16(319 + int64_t{((f * p.X) * kx).Round()}),
          low16(239 + int64_t{(((-p.Y) * f) * ky).Round()})};
}

// A model as the scene sets it up: centred on the mean of its vertices, stretched about that
// centre, and moved by whole units to the origin.
struct Placed {
  Model Shape;
  Matrix Transform = Identity();

  Placed(Model shape, Float48 sx, Float48 sy, Float48 sz) : Shape(std::move(shape)) {
    Point3D sum = Origin;
    for (const Point3D& v : Shape.Vertices) sum = {sum.X + v.X, sum.Y + v.Y, sum.Z + v.Z};
    const Float48 n = static_cast<int32_t>(Shape.Vertices.size());
    const Point3D centre{sum.X / n, sum.Y / n, sum.Z / n};
    Translate(Transform, -centre.X, -centre.Y, -centre.Z);
    Stretch(Transform, sx, sy, sz);
    Translate(Transform, centre.X, centre.Y, centre.Z);
    const auto step = [](Float48 c) { return Float48(Low16((Float48() - c).Round())); };
    Translate(Transform, step(centre.X), step(centre.Y), step(centre.Z));
  }
};

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }  // b > 0

// The minor coordinate nearest the true line at major coordinate t, a half to the smaller.
int Nearest(int major1, int minor1, int major2, int minor2, int t) {
  int64_t d = int64_t{major2} - major1;
  int64_t n = int64_t{minor1} * d + (int64_t{minor2} - minor1) * (int64_t{t} - major1);
  if (d < 0) {
    d = -d;
    n = -n;
  }
  return static_cast<int>(-FloorDiv(d - 2 * n, 2 * d));
}

// Every on-screen pixel of the line: one per major coordinate between the ends, nearest the
// true line.
void Rasterise(Framebuffer& frame, ScreenPoint a, ScreenPoint b, uint8_t color) {
  const int ax = a.X, ay = a.Y, bx = b.X, by = b.Y;
  const bool xMajor = std::abs(bx - ax) >= std::abs(by - ay);
  const int lo = std::max(xMajor ? std::min(ax, bx) : std::min(ay, by), 0);
  const int hi = std::min(xMajor ? std::max(ax, bx) : std::max(ay, by), (xMajor ? W : H) - 1);
  for (int t = lo; t <= hi; ++t) {
    const int x = xMajor ? t : Nearest(ay, ax, by, bx, t);
    const int y = xMajor ? (ax == bx ? ay : Nearest(ax, ay, bx, by, t)) : t;
    if (x >= 0 && x < W && y >= 0 && y < H) frame.At(x, y) = color;
  }
}

// The object's image this frame, drawn in colour 1 on a blank frame.
std::unique_ptr<Framebuffer> Image(const Placed& object) {
  auto frame = std::make_unique<Framebuffer>();
  std::vector<ScreenPoint> points;
  for (const Point3D& v : object.Shape.Vertices)
    points.push_back(Project(Map(object.Transform, v)));
  for (const auto& e : object.Shape.Edges) Rasterise(*frame, points[e[0] - 1], points[e[1] - 1], 1);
  return frame;
}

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
    Object1FileName.Assign(file1);
    Object2FileName.Assign(file2);
    Placed object1(ReadModel(file1), Decimal("1.5"), Decimal("1.7"), Decimal("1.5"));
    Placed object2(ReadModel(file2), 1, Decimal("1.5"), 1);
    const auto banner = std::make_unique<Framebuffer>(*GraphFramebuffer());

    DemoScene scene;
    EXPECT_EQ(scene.SetUp(), FileOk);
    int crossings = 0;
    for (int frame = 1; frame <= 360; ++frame) {
      scene.Frame();
      TurnOneDegree(object1.Transform, false);
      TurnOneDegree(object2.Transform, true);
      const auto image1 = Image(object1), image2 = Image(object2);
      auto expected = std::make_unique<Framebuffer>(*banner);
      bool crossed = false;
      for (int i = 0; i < W * H; ++i) {
        if (image1->Pixels[i] != 0 || image2->Pixels[i] != 0) {
          const int x = i % W, y = i / W;
          // The images stay clear of the banner, so the screen is the banner plus the images.
          if (x < BannerRight && y < BannerBottom) ADD_FAILURE() << "image reaches the banner";
          expected->Pixels[i] = 15;
        }
        crossed = crossed || (image1->Pixels[i] != 0 && image2->Pixels[i] != 0);
      }
      crossings += crossed ? 1 : 0;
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
