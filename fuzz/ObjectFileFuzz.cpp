// Any bytes as an object file: Load answers 0, 100 or 140 and nothing else, refuses exactly
// what the tool's own reader refuses, leaves an empty object when it refuses, keeps its
// tables within their capacity, and what it loaded draws through the demo's frames, saves,
// and loads back to the same tables.
#include <vector>

#include "FuzzSupport.h"
#include "FuzzTargets.h"
#include "ModelText.h"
#include "ObjectFileReport.h"
#include "SameTables.h"

namespace {

// What the demo does to its objects, for a few frames: stretched and centred, then turned,
// erased and drawn.
void RunFrames(WireObject object) {
  object.Transform.Init();
  object.Scale(Float48(3) / Float48(2), Float48(17) / Float48(10), Float48(3) / Float48(2));
  object.MoveTo(0, 0, 0);
  for (int frame = 0; frame < 3; ++frame) {
    object.Transform.RotateX(1);
    object.Transform.RotateY(1);
    object.Projected = true;
    object.Hide();
    object.Projected = false;
    object.Show();
  }
  object.ApplyTransform();
  object.Show();
}

}  // namespace

int FuzzObjectFile(const uint8_t* data, size_t size) {
  StartFuzzGraphics();
  WireObject object("", 15);
  const FileResult result = LoadObjectBytes(data, size, object);

  ModelText model;
  ModelTextError error;
  const bool fits = ModelFromFileBytes(std::vector<uint8_t>(data, data + size), model, error);
  FUZZ_CHECK(result == FileOk || result == ReadPastEnd || result == BadObjectFile);
  FUZZ_CHECK((result == FileOk) == fits);
  FUZZ_CHECK(!object.Projected);
  if (result != FileOk) {
    FUZZ_CHECK(object.VertexCount == 0 && object.EdgeCount == 0);
    FUZZ_CHECK(object.Position == Origin);
    return 0;
  }

  FUZZ_CHECK(object.VertexCount >= 0 && object.VertexCount <= MaxVertices);
  FUZZ_CHECK(object.EdgeCount >= 0 && object.EdgeCount <= MaxEdges);
  FUZZ_CHECK(static_cast<size_t>(object.VertexCount) == model.Vertices.size());
  FUZZ_CHECK(static_cast<size_t>(object.EdgeCount) == model.Edges.size());
  for (int i = 0; i < object.VertexCount; ++i) FUZZ_CHECK(object.Vertices[i] == model.Vertices[i]);
  for (int i = 0; i < object.EdgeCount; ++i) {
    const Edge& edge = object.Edges[i];
    FUZZ_CHECK(edge.From >= 1 && edge.From <= object.VertexCount);
    FUZZ_CHECK(edge.To >= 1 && edge.To <= object.VertexCount);
    FUZZ_CHECK(edge.From == model.Edges[i][0].Trunc() && edge.To == model.Edges[i][1].Trunc());
  }

  RunFrames(object);

  static const std::string savedPath = FuzzFilePath("SAVED.3DD");
  WireObject saved = object;
  saved.FileName.Assign(savedPath);
  FUZZ_CHECK(saved.Save() == FileOk);
  WireObject reloaded(savedPath, 15);
  FUZZ_CHECK(reloaded.Load() == FileOk);
  FUZZ_CHECK(SameTables(object, reloaded));
  FUZZ_CHECK(reloaded.Position == object.Position);
  return 0;
}
