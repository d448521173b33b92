// Whether two wireframes hold the same model: counts, vertices and edges, whatever their
// transforms. For the tests and the fuzz targets that load a model twice; needs no test
// framework.
#pragma once

#include "WireObject.h"

inline bool SameTables(const WireObject& a, const WireObject& b) {
  if (a.VertexCount != b.VertexCount || a.EdgeCount != b.EdgeCount) return false;
  for (int i = 0; i < a.VertexCount; ++i) {
    if (!(a.Vertices[i] == b.Vertices[i])) return false;
  }
  for (int i = 0; i < a.EdgeCount; ++i) {
    if (!(a.Edges[i] == b.Edges[i])) return false;
  }
  return true;
}
