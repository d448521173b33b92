// The fit's first phase: the model's feature lines (its creases and borders) chained into
// polylines between their corners, and wireframes made of them by simplifying the chains, as
// a person draws a part made of flat and folded faces: each face by its outline, never a
// chord across it, and a round hole as a small polygon.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Mesh.h"

// A polyline of the model's points along its feature lines. A closed chain does not repeat
// its first point at its end.
struct FeatureChain {
  std::vector<uint32_t> Points;
  bool Closed = false;
  double Length = 0;  // in the model's units
};

// The chains of the edges between faces at more than creaseAngle degrees, and of the borders
// (edges of one face), of a cleaned mesh; each chain runs between points where other than two
// such edges meet, or round a loop. In a fixed order: by the index of their first point.
std::vector<FeatureChain> FeatureChains(const Mesh& clean, double creaseAngle);

// Edges between the model's points, by their indices.
using PointEdges = std::vector<std::array<uint32_t, 2>>;

// Wireframes of the chains, from the finest that fits the limits to coarser ones: each chain
// simplified (Douglas and Peucker) to within a tolerance, a closed one to at least a
// triangle, and the longest chains taken first while the limits allow. At most `count`, each
// with at least one edge; none when the model has no feature lines.
std::vector<PointEdges> FeatureWireframes(const Mesh& clean,
                                          const std::vector<FeatureChain>& chains,
                                          size_t maxVertices, size_t maxEdges, size_t count);
