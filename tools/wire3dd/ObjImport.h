// Wavefront OBJ models as wireframes: the vertices that faces and lines use and the edges
// between them, ready to become an object file.
#pragma once

#include <string>
#include <string_view>

#include "ModelText.h"

struct ObjImportOptions {
  // When set, the model is centred (the middle of its bounding box at the origin) and scaled
  // evenly so that its largest extent along an axis is Size model units.
  bool Fit = false;
  long double Size = 0;
};

// Line is 0 for a failure that belongs to the model as a whole (too many vertices, no edges).
struct ObjImportError {
  int Line = 0;
  std::string Message;
};

// Reads `v` (the first three numbers), `f` and `l` elements; every other element is ignored.
// Face and line corners may be written v, v/vt, v/vt/vn or v//vn; negative numbers count back
// from the last vertex read so far. Each face gives the edges between consecutive corners and
// the closing one, each line the edges between consecutive points; an edge met again in
// either direction, or from a vertex to itself, is not added twice. The vertices are those
// the edges use, numbered in the order the edges first use them, and the edges keep the order
// and direction in which they were first met. The result must fit an object: at most 40
// vertices and 70 edges, and at least one edge.
//
// Any text may be given: memory and time grow with its length only, and the number of `v`
// elements is limited.
bool ImportObj(std::string_view text, const ObjImportOptions& options, ModelText& model,
               ObjImportError& error);
