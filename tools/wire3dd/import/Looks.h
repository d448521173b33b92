// How much a wireframe looks like its model as the demo shows it: pictures of both in the
// demo's own projection, from the views of the two slots' turns and a few more, compared as a
// person compares them: the shapes they fill and the lines they draw.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "Mesh.h"

// Figures from 0 (nothing alike) to 1.
struct LooksFigures {
  // The drawing with its enclosed areas filled against the model's silhouette with its
  // enclosed holes filled: their intersection over their union, the mean over the views.
  double IoU = 0;
  // The share of the drawing's pixels near one of the model's visible lines (its outlines,
  // creases, borders and contours).
  double Precision = 0;
  // The share of the outline of the model's filled silhouette near the drawing.
  double Recall = 0;
  // The harmonic mean of precision and recall.
  double F = 0;
};

// A view: the model, centred and sized, is mapped by this matrix (rows first) and then
// projected as the demo projects its points, onto a screen of the picture's size.
using LooksView = std::array<double, 9>;

struct LooksOptions {
  // The picture; the projection is scaled with it, so a smaller picture is a coarser measure
  // of the same views.
  int Width = 640, Height = 480;
  // Faces that meet at more than this many degrees make a crease the model shows.
  double CreaseAngle = 40;
  // How near a line must come to count, as a share of the picture's diagonal.
  double Tolerance = 0.02;
};

// The views of the demo: twelve of each slot's turn (every 30 degrees, the model stretched as
// the slot stretches it: the first slot's tumbling about X, the second's spinning about Y),
// and six more from above and below. The model's largest distance from the middle of its
// bounding box is made ViewRadius units, about the size at which the demo shows it.
std::vector<LooksView> DemoViews();
constexpr double ViewRadius = 160;

// The pictures of a model, made once, against which many wireframes of it are measured. The
// wireframes' vertices are in the model's own coordinates.
class LooksReference {
 public:
  LooksReference(const Mesh& clean, std::span<const LooksView> views,
                 const LooksOptions& options = {});
  LooksFigures Measure(const Wireframe& wire) const;

 private:
  struct ViewPictures {
    std::vector<uint8_t> Filled;     // the silhouette with its holes filled
    std::vector<uint8_t> NearLines;  // pixels near one of the model's visible lines
    std::vector<uint32_t> Outline;   // the filled silhouette's outline, as pixel numbers
    size_t FilledCount = 0;
  };
  std::vector<LooksView> views_;
  LooksOptions options_;
  Vec3 centre_{};
  double scale_ = 1;
  int radius_ = 0;                        // the tolerance in pixels
  std::vector<std::array<int, 2>> disc_;  // the offsets within it
  std::vector<ViewPictures> pictures_;
};

// The figures of one wireframe over DemoViews at the full picture.
LooksFigures MeasureLooks(const Mesh& clean, const Wireframe& wire);
