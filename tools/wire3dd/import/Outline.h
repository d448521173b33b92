// From the faces of a model to the edges a person draws: points at one position joined,
// degenerate faces dropped, and only the outlines of flat regions kept.
#pragma once

#include <cstddef>

#include "Mesh.h"

// Two faces whose planes differ by at most this many degrees count as one flat region, so
// the edge between them is not drawn. One degree drops the diagonals of a triangulated
// polygon whatever the precision its file was written with, and keeps the edges of a sphere
// of up to 180 segments around.
constexpr double DefaultFlatAngle = 1.0;

struct CleanCounts {
  size_t DegenerateFaces = 0;  // faces with fewer than three distinct corners or no area
};

// The mesh with points of the same position made one, repeated corners of a face merged,
// degenerate faces dropped, line segments from a point to itself dropped and the others each
// kept once. Points used by nothing are dropped; the others keep the model's order, a point
// of several at one position taking the place of the first. Every coordinate must be finite.
Mesh CleanMesh(const Mesh& mesh, CleanCounts& counts);

// The wireframe of a cleaned mesh: every side of a face, except where the faces on its two
// sides lie in one plane (within flatAngle degrees), and every line segment, each once. Where
// two kept edges meet in a straight line (within the same angle) at a vertex that nothing
// else uses, they become one edge. Vertices used by no kept edge are dropped; the others keep
// the mesh's order, and the edges keep the order and direction in which they were first met.
Wireframe OutlineOf(const Mesh& clean, double flatAngle = DefaultFlatAngle);

// The plane of a polygon, by Newell's method: its normal, as long as twice its area.
Vec3 PolygonNormal(const Mesh& mesh, size_t face);
