// The two plain ways of making a large model fit an object file that our fitting is measured
// against.
#pragma once

#include <cstddef>

#include "Mesh.h"

// Vertex clustering: the points of the model's outline gathered on the finest grid that
// leaves at most `maxVertices` cells in use, each cell drawn at the mean of its points, and
// the outline's edges between different cells, each once, cut at `maxEdges` in mesh order.
Wireframe GridClusteringPeer(const Mesh& clean, size_t maxVertices, size_t maxEdges);

// The simplifier alone: the surface simplified by meshoptimizer until at most `maxVertices`
// vertices are left, and its triangles' edges, each once, cut at `maxEdges` in mesh order.
Wireframe SimplifierPeer(const Mesh& clean, size_t maxVertices, size_t maxEdges);
