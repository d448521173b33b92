// How far a wireframe strays from the model it was made of.
#pragma once

#include <span>

#include "Mesh.h"

// Shares of the points' bounding-box diagonal: the mean and the largest distance from a point
// to the nearest edge of the wireframe. Both are 0 for points of no extent, 1 for a wireframe
// without edges.
struct Deviation {
  double Mean = 0;
  double Largest = 0;
};

Deviation MeasureDeviation(std::span<const Vec3> points, const Wireframe& wire);

// The length of the points' bounding-box diagonal.
double BoxDiagonal(std::span<const Vec3> points);

// The squared distance from p to the segment from a to b.
double SegmentDistanceSquared(const Vec3& p, const Vec3& a, const Vec3& b);
