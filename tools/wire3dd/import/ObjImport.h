// Wavefront OBJ models: their vertices, faces and lines, and their objects and groups.
#pragma once

#include <cstddef>
#include <string_view>

#include "Importer.h"

// Reads `v` (the first three numbers), `f`, `l`, `o` and `g` elements; every other element is
// ignored. Face and line corners may be written v, v/vt, v/vt/vn or v//vn; negative numbers
// count back from the last vertex read so far. Coordinates are read to the nearest Float48,
// so an object file keeps the very numbers the text gives, and the points keep the order of
// their v lines, so that a model numbers its vertices as the tool that wrote it did. With
// options.Object set, only the faces and lines of the object ("o") or group ("g") of that
// name are read.
//
// Any text may be given: memory and time grow with its length only, and the numbers of `v`
// elements, of corners and of the names on a g line are limited; a text beyond a limit is
// refused with it.
constexpr size_t MaxObjVertices = 1'000'000;
constexpr size_t MaxObjCorners = 16'000'000;
constexpr size_t MaxObjGroupNames = 64;

bool ParseObj(std::string_view text, const ImportOptions& options, Mesh& mesh, ImportError& error);
