// A cube of six quads as a Wavefront OBJ model as modelling programs write it, with a material
// library, an object name, texture and normal parts and smoothing: the fixture of the OBJ
// reader's tests and of the tool's import as a user runs it. Its outline is the cube's 12 edges.
#pragma once

inline constexpr const char* QuadCube = R"(# a cube of quads, with texture and normal parts
mtllib cube.mtl
o Cube
v -1 -1 -1
v 1 -1 -1
v 1 1 -1
v -1 1 -1
v -1 -1 1
v 1 -1 1
v 1 1 1
v -1 1 1
vt 0 0
vn 0 0 1
usemtl none
s off
f 1/1/1 2/1/1 3/1/1 4/1/1
f 5//1 6//1 7//1 8//1
f 1 2 6 5
f 2/1 3/1 7/1 6/1
f 3 4 8 7
f 4 1 5 8
)";
