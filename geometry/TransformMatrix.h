// An affine transform of 3D space as four rows of three Float48: the images of the unit X, Y
// and Z vectors, then the translation. A point maps as the row vector (x, y, z, 1) times the
// matrix. Every edit composes a new elementary transform after the existing one, about the
// world origin.
#pragma once

#include <array>

#include "Geometry.h"

struct TransformMatrix {
  // m0 ... m11, row by row.
  std::array<Float48, 12> M{};

  TransformMatrix() { Init(); }

  void Init();

  void Translate(Float48 tx, Float48 ty, Float48 tz);
  void TranslateX(Float48 d);
  void TranslateY(Float48 d);
  void TranslateZ(Float48 d);

  // Scaling acts on all four rows, so the translation is scaled too.
  void Scale(Float48 sx, Float48 sy, Float48 sz);
  void ScaleX(Float48 s);
  void ScaleY(Float48 s);
  void ScaleZ(Float48 s);

  // Right-handed rotations by an angle in degrees about the world axes.
  void RotateX(Float48 degrees);
  void RotateY(Float48 degrees);
  void RotateZ(Float48 degrees);

  Point3D TransformPoint(const Point3D& p) const;
  // TransformPoint of each of count points, the same bits, without a call for every point.
  void TransformPoints(const Point3D* in, int count, Point3D* out) const;
};
