// Drawing an imported model under the object file made of it, in three turns of its slot.
#include "ImportPreview.h"

#include <algorithm>
#include <cmath>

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
constexpr uint8_t ModelColor = 8;

using Screen = std::vector<uint8_t>;  // 640 x 480 colour numbers, rows from the top

// The screen's pixel centres inside the triangle, in the model's colour.
void FillTriangle(Screen& frame, const std::array<double, 2>& a, const std::array<double, 2>& b,
                  const std::array<double, 2>& c) {
  const double area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
  if (!(std::fabs(area) > 0)) return;
  const double left = std::max(0.0, std::ceil(std::min({a[0], b[0], c[0]})));
  const double right =
      std::min<double>(Framebuffer::Width - 1, std::floor(std::max({a[0], b[0], c[0]})));
  const double top = std::max(0.0, std::ceil(std::min({a[1], b[1], c[1]})));
  const double bottom =
      std::min<double>(Framebuffer::Height - 1, std::floor(std::max({a[1], b[1], c[1]})));
  for (double y = top; y <= bottom; ++y) {
    for (double x = left; x <= right; ++x) {
      const double wa = ((b[0] - x) * (c[1] - y) - (b[1] - y) * (c[0] - x)) / area;
      const double wb = ((c[0] - x) * (a[1] - y) - (c[1] - y) * (a[0] - x)) / area;
      if (wa < 0 || wb < 0 || wa + wb > 1) continue;
      frame[static_cast<size_t>(y) * Framebuffer::Width + static_cast<size_t>(x)] = ModelColor;
    }
  }
}

// A line of the model, a pixel a step along its longer side.
void DrawLine(Screen& frame, const std::array<double, 2>& a, const std::array<double, 2>& b) {
  const double steps =
      std::min(4096.0, std::ceil(std::max(std::fabs(b[0] - a[0]), std::fabs(b[1] - a[1]))));
  for (double i = 0; i <= steps; ++i) {
    const double t = steps > 0 ? i / steps : 0;
    const double x = std::round(a[0] + t * (b[0] - a[0])), y = std::round(a[1] + t * (b[1] - a[1]));
    if (x >= 0 && y >= 0 && x < Framebuffer::Width && y < Framebuffer::Height) {
      frame[static_cast<size_t>(y) * Framebuffer::Width + static_cast<size_t>(x)] = ModelColor;
    }
  }
}

}  // namespace

bool WriteImportPreview(const std::string& picture, const ModelText& model,
                        const ImportReport& report, DemoSlot slot,
                        const std::vector<std::string>& inputs, std::string& error) {
  OutputFile out(picture);
  if (!out.Open(error, inputs)) return false;
  CommandSetUp graphics(CommandNeeds::HeadlessGraphics);
  WireObject fitted = ObjectOfModel(model);
  PlaceInSlot(fitted, slot);
  // The model as read follows the object file's vertices, also where the object file was
  // scaled after the import (--for sizes it for a slot from the centred model).
  const long double factor = report.Extent > 0 ? ModelExtent(model) / report.Extent : report.Factor;
  const Mesh& mesh = report.Model;
  std::vector<std::array<double, 3>> points(mesh.Points.size());
  for (size_t i = 0; i < mesh.Points.size(); ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      points[i][axis] = static_cast<double>((mesh.Points[i][axis] - report.Centre[axis]) * factor);
    }
  }
  std::vector<Screen> panels;
  int turned = 0;
  for (int panel = 0; panel < PreviewTurns; ++panel) {
    for (; turned < PreviewTurnFrames[panel]; ++turned) TurnInSlot(fitted, slot);
    // The model's surface through the object's matrix and the demo's projection, in doubles:
    // a model of a million faces is drawn in a moment.
    std::array<double, 12> m{};
    for (size_t i = 0; i < m.size(); ++i)
      m[i] = static_cast<double>(fitted.Transform.M[i].ToLongDouble());
    const double maxX = MaxX, maxY = MaxY;
    std::vector<std::array<double, 2>> screen(points.size());
    std::vector<bool> inFront(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      const auto& [x, y, z] = points[i];
      const double wx = x * m[0] + y * m[3] + z * m[6] + m[9];
      const double wy = x * m[1] + y * m[4] + z * m[7] + m[10];
      const double wz = x * m[2] + y * m[5] + z * m[8] + m[11];
      inFront[i] = wz < 500;
      const double f = 500 / (500 - wz);
      screen[i] = {std::floor(maxX / 2) + f * wx * maxX / 1000,
                   std::floor(maxY / 2) - f * wy * maxY / 1000};
    }
    Screen shown(static_cast<size_t>(Framebuffer::Width) * Framebuffer::Height, 0);
    for (size_t face = 0; face < mesh.FaceCount(); ++face) {
      const std::span<const uint32_t> c = mesh.Face(face);
      for (size_t i = 1; i + 1 < c.size(); ++i) {
        if (inFront[c[0]] && inFront[c[i]] && inFront[c[i + 1]]) {
          FillTriangle(shown, screen[c[0]], screen[c[i]], screen[c[i + 1]]);
        }
      }
    }
    for (const MeshLine& line : mesh.Lines) {
      if (inFront[line.From] && inFront[line.To])
        DrawLine(shown, screen[line.From], screen[line.To]);
    }
    // The object file as the demo draws it, over the model; erased again for the next turn.
    fitted.Projected = false;
    fitted.Show();
    const Framebuffer& frame = *GraphFramebuffer();
    for (size_t i = 0; i < shown.size(); ++i) {
      if (frame.Pixels[i] == MaxColor) shown[i] = static_cast<uint8_t>(MaxColor);
    }
    fitted.Hide();
    panels.push_back(std::move(shown));
  }

  // Each screen cut to what any of them shows, with a margin, and enlarged by a whole factor
  // until it is PreviewHeight high, so that every pixel of the demo's stays a square block.
  int left = Framebuffer::Width, right = -1, top = Framebuffer::Height, bottom = -1;
  for (const Screen& shown : panels) {
    for (int y = 0; y < Framebuffer::Height; ++y) {
      for (int x = 0; x < Framebuffer::Width; ++x) {
        if (shown[static_cast<size_t>(y) * Framebuffer::Width + static_cast<size_t>(x)] == 0) {
          continue;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  if (right < left) left = right = top = bottom = 0;
  left = std::max(0, left - PreviewMargin);
  top = std::max(0, top - PreviewMargin);
  right = std::min(Framebuffer::Width - 1, right + PreviewMargin);
  bottom = std::min(Framebuffer::Height - 1, bottom + PreviewMargin);
  const int cutWidth = right - left + 1, cutHeight = bottom - top + 1;
  const int scale = std::max(1, std::min(PreviewHeight / cutHeight, PreviewWidest / cutWidth));
  const int width = PreviewTurns * cutWidth * scale, height = cutHeight * scale;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int panel = x / (cutWidth * scale);
      const int sx = left + (x % (cutWidth * scale)) / scale, sy = top + y / scale;
      pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          panels[static_cast<size_t>(panel)]
                [static_cast<size_t>(sy) * Framebuffer::Width + static_cast<size_t>(sx)];
    }
  }

  if (!WritePng(out.Stream(), pixels, width, height, error)) {
    out.ExplainFailure(error);
    return false;
  }
  return out.Commit(error);
}
