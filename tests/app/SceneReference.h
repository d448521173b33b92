// A reference for the pictures of the demo and of wire3dd, in the tests' own small code: object
// files read by their layout; models placed, stretched and turned by the rules with Float48
// arithmetic in the order they give; the projection onto the 640 x 480 screen; and lines by
// the nearest-pixel rule. Nothing here calls the code it is the reference for.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Float48.h"
#include "Framebuffer.h"
#include "Geometry.h"
#include "NearestPixel.h"

namespace reference {

struct Model {
  std::vector<Point3D> Vertices;
  std::vector<std::array<int, 2>> Edges;  // vertex numbers from 1
};

// An object file by its layout: N, then X, Y, Z of N vertices, then M, then From and To of M
// edges, every count and vertex number cut to an integer.
inline Model ReadModel(const std::string& path) {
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

inline void WriteModel(const std::string& path, const Model& model) {
  std::vector<Float48> records{static_cast<int32_t>(model.Vertices.size())};
  for (const Point3D& v : model.Vertices) records.insert(records.end(), {v.X, v.Y, v.Z});
  records.push_back(static_cast<int32_t>(model.Edges.size()));
  for (const auto& e : model.Edges) records.insert(records.end(), {e[0], e[1]});
  std::ofstream out(path, std::ios::binary);
  for (const Float48 r : records) out.write(reinterpret_cast<const char*>(r.ToBytes().data()), 6);
}

// Twelve entries, row by row: the images of the unit X, Y and Z vectors, then the translation.
using Matrix = std::array<Float48, 12>;

inline Matrix Identity() {
  Matrix m{};
  m[0] = m[4] = m[8] = 1;
  return m;
}

inline void Translate(Matrix& m, const Point3D& t) {
  m[9] = m[9] + t.X;
  m[10] = m[10] + t.Y;
  m[11] = m[11] + t.Z;
}

inline void Stretch(Matrix& m, const Point3D& s) {
  for (int row = 0; row < 4; ++row) {
    m[row * 3] = m[row * 3] * s.X;
    m[row * 3 + 1] = m[row * 3 + 1] * s.Y;
    m[row * 3 + 2] = m[row * 3 + 2] * s.Z;
  }
}

// About the world axis 0 (X: columns Y and Z), 1 (Y: X and Z) or 2 (Z: X and Y), both new
// entries of a row from its old ones.
inline void Turn(Matrix& m, int axis, Float48 degrees) {
  const Float48 radians = DegToRad * degrees;
  const Float48 s = Float48::Sin(radians), c = Float48::Cos(radians);
  for (int row = 0; row < 4; ++row) {
    Float48* e = &m[row * 3];
    const Float48 x = e[0], y = e[1], z = e[2];
    if (axis == 0) {
      e[1] = y * c - z * s;
      e[2] = y * s + z * c;
    } else if (axis == 1) {
      e[0] = x * c + z * s;
      e[2] = z * c - x * s;
    } else {
      e[0] = x * c - y * s;
      e[1] = x * s + y * c;
    }
  }
}

inline Point3D Map(const Matrix& m, const Point3D& p) {
  return {((p.X * m[0] + p.Y * m[3]) + p.Z * m[6]) + m[9],
          ((p.X * m[1] + p.Y * m[4]) + p.Z * m[7]) + m[10],
          ((p.X * m[2] + p.Y * m[5]) + p.Z * m[8]) + m[11]};
}

// The 640 x 480 screen's projection: 319 + Round((f x) kx) and 239 + Round(((-y) f) ky), the
// sums kept to their low 16 bits.
inline ScreenPoint Project(const Point3D& p) {
  const Float48 f = Float48(500) / (Float48(500) - p.Z);
  const Float48 kx = Float48(639) / Float48(1000), ky = Float48(479) / Float48(1000);
  const auto low16 = [](int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); };
  return {low16(319 + int64_t{((f * p.X) * kx).Round()}),
          low16(239 + int64_t{(((-p.Y) * f) * ky).Round()})};
}

// A model with its transform and its position, as a loaded object is: the position is the
// mean of the vertices, and stretches and turns act about it.
struct Placed {
  Model Shape;
  Matrix Transform = Identity();
  Point3D Position = Origin;

  explicit Placed(Model shape) : Shape(std::move(shape)) {
    Point3D sum = Origin;
    for (const Point3D& v : Shape.Vertices) sum = {sum.X + v.X, sum.Y + v.Y, sum.Z + v.Z};
    const Float48 n = static_cast<int32_t>(Shape.Vertices.size());
    Position = {sum.X / n, sum.Y / n, sum.Z / n};
  }

  void Scale(const Point3D& s) {
    Translate(Transform, {-Position.X, -Position.Y, -Position.Z});
    Stretch(Transform, s);
    Translate(Transform, Position);
  }
  void TurnAbout(int axis, Float48 degrees) {
    Translate(Transform, {-Position.X, -Position.Y, -Position.Z});
    Turn(Transform, axis, degrees);
    Translate(Transform, Position);
  }
  // By whole units, the differences rounded and kept to their low 16 bits.
  void MoveToOrigin() {
    const auto step = [](Float48 c) { return Float48(Low16((Float48() - c).Round())); };
    const Point3D d{step(Position.X), step(Position.Y), step(Position.Z)};
    Translate(Transform, d);
    Position = {Position.X + d.X, Position.Y + d.Y, Position.Z + d.Z};
  }
};

// Every on-screen pixel of the line: one per major coordinate between the ends, nearest the
// true line.
inline void Rasterise(Framebuffer& frame, ScreenPoint a, ScreenPoint b, uint8_t color) {
  constexpr int W = Framebuffer::Width, H = Framebuffer::Height;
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

// Every edge of the object as its transform places it now, in the given colour.
inline void DrawEdges(Framebuffer& frame, const Placed& object, uint8_t color) {
  std::vector<ScreenPoint> points;
  for (const Point3D& v : object.Shape.Vertices) {
    points.push_back(Project(Map(object.Transform, v)));
  }
  for (const auto& e : object.Shape.Edges) {
    Rasterise(frame, points.at(e[0] - 1), points.at(e[1] - 1), color);
  }
}

// The demo's two objects after set-up: stretched by (1.5, 1.7, 1.5) and (1, 1.5, 1) about
// their centres, then moved to the origin; each frame turns the first one degree about X and
// the second one degree about Y, about the world origin.
struct DemoPair {
  Placed Object1, Object2;

  DemoPair(Model model1, Model model2) : Object1(std::move(model1)), Object2(std::move(model2)) {
    // The nearest Float48 values of 1.5 and 1.7, by their bytes.
    const Float48 onePointFive = Float48::FromBytes({0x81, 0, 0, 0, 0, 0x40});
    const Float48 onePointSeven = Float48::FromBytes({0x81, 0x9A, 0x99, 0x99, 0x99, 0x59});
    Object1.Scale({onePointFive, onePointSeven, onePointFive});
    Object2.Scale({1, onePointFive, 1});
    Object1.MoveToOrigin();
    Object2.MoveToOrigin();
  }
  void Frame() {
    Turn(Object1.Transform, 0, 1);
    Turn(Object2.Transform, 1, 1);
  }
  // The screen after a frame: the banner as it stands (the models keep clear of it) and both
  // images in colour 15.
  std::unique_ptr<Framebuffer> Screen(const Framebuffer& banner) const {
    auto screen = std::make_unique<Framebuffer>(banner);
    DrawEdges(*screen, Object1, 15);
    DrawEdges(*screen, Object2, 15);
    return screen;
  }
};

}  // namespace reference
