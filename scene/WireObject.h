// WireObject: a wireframe of up to 40 vertices joined by up to 70 straight edges, kept in model
// coordinates until ApplyTransform bakes the transform into them, and projected onto the
// screen lazily, only when it is drawn with a stale projection.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "ObjectFile.h"
#include "SceneObject.h"

class WireObject : public SceneObject {
 public:
  // Vertex i, edge i and screen point i (counted from 1) are entry i - 1.
  std::array<Point3D, MaxVertices> Vertices{};
  std::array<Edge, MaxEdges> Edges{};
  // Screen point i is the projection of vertex i. All zero until the first Project.
  std::array<ScreenPoint, MaxVertices> ScreenPoints{};
  int16_t EdgeCount = 0;
  int16_t VertexCount = 0;

  WireObject(std::string_view fileName, uint16_t color);
  WireObject(const WireObject&) = default;
  WireObject& operator=(const WireObject&) = default;

  ~WireObject() override = default;  // Done
  void Draw() override;
  void Project() override;
  void ApplyTransform() override;
  void ComputeCenter() override;
  void WriteData(RecordFile& file) override;
  void ReadData(RecordFile& file) override;

 private:
  // The entries of the tables in use: a count beyond the capacity never reaches past it.
  int VerticesInUse() const;
  int EdgesInUse() const;
};
