// Wavefront OBJ models as wireframes: the vertices that faces and lines use and the edges
// between them.
#pragma once

#include <string_view>

#include "Importer.h"

// Reads `v` (the first three numbers), `f` and `l` elements; every other element is ignored.
// Face and line corners may be written v, v/vt, v/vt/vn or v//vn; negative numbers count back
// from the last vertex read so far. Each face gives the edges between consecutive corners and
// the closing one, each line the edges between consecutive points; an edge met again in
// either direction, or from a vertex to itself, is not added twice. The vertices are those
// the edges use, in the order of their v lines, and the edges keep the order and direction in
// which they were first met. A model with no faces or lines is refused.
//
// Any text may be given: memory and time grow with its length only, and the number of `v`
// elements is limited.
bool ParseObj(std::string_view text, const ImportOptions& options, Wireframe& wireframe,
              ImportError& error);
