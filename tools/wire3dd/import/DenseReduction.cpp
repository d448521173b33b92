// Clustering a dense model's faces before the fit.
#include "DenseReduction.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "Outline.h"

namespace {

size_t TriangleCount(const Mesh& mesh) {
  size_t triangles = 0;
  for (size_t face = 0; face < mesh.FaceCount(); ++face) triangles += mesh.Face(face).size() - 2;
  return triangles;
}

// The points in floats about the middle of their box, in units of its diagonal, so that the
// grid sees a model far from the origin as finely as one at it.
std::vector<float> NormalPositions(const Mesh& mesh) {
  Vec3 low = mesh.Points.empty() ? Vec3{} : mesh.Points[0], high = low;
  for (const Vec3& p : mesh.Points) {
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], p[i]);
      high[i] = std::max(high[i], p[i]);
    }
  }
  double diagonal = std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]);
  if (!(diagonal > 0)) diagonal = 1;
  std::vector<float> xyz;
  xyz.reserve(3 * mesh.Points.size());
  for (const Vec3& p : mesh.Points) {
    for (int i = 0; i < 3; ++i) {
      xyz.push_back(static_cast<float>((p[i] - (low[i] + high[i]) / 2) / diagonal));
    }
  }
  return xyz;
}

}  // namespace

bool ReduceDenseMesh(const Mesh& clean, Mesh& reduced) {
  const size_t triangles = TriangleCount(clean);
  if (triangles <= DenseTriangles) return false;

  // The faces as fans of triangles, as the fit takes them.
  std::vector<uint32_t> corners;
  corners.reserve(3 * triangles);
  for (size_t face = 0; face < clean.FaceCount(); ++face) {
    const std::span<const uint32_t> c = clean.Face(face);
    for (size_t i = 1; i + 1 < c.size(); ++i) corners.insert(corners.end(), {c[0], c[i], c[i + 1]});
  }
  const std::vector<float> xyz = NormalPositions(clean);
  std::vector<uint32_t> kept(corners.size());
  kept.resize(meshopt_simplifySloppy(kept.data(), corners.data(), corners.size(), xyz.data(),
                                     clean.Points.size(), 3 * sizeof(float), 3 * ReducedTriangles,
                                     1.0f, nullptr));
  assert(kept.size() % 3 == 0 && kept.size() <= 3 * ReducedTriangles);

  // The points the kept triangles and the lines use, in the model's order.
  constexpr uint32_t Unused = UINT32_MAX;
  std::vector<uint32_t> number(clean.Points.size(), Unused);
  for (const uint32_t corner : kept) number[corner] = 0;
  for (const MeshLine& line : clean.Lines) number[line.From] = number[line.To] = 0;
  Mesh lighter;
  for (size_t point = 0; point < clean.Points.size(); ++point) {
    if (number[point] == Unused) continue;
    number[point] = static_cast<uint32_t>(lighter.Points.size());
    lighter.Points.push_back(clean.Points[point]);
  }
  for (size_t t = 0; t + 2 < kept.size(); t += 3) {
    lighter.AddFace(
        std::array<uint32_t, 3>{number[kept[t]], number[kept[t + 1]], number[kept[t + 2]]});
  }
  // The lines after the faces: which faces they came among is lost with the faces.
  for (const MeshLine& line : clean.Lines) lighter.AddLine(number[line.From], number[line.To]);
  lighter.Objects = clean.Objects;
  lighter.HasLoosePoints = clean.HasLoosePoints;
  // The clusters' triangles may have no area where three of the model's points lie in a line.
  CleanCounts counts;
  Mesh cleaned = CleanMesh(lighter, counts);
  // A model whose faces all fall into single cells is fitted as it is.
  if (cleaned.FaceCount() == 0) return false;
  reduced = std::move(cleaned);
  return true;
}
