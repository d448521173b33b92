// The wireframe's projection, drawing, centre and baking, and the body of its object file.
#include "WireObject.h"

#include "Graph.h"
#include "Projection.h"

WireObject::WireObject(std::string_view fileName, uint16_t color) : SceneObject(fileName, color) {
  Projected = false;
  EdgeCount = 0;
  VertexCount = 0;
  Transform.Init();
}

int WireObject::VerticesInUse() const {
  return VertexCount < 0 ? 0 : VertexCount > MaxVertices ? MaxVertices : VertexCount;
}

int WireObject::EdgesInUse() const {
  return EdgeCount < 0 ? 0 : EdgeCount > MaxEdges ? MaxEdges : EdgeCount;
}

void WireObject::Project() {
  MapAndProjectPoints(Transform, Vertices.data(), VerticesInUse(), ScreenPoints.data());
  Projected = true;
}

// With Projected forced true the screen points of the last drawing are used again, which is
// how a caller erases the previous image after it has turned the matrix.
void WireObject::Draw() {
  if (EdgeCount == 0 || VertexCount == 0) return;
  if (!Projected) Project();
  const int vertices = VerticesInUse();
  const int edges = EdgesInUse();
  for (int i = 0; i < edges; ++i) {
    const Edge& edge = Edges[i];
    // Loaded files cannot hold such an edge; one set by hand is not drawn.
    if (edge.From < 1 || edge.From > vertices || edge.To < 1 || edge.To > vertices) continue;
    const ScreenPoint& from = ScreenPoints[edge.From - 1];
    const ScreenPoint& to = ScreenPoints[edge.To - 1];
    Line(from.X, from.Y, to.X, to.Y);
  }
}

// The centre of no vertices is the origin.
void WireObject::ComputeCenter() {
  const int vertices = VerticesInUse();
  if (vertices == 0) {
    Position = Origin;
    return;
  }
  Point3D sum = Origin;
  for (int i = 0; i < vertices; ++i) {
    const Point3D p = Transform.TransformPoint(Vertices[i]);
    sum.X += p.X;
    sum.Y += p.Y;
    sum.Z += p.Z;
  }
  const Float48 count = vertices;
  Position.X = sum.X / count;
  Position.Y = sum.Y / count;
  Position.Z = sum.Z / count;
}

// Afterwards the object looks as before, moved by MoveTo's whole-unit step, with an identity
// transform.
void WireObject::ApplyTransform() {
  MoveTo(0, 0, 0);
  const int vertices = VerticesInUse();
  for (int i = 0; i < vertices; ++i) Vertices[i] = Transform.TransformPoint(Vertices[i]);
  Projected = false;
  Transform.Init();
  Position = Origin;
}

namespace {

bool ReadValue(RecordFile& file, Float48& value) {
  RecordFile::Record record;
  if (!file.Read(record)) return false;
  value = Float48::FromBytes(record);
  return true;
}

bool WriteValue(RecordFile& file, Float48 value) { return file.Write(value.ToBytes()); }

// A count or vertex number is the whole part of its value; the 32-bit value is checked before
// its low 16 bits are kept, so 65536 is not taken for 0.
bool ReadWhole(RecordFile& file, int32_t& whole) {
  Float48 value;
  if (!ReadValue(file, value)) return false;
  whole = value.Trunc();
  return true;
}

}  // namespace

// The counts are kept only once the whole model has been read and found to fit, so after a
// failed or refused read the object is empty and nothing outside the tables is ever used.
// Reading stops at the first failure: every later value would fail the same way.
void WireObject::ReadData(RecordFile& file) {
  VertexCount = 0;
  EdgeCount = 0;
  int32_t whole = 0;
  if (!ReadWhole(file, whole)) return;
  if (!VertexCountFits(whole)) return file.Fail(BadObjectFile);
  const int16_t vertices = Low16(whole);
  for (int i = 0; i < vertices; ++i) {
    Point3D& vertex = Vertices[i];
    if (!ReadValue(file, vertex.X) || !ReadValue(file, vertex.Y) || !ReadValue(file, vertex.Z)) {
      return;
    }
  }
  if (!ReadWhole(file, whole)) return;
  if (!EdgeCountFits(whole)) return file.Fail(BadObjectFile);
  const int16_t edges = Low16(whole);
  for (int i = 0; i < edges; ++i) {
    Edge& edge = Edges[i];
    for (int16_t* end : {&edge.From, &edge.To}) {
      if (!ReadWhole(file, whole)) return;
      if (!EdgeEndFits(whole, vertices)) return file.Fail(BadObjectFile);
      *end = Low16(whole);
    }
  }
  VertexCount = vertices;
  EdgeCount = edges;
}

// An object that a load would refuse is not written either, so a save never makes a file that
// cannot be loaded back.
void WireObject::WriteData(RecordFile& file) {
  bool fits = VertexCountFits(VertexCount) && EdgeCountFits(EdgeCount);
  for (int i = 0; fits && i < EdgeCount; ++i) {
    fits = EdgeEndFits(Edges[i].From, VertexCount) && EdgeEndFits(Edges[i].To, VertexCount);
  }
  if (!fits) return file.Fail(BadObjectFile);

  if (!WriteValue(file, VertexCount)) return;
  for (int i = 0; i < VertexCount; ++i) {
    const Point3D& vertex = Vertices[i];
    if (!WriteValue(file, vertex.X) || !WriteValue(file, vertex.Y) || !WriteValue(file, vertex.Z)) {
      return;
    }
  }
  if (!WriteValue(file, EdgeCount)) return;
  for (int i = 0; i < EdgeCount; ++i) {
    if (!WriteValue(file, Edges[i].From) || !WriteValue(file, Edges[i].To)) return;
  }
}
