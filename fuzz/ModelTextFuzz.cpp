// Any bytes as the text form of a model: refused with a line and a reason, or read into a
// model that fits an object, whose text and file both read back to the same records, and
// whose file the demo loads.
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzTargets.h"
#include "ModelText.h"
#include "ObjectFileReport.h"

int FuzzModelText(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ModelText model;
  ModelTextError error;
  if (!ParseModelText(text, model, error)) {
    FUZZ_CHECK(!error.Message.empty());
    FUZZ_CHECK(error.Line >= 0 && static_cast<size_t>(error.Line) <= size + 1);
    return 0;
  }

  const int32_t vertices = model.VertexCount.Trunc();
  const int32_t edges = model.EdgeCount.Trunc();
  FUZZ_CHECK(vertices >= 0 && vertices <= MaxVertices);
  FUZZ_CHECK(edges >= 0 && edges <= MaxEdges);
  FUZZ_CHECK(model.Vertices.size() == static_cast<size_t>(vertices));
  FUZZ_CHECK(model.Edges.size() == static_cast<size_t>(edges));
  for (const auto& edge : model.Edges) {
    for (const Float48 end : edge) FUZZ_CHECK(end.Trunc() >= 1 && end.Trunc() <= vertices);
  }

  const std::vector<uint8_t> bytes = ModelFileBytes(model);
  FUZZ_CHECK(bytes.size() == 6 * static_cast<size_t>(2 + 3 * vertices + 2 * edges));

  ModelText again;
  FUZZ_CHECK(ParseModelText(FormatModelText(model, {"again"}), again, error));
  FUZZ_CHECK(ModelFileBytes(again) == bytes);
  FUZZ_CHECK(ModelFromFileBytes(bytes, again, error));
  FUZZ_CHECK(ModelFileBytes(again) == bytes);

  WireObject object("", 15);
  FUZZ_CHECK(LoadObjectBytes(bytes.data(), bytes.size(), object) == FileOk);
  FUZZ_CHECK(object.VertexCount == vertices && object.EdgeCount == edges);
  return 0;
}
