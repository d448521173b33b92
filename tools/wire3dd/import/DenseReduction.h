// A dense model made lighter before the fit: a scan of a million triangles clustered to some
// tens of thousands, which the fit's own simplification then takes on.
#pragma once

#include <cstddef>

#include "Mesh.h"

// Models of more triangles than this (a polygon of n corners counting as n - 2) are reduced
// before the fit, to at most ReducedTriangles; smaller ones go to it as they are. Over the
// dense models tried (scans and finely cut CAD parts of 0.2 to 1.8 million triangles) the
// reduced ones looked as much like their models or more, and fitting them takes a tenth of
// the time.
constexpr size_t DenseTriangles = 200'000;
constexpr size_t ReducedTriangles = 50'000;

// For a cleaned mesh (see CleanMesh) of more than DenseTriangles triangles, true and the mesh
// with its faces clustered on a grid to at most ReducedTriangles triangles (meshoptimizer's
// sloppy simplifier), every corner one of the model's own points, kept in the model's order,
// the line segments kept after the faces, cleaned again. False, and `reduced` untouched, for
// a mesh of fewer triangles, or one whose faces the clustering leaves none of. The same mesh
// gives the same reduction.
bool ReduceDenseMesh(const Mesh& clean, Mesh& reduced);
