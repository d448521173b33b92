// The readable text form of an object file, from which the shipped models are made and into
// which the tool dumps a file:
//
//   # comments run to the end of the line; blank lines are ignored
//   vertices 8
//   -100 -100 -100        # one line of x y z per vertex
//   ...
//   edges 12
//   1 2                   # one line of from to per edge, vertex numbers counted from 1
//   ...
//
// Every value, the counts and the vertex numbers included, is a decimal that reads to one exact
// 6-byte number and is written with the fewest digits that read back to it. So a file that
// holds 3.9 as a count or 2.99 as a vertex number keeps it, and text -> file -> text and
// file -> text -> file are exact.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Geometry.h"

// An object file's records as values. The tables hold as many entries as the whole parts of
// the counts say.
struct ModelText {
  Float48 VertexCount;
  std::vector<Point3D> Vertices;
  Float48 EdgeCount;
  std::vector<std::array<Float48, 2>> Edges;
};

// Where reading stopped and why; Line is 0 for a failure that belongs to no line.
struct ModelTextError {
  int Line = 0;
  std::string Message;
};

// False, with the line and the reason, for text that is not a model that fits an object: at
// most 40 vertices and 70 edges, no negative count, every edge end one of the vertices.
bool ParseModelText(std::string_view text, ModelText& model, ModelTextError& error);

// The text form, with the given comment lines (each written after "# ") at its top.
std::string FormatModelText(const ModelText& model, const std::vector<std::string>& comments = {});

// The object file: 6 x (2 + 3N + 2M) bytes.
std::vector<uint8_t> ModelFileBytes(const ModelText& model);
