// The object file's format, stated once for its reader, its writer, the tool's text form and
// report, and every importer: a flat run of 6-byte records, one Float48 each, with no header.
//
//   record 0                          N, the vertex count
//   records 1 to 3N                   X, Y, Z of vertex 1, then of vertex 2, ...
//   record 3N + 1                     M, the edge count
//   records 3N + 2 to 3N + 1 + 2M     From and To of edge 1, then of edge 2, ...
//
// Counts and vertex numbers (counted from 1) are stored as numbers; loading takes their whole
// part, so 3.9 reads as 3. Bytes after the last record are ignored.
#pragma once

#include <cstdint>

#include "RecordFile.h"

// The capacities of a wireframe object's tables, so the most a file that loads may announce.
constexpr int16_t MaxVertices = 40;
constexpr int16_t MaxEdges = 70;

// The result of loading a file whose model does not fit the tables: more than 40 vertices or
// 70 edges, a negative count, or an edge end that is not one of the model's vertices. Outside
// the system's own error numbers and distinct from every other code.
constexpr FileResult BadObjectFile = 140;

constexpr uint64_t RecordBytes = 6;

// The length of the file of a model of n vertices and m edges: 6 x (2 + 3n + 2m) bytes.
constexpr uint64_t FileBytes(uint64_t vertices, uint64_t edges) {
  return RecordBytes * (2 + 3 * vertices + 2 * edges);
}

// What loading accepts, for counts and vertex numbers already cut to their whole part.
constexpr bool VertexCountFits(int32_t count) { return count >= 0 && count <= MaxVertices; }
constexpr bool EdgeCountFits(int32_t count) { return count >= 0 && count <= MaxEdges; }
constexpr bool EdgeEndFits(int32_t end, int32_t vertices) { return end >= 1 && end <= vertices; }
