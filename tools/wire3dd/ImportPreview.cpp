// Drawing an imported model under the object file made of it.
#include "ImportPreview.h"

#include <algorithm>

#include "Commands.h"
#include "Graph.h"
#include "ImageFiles.h"
#include "OutputFile.h"
#include "Projection.h"
#include "ScreenSweep.h"
#include "Start.h"
#include "WireObject.h"

namespace {

// Dark grey, which the white of the object file stands out against.
constexpr uint16_t ModelColor = 8;

}  // namespace

bool WriteImportPreview(const std::string& picture, const ModelText& model,
                        const ImportReport& report, const std::vector<std::string>& inputs,
                        std::string& error) {
  OutputFile out(picture);
  if (!out.Open(error, inputs)) return false;
  CommandSetUp graphics(CommandNeeds::HeadlessGraphics);
  // The object file's model as Load would give it: its edges count their ends from 1.
  WireObject fitted("", MaxColor);
  fitted.VertexCount = static_cast<int16_t>(model.Vertices.size());
  fitted.EdgeCount = static_cast<int16_t>(model.Edges.size());
  std::copy(model.Vertices.begin(), model.Vertices.end(), fitted.Vertices.begin());
  for (size_t i = 0; i < model.Edges.size(); ++i) {
    fitted.Edges[i] = Edge{static_cast<int16_t>(model.Edges[i][0].Trunc()),
                           static_cast<int16_t>(model.Edges[i][1].Trunc())};
  }
  fitted.ComputeCenter();
  // Centred as render centres it; the model as read goes through the same transform.
  fitted.MoveTo(0, 0, 0);
  // The model as read follows the object file's vertices, also where the object file was
  // scaled after the import (--for sizes it for a slot from the centred model).
  const long double factor = report.Extent > 0 ? ModelExtent(model) / report.Extent : report.Factor;
  const Wireframe outline = OutlineOf(report.Model);
  std::vector<ScreenPoint> screen;
  screen.reserve(outline.Vertices.size());
  for (const Vec3& v : outline.Vertices) {
    Point3D p;
    Float48* c[3] = {&p.X, &p.Y, &p.Z};
    for (int axis = 0; axis < 3; ++axis) {
      *c[axis] = Float48::FromLongDouble((v[axis] - report.Centre[axis]) * factor);
    }
    screen.push_back(ProjectPoint(fitted.Transform.TransformPoint(p)));
  }
  SetColor(ModelColor);
  for (const auto& [from, to] : outline.Edges) {
    Line(screen[from].X, screen[from].Y, screen[to].X, screen[to].Y);
  }
  fitted.Show();

  if (!WritePng(out.Stream(), *GraphFramebuffer(), error)) {
    out.ExplainFailure(error);
    return false;
  }
  return out.Commit(error);
}
