// A model as a reader finds it, before it becomes a wireframe: points in space, polygon faces
// and line segments between them, the names of its objects; and the wireframe made of it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <map>
#include <string>
#include <vector>

// Coordinates in double, which holds every Float48 exactly, so a model read to the nearest
// Float48 keeps its values until the object file is written.
using Vec3 = std::array<double, 3>;

// A line segment, and how many faces the model had before it, which keeps faces and lines in
// the order the model gives them.
struct MeshLine {
  uint32_t From = 0, To = 0;
  uint32_t After = 0;
};

// An object, group or node of the model by its name, with the geometry it holds, everything
// below it included; Depth is how far below the model's top it is.
struct NamedObject {
  std::string Name;
  int Depth = 0;
  size_t Points = 0, Faces = 0, Lines = 0;
};

struct Mesh {
  std::vector<Vec3> Points;
  // The corners of every face, one face after another; face i ends at FaceEnds[i].
  std::vector<uint32_t> Corners;
  std::vector<uint32_t> FaceEnds;
  std::vector<MeshLine> Lines;
  // For listing; empty for a format without names.
  std::vector<NamedObject> Objects;
  // Points that no face or line uses, as a point cloud has.
  bool HasLoosePoints = false;
  // The axis the model's file names as its up (0 X, 1 Y, 2 Z) and its sign; -1 where the
  // file names none, as most formats do not.
  int UpAxis = -1;
  int UpSign = 1;
  // The lines a text format's reader passed over, counted by their first word ("vn", "usemtl").
  std::map<std::string, size_t> IgnoredLines;

  size_t FaceCount() const { return FaceEnds.size(); }
  std::span<const uint32_t> Face(size_t i) const {
    const uint32_t begin = i == 0 ? 0 : FaceEnds[i - 1];
    return {Corners.data() + begin, FaceEnds[i] - begin};
  }
  void AddFace(std::span<const uint32_t> corners) {
    Corners.insert(Corners.end(), corners.begin(), corners.end());
    FaceEnds.push_back(static_cast<uint32_t>(Corners.size()));
  }
  void AddLine(uint32_t from, uint32_t to) {
    Lines.push_back({from, to, static_cast<uint32_t>(FaceEnds.size())});
  }
};

// Vertices and the edges between them (indices into Vertices, from 0), in the order in which
// they become the object file's tables.
struct Wireframe {
  std::vector<Vec3> Vertices;
  std::vector<std::array<uint32_t, 2>> Edges;
};
