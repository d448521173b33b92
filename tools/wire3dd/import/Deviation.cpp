// Distances from a model's points to the edges of its wireframe.
#include "Deviation.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Measures how far points lie from a wireframe, as shares of the size of the points' bounding box,
// so models of different scale compare alike. MeasureDeviation tries every edge for every point,
// so its time grows with the product of the two counts.
double SegmentDistanceSquared(const Vec3& p, const Vec3& a, const Vec3& b) {
  const double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double ap[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
  const double length = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
  double t = length > 0 ? (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / length : 0;
  // Beyond an end, the nearest place is the end itself: for p (3, 4, 0) and a segment from the
  // origin to (2, 0, 0), t is 1.5, becomes 1, and the sum is 1 + 16 = 17.
  t = std::clamp(t, 0.0, 1.0);
  double sum = 0;
  for (int i = 0; i < 3; ++i) {
    const double d = ap[i] - t * ab[i];
    sum += d * d;
  }
  return sum;
}

double BoxDiagonal(std::span<const Vec3> points) {
  if (points.empty()) return 0;
  Vec3 low = points[0], high = points[0];
  for (const Vec3& p : points) {
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], p[i]);
      high[i] = std::max(high[i], p[i]);
    }
  }
  return std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]);
}

Deviation MeasureDeviation(std::span<const Vec3> points, const Wireframe& wire) {
  const double diagonal = BoxDiagonal(points);
  if (points.empty() || diagonal == 0) return {};
  if (wire.Edges.empty()) return {1, 1};
  Deviation result;
  for (const Vec3& p : points) {
    double nearest = std::numeric_limits<double>::infinity();
    for (const auto& [from, to] : wire.Edges) {
      nearest =
          std::min(nearest, SegmentDistanceSquared(p, wire.Vertices[from], wire.Vertices[to]));
    }
    // Squares keep the order of distances, so one root per point is enough.
    const double share = std::sqrt(nearest) / diagonal;
    result.Mean += share;
    result.Largest = std::max(result.Largest, share);
  }
  result.Mean /= static_cast<double>(points.size());
  return result;
}
