// Made-up models for measuring and testing the fitting of large models: smooth, bumpy, with a
// hole, with thin parts, and as many triangles as asked.
#pragma once

#include "Mesh.h"

// A sphere of radius 1 in `around` segments and `rings` rings, as quads and, at the poles,
// triangles.
Mesh UvSphere(int around, int rings);

// A torus of radii 1 and 0.35, in quads.
Mesh Torus(int around, int tube);

// An icosahedron divided `levels` times, its points pushed out and in by a fixed pattern of
// bumps up to a fifth of its radius.
Mesh BumpyIcosphere(int levels);

// A box body on four long thin legs and with a thin mast, each a separate closed part.
Mesh ThinParts();

// Shapes whose right wireframe a person knows:
// a cube of side 2 with a round hole of radius 0.5 and `sides` sides through it along Y;
Mesh CubeWithHole(int sides);
// a flat disc of radius 1 in the XZ plane, one face of `sides` corners;
Mesh FlatDisc(int sides);
// a hexagonal prism of radius 1 and height 2, each side of its rings cut into `cuts` pieces;
Mesh HexagonalPrism(int cuts);
// two boxes apart, a cube of side 2 and a box of 1 x 3 x 1, each face cut into `cuts` x
// `cuts` quads.
Mesh TwoBoxes(int cuts);

// The same mesh with every face cut into triangles, as many file formats store it.
Mesh Triangulated(const Mesh& mesh);
