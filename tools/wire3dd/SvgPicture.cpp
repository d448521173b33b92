// SVG stills of wireframes.
#include "SvgPicture.h"

#include <algorithm>
#include <cstdio>

#include "ObjectFile.h"
#include "Palette.h"
#include "WireObject.h"

// Turns a wireframe's projected points into line segments, and segments into SVG text.
// WireframeLines reads the screen points the object holds at that moment, so the object has to be
// projected first; SvgPicture needs only the resulting list and writes later lines over earlier
// ones.
std::vector<SvgLine> WireframeLines(const WireObject& object, uint16_t color) {
  std::vector<SvgLine> lines;
  if (object.EdgeCount == 0 || object.VertexCount == 0) return lines;
  const int vertices = std::clamp<int>(object.VertexCount, 0, MaxVertices);
  const int edges = std::clamp<int>(object.EdgeCount, 0, MaxEdges);
  for (int i = 0; i < edges; ++i) {
    const Edge& edge = object.Edges[static_cast<size_t>(i)];
    // Edges number their vertices from 1: with 8 vertices, 1 to 8 pass and 0 or 9 is skipped, and
    // the index is one less.
    if (edge.From < 1 || edge.From > vertices || edge.To < 1 || edge.To > vertices) continue;
    const ScreenPoint& from = object.ScreenPoints[static_cast<size_t>(edge.From - 1)];
    const ScreenPoint& to = object.ScreenPoints[static_cast<size_t>(edge.To - 1)];
    lines.push_back({from.X, from.Y, to.X, to.Y, color});
  }
  return lines;
}

std::string SvgPicture(const std::vector<SvgLine>& lines) {
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"480\" "
      "viewBox=\"0 0 640 480\">\n"
      "<rect width=\"640\" height=\"480\" fill=\"#000000\"/>\n";
  char line[200];
  for (const SvgLine& l : lines) {
    // The mask keeps the index within 0 to 15, so colour 17 is drawn as colour 1.
    const PaletteColor& c = VgaPalette[l.Color & 0x0F];
    std::snprintf(line, sizeof line,
                  "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#%02X%02X%02X\" "
                  "stroke-width=\"1\" stroke-linecap=\"square\"/>\n",
                  l.X1 + 0.5, l.Y1 + 0.5, l.X2 + 0.5, l.Y2 + 0.5, c.Red, c.Green, c.Blue);
    svg += line;
  }
  svg += "</svg>\n";
  return svg;
}
