// What an object file holds, record by record, and everything in it that the demo would refuse
// or read otherwise than it looks: for `wire3dd info` and the messages of the other commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Geometry.h"
#include "ModelText.h"
#include "ObjectFile.h"

struct ObjectFileProblem {
  // The record it is about (record k is bytes 6k to 6k + 5); -1 for the file as a whole.
  int64_t Record = -1;
  std::string Text;
  // True for what makes loading fail (a count or edge end out of range, a file that ends
  // early); false for what loading accepts (fractions it cuts off, bytes it ignores).
  bool Refused = false;
  // True for what the text form cannot keep, so that a file built from the dump differs
  // here: bytes after the last record, zeros with stray bytes.
  bool LostInText = false;
  // What loading gives for a problem it refuses: 100 where the file ends early, 140 where the
  // model does not fit.
  FileResult Code = 0;
};

struct ObjectFileReport {
  uint64_t Size = 0;
  // The values read, in the order of the file: the counts as stored, then as many vertices
  // and edges as the file holds in full, up to what the counts announce. For a file that is
  // not refused, the whole model.
  ModelText Model;
  // The counts as stored, when the file holds them, and their whole parts as loading takes
  // them.
  std::optional<Float48> VertexCountValue, EdgeCountValue;
  int32_t VertexCount = 0, EdgeCount = 0;
  // 6 x (2 + 3N + 2M); empty when the counts cannot say (a negative count, or the file ends
  // before the edge count).
  std::optional<uint64_t> AnnouncedSize;
  // Over the vertices the file holds in full, up to the vertex count.
  uint64_t VerticesRead = 0;
  std::optional<Point3D> Low, High;
  // The mean of the vertices as loading computes it: their sums in vertex order divided by
  // the count. Only for a model that fits (0 to 40 vertices, all in the file).
  std::optional<Point3D> Centre;
  std::vector<ObjectFileProblem> Problems;

  bool Refused() const;
  // What the demo's Load gives for these bytes, read from a file it may open: the code of the
  // first problem it refuses, 0 when there is none.
  FileResult LoadResult() const;
  // The first problem that makes loading fail, as "record K: text"; empty when there is none.
  std::string FirstRefusal() const;
};

ObjectFileReport ExamineObjectFile(const std::vector<uint8_t>& bytes);

// "record 12: ..." or the text alone for the file as a whole.
std::string DescribeProblem(const ObjectFileProblem& problem);

// False, with the reason, for bytes that do not hold a model that fits an object, or that end
// before their last record. Bytes after the last record are ignored, as the demo ignores them.
bool ModelFromFileBytes(const std::vector<uint8_t>& bytes, ModelText& model, ModelTextError& error);
