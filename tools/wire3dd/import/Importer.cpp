// The table of importers, and the checks and fitting every import shares.
#include "Importer.h"

#include <algorithm>
#include <array>

#include "CommandLine.h"
#include "ObjImport.h"
#include "ObjectFile.h"

namespace {

// A new format is one parser in a file of its own and one row here.
constexpr Importer ImporterTable[] = {
    {".obj", "Wavefront OBJ", ParseObj},
};

bool Fail(ImportError& error, std::string message) {
  error.Line = 0;
  error.Message = std::move(message);
  return false;
}

bool Fits(const Wireframe& wireframe, ImportError& error) {
  if (wireframe.Edges.empty()) return Fail(error, "the model has no edges to draw");
  const size_t vertices = wireframe.Vertices.size(), edges = wireframe.Edges.size();
  if (vertices <= static_cast<size_t>(MaxVertices) && edges <= static_cast<size_t>(MaxEdges)) {
    return true;
  }
  const std::string atLeast = wireframe.CountsAreLowerBounds ? "at least " : "";
  return Fail(error, "the wireframe has " + atLeast + std::to_string(vertices) + " vertices and " +
                         atLeast + std::to_string(edges) + " edges; an object file holds at most " +
                         std::to_string(MaxVertices) + " vertices and " + std::to_string(MaxEdges) +
                         " edges");
}

// In long double, which holds every Float48 exactly; only the results are rounded.
bool FitToSize(std::vector<Point3D>& vertices, long double size, ImportError& error) {
  std::array<long double, 3> low{}, high{};
  bool first = true;
  for (const Point3D& p : vertices) {
    const std::array<long double, 3> c = {p.X.ToLongDouble(), p.Y.ToLongDouble(),
                                          p.Z.ToLongDouble()};
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = first ? c[axis] : std::min(low[axis], c[axis]);
      high[axis] = first ? c[axis] : std::max(high[axis], c[axis]);
    }
    first = false;
  }
  long double extent = 0;
  for (int axis = 0; axis < 3; ++axis) extent = std::max(extent, high[axis] - low[axis]);
  if (extent == 0) {
    return Fail(error, "the model's vertices all lie on one point, so it has no size");
  }
  const long double factor = size / extent;
  for (Point3D& p : vertices) {
    Float48* c[3] = {&p.X, &p.Y, &p.Z};
    for (int axis = 0; axis < 3; ++axis) {
      const long double centre = (low[axis] + high[axis]) / 2;
      *c[axis] = Float48::FromLongDouble((c[axis]->ToLongDouble() - centre) * factor);
    }
  }
  return true;
}

}  // namespace

std::span<const Importer> Importers() { return ImporterTable; }

const Importer& ImporterFor(std::string_view fileName) {
  for (const Importer& importer : ImporterTable) {
    if (HasExtension(fileName, importer.Extension)) return importer;
  }
  return ImporterTable[0];
}

bool ImportModel(const Importer& importer, std::string_view bytes, const ImportOptions& options,
                 ModelText& model, ImportError& error) {
  Wireframe wireframe;
  if (!importer.Parse(bytes, options, wireframe, error) || !Fits(wireframe, error)) return false;
  model = {};
  model.Vertices = std::move(wireframe.Vertices);
  if (options.Fit && !FitToSize(model.Vertices, options.Size, error)) return false;
  model.VertexCount = static_cast<int32_t>(model.Vertices.size());
  for (const auto& [from, to] : wireframe.Edges) {
    model.Edges.push_back(
        {Float48(static_cast<int32_t>(from + 1)), Float48(static_cast<int32_t>(to + 1))});
  }
  model.EdgeCount = static_cast<int32_t>(model.Edges.size());
  return true;
}
