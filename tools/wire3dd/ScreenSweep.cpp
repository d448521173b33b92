// Sweeping a model through a turn with the demo's own objects, matrices and projection.
#include "ScreenSweep.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "Projection.h"
#include "Start.h"

namespace {

// Past this many pixels from the middle a screen coordinate is off any screen, and well before
// the 16 bits it is kept in wrap around.
constexpr long double FarOut = 16000;

// Where the shipped models go in their own slots: OBJ1.3DD tumbling, OBJ2.3DD spinning (a test
// holds these to the shipped files).
constexpr ScreenSweep ShippedObject1 = {210, 152, 428, 326, false};
constexpr ScreenSweep ShippedObject2 = {147, 42, 491, 436, false};

std::string Lower(std::string_view text) {
  std::string lower(text);
  // tolower is undefined for a negative char, so each byte goes through unsigned char first.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

// Both ends are inclusive: a sweep whose right edge is exactly MaxX is still on the screen. Wild
// is tested first because the bounds of a wild sweep leave out the corners that were skipped.
bool ScreenSweep::OnScreen() const {
  return !Wild && Left >= 0 && Top >= 0 && Right <= MaxX && Bottom <= MaxY;
}

const char* SlotName(DemoSlot slot) { return slot == DemoSlot::Object1 ? "obj1" : "obj2"; }

std::optional<DemoSlot> ParseSlot(std::string_view name) {
  const std::string lower = Lower(name);
  if (lower == "obj1") return DemoSlot::Object1;
  if (lower == "obj2") return DemoSlot::Object2;
  return std::nullopt;
}

// Only the last part of the path counts and case does not: "models/Obj1.3DD" is the first slot's
// name, "myobj1.3dd" is neither's.
std::optional<DemoSlot> SlotOfFileName(std::string_view name) {
  const size_t slash = name.find_last_of('/');
  const std::string base = Lower(slash == std::string_view::npos ? name : name.substr(slash + 1));
  if (base == "obj1.3dd") return DemoSlot::Object1;
  if (base == "obj2.3dd") return DemoSlot::Object2;
  return std::nullopt;
}

// A model with more vertices or edges than the object's arrays hold is cut to what fits, and the
// counts are set to match.
WireObject ObjectOfModel(const ModelText& model) {
  WireObject object("", MaxColor);
  const size_t vertices = std::min(model.Vertices.size(), object.Vertices.size());
  const size_t edges = std::min(model.Edges.size(), object.Edges.size());
  object.VertexCount = static_cast<int16_t>(vertices);
  std::copy_n(model.Vertices.begin(), vertices, object.Vertices.begin());
  object.EdgeCount = static_cast<int16_t>(edges);
  for (size_t i = 0; i < edges; ++i) {
    // The ends are carried over without a range check; SweepOfTurn passes over those that name no
    // vertex.
    object.Edges[i] = {static_cast<int16_t>(model.Edges[i][0].Trunc()),
                       static_cast<int16_t>(model.Edges[i][1].Trunc())};
  }
  object.ComputeCenter();
  return object;
}

// The object is a copy, so placing and turning it leaves the caller's as it was. The bounds gather
// over the whole turn; if no edge joins a vertex, the sweep is returned as it was constructed.
ScreenSweep SweepOfTurn(WireObject object, DemoSlot slot) {
  ScreenSweep sweep;
  // Only the vertices an edge joins are drawn.
  std::array<bool, MaxVertices> drawn{};
  const int edges = std::clamp<int>(object.EdgeCount, 0, MaxEdges);
  for (int i = 0; i < edges; ++i) {
    for (const int16_t end : {object.Edges[i].From, object.Edges[i].To}) {
      // Edges number vertices from 1, so an end of 1 marks drawn[0]; 0, a negative number or one
      // past the vertex count marks nothing.
      if (end >= 1 && end <= object.VertexCount && end <= MaxVertices) drawn[end - 1] = true;
    }
  }
  // They are mapped and projected together in each frame, as the demo's frame does it, with
  // the same bits as one at a time.
  std::array<Point3D, MaxVertices> corners{}, mapped{};
  std::array<ScreenPoint, MaxVertices> screen{};
  int count = 0;
  for (int i = 0; i < MaxVertices; ++i) {
    // Packs the drawn vertices at the front, so that the batch calls below take one unbroken run
    // of count points.
    if (drawn[i]) corners[static_cast<size_t>(count++)] = object.Vertices[i];
  }
  const long double distance = ViewDistance.ToLongDouble(), width = ViewWidth.ToLongDouble();
  bool first = true;
  // Placing comes once, before the loop; the turn then builds up in the object's transform, while
  // corners keeps the unturned vertices that every frame maps afresh.
  PlaceInSlot(object, slot);
  for (int frame = 1; frame <= TurnFrames; ++frame) {
    TurnInSlot(object, slot);
    object.Transform.TransformPoints(corners.data(), count, mapped.data());
    ProjectPoints(mapped.data(), count, screen.data());
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
      const Point3D& p = mapped[i];
      const long double z = p.Z.ToLongDouble();
      // At or behind the eye the divisor below would be zero or negative, so the corner only marks
      // the sweep wild and its projected point is ignored.
      if (z >= distance) {
        sweep.Wild = true;
        continue;
      }
      const long double f = distance / (distance - z);
      const long double scale = f / width;
      // Worked out again in long double because the projected point cannot show the overflow:
      // 70000 kept in 16 bits would read 4464 and pass for an ordinary coordinate.
      if (std::fabs(p.X.ToLongDouble() * scale * MaxX) > FarOut ||
          std::fabs(p.Y.ToLongDouble() * scale * MaxY) > FarOut) {
        sweep.Wild = true;
        continue;
      }
      const ScreenPoint s = screen[i];
      // The first usable corner sets all four bounds; starting from zeros would stretch every
      // sweep to the screen's top left corner.
      if (first) {
        sweep.Left = sweep.Right = s.X;
        sweep.Top = sweep.Bottom = s.Y;
        first = false;
      }
      sweep.Left = std::min<int32_t>(sweep.Left, s.X);
      sweep.Right = std::max<int32_t>(sweep.Right, s.X);
      sweep.Top = std::min<int32_t>(sweep.Top, s.Y);
      sweep.Bottom = std::max<int32_t>(sweep.Bottom, s.Y);
    }
  }
  return sweep;
}

ScreenSweep ShippedSweep(DemoSlot slot) {
  return slot == DemoSlot::Object1 ? ShippedObject1 : ShippedObject2;
}

// The longest side of the model's box, so 30 by 50 by 20 gives 50. Vertices no edge joins count
// here, though not in SweepOfTurn. No vertices give 0.
long double ModelExtent(const ModelText& model) {
  long double extent = 0;
  for (int axis = 0; axis < 3; ++axis) {
    long double low = 0, high = 0;
    bool first = true;
    for (const Point3D& p : model.Vertices) {
      const Float48& c = axis == 0 ? p.X : axis == 1 ? p.Y : p.Z;
      const long double v = c.ToLongDouble();
      low = first ? v : std::min(low, v);
      high = first ? v : std::max(high, v);
      first = false;
    }
    extent = std::max(extent, high - low);
  }
  return extent;
}

namespace {

// Scales about the origin, so a model lying off it moves as well as grows.
ModelText Scaled(const ModelText& model, long double factor) {
  ModelText scaled = model;
  for (Point3D& p : scaled.Vertices) {
    for (Float48* c : {&p.X, &p.Y, &p.Z}) *c = Float48::FromLongDouble(c->ToLongDouble() * factor);
  }
  return scaled;
}

// No larger than the shipped model's sweep either way, and nowhere wild.
bool FitsShipped(const ModelText& model, DemoSlot slot) {
  // Only the sizes are compared: a sweep of the shipped width and height fits even if it lies
  // elsewhere on the screen.
  const ScreenSweep sweep = SweepOfTurn(ObjectOfModel(model), slot);
  const ScreenSweep shipped = ShippedSweep(slot);
  return !sweep.Wild && sweep.Width() <= shipped.Width() && sweep.Height() <= shipped.Height();
}

}  // namespace

bool SizeForSlot(ModelText& model, DemoSlot slot, std::string& error) {
  const long double extent = ModelExtent(model);
  // Written as a negation so that a NaN would be refused too. On either failure the model is left
  // unchanged.
  if (!(extent > 0)) {
    error = "the model's vertices all lie on one point, so it has no size";
    return false;
  }
  // Factors that make the model 1/1000 of the screen's width and 1000 widths across: one fits
  // and the other does not, and the sweep grows with the factor in between.
  long double low = 1 / extent, high = 1e6L / extent;
  // This makes low a factor known to fit, which the search keeps true at each step.
  if (!FitsShipped(Scaled(model, low), slot)) {
    error = "the model does not fit the screen at any size";
    return false;
  }
  for (int step = 0; step < 48; ++step) {
    // The geometric mean halves the ratio's logarithm, which suits a range of a million to one.
    // For an extent of 50, low is 0.02 and high 20000, so the first try is 20, or 1000 units
    // across. After 48 steps the two agree to about 13 digits.
    const long double middle = std::sqrt(low * high);
    (FitsShipped(Scaled(model, middle), slot) ? low : high) = middle;
  }
  // Takes low, the last factor that passed, and scales the original model once, so the result is
  // exactly the one tested.
  model = Scaled(model, low);
  return true;
}

std::string UnitsAcross(const ModelText& model) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(1) << ModelExtent(model);
  return text.str();
}

std::string SizeWarning(const ModelText& model) {
  const long double extent = ModelExtent(model);
  const std::string across = "the model is " + UnitsAcross(model) + " units across";
  const std::string hint = "; --for obj1 or --for obj2 sizes it for a slot of the demo";
  // The limit is tested on the unrounded extent, so 9.96 is warned about although it prints as
  // 10.0. Exactly 10 and exactly 1000 pass.
  if (extent < 10) return across + ", a few pixels at most on the demo's 1000-unit screen" + hint;
  if (extent > 1000) return across + ", wider than the demo's 1000-unit screen" + hint;
  return {};
}

std::vector<std::pair<std::string, std::string>> DescribeSweeps(std::string_view fileName,
                                                                const ModelText& model) {
  // Smaller than this either way, a model is a blot rather than a wireframe.
  constexpr int32_t FewPixels = 10;
  std::vector<std::pair<std::string, std::string>> lines;
  const std::optional<DemoSlot> named = SlotOfFileName(fileName);
  for (const DemoSlot slot : {DemoSlot::Object1, DemoSlot::Object2}) {
    // A file named for a slot is described in that slot alone, any other in both.
    if (named && *named != slot) continue;
    const ScreenSweep sweep = SweepOfTurn(ObjectOfModel(model), slot);
    // Wild is asked too, because a sweep whose every corner was skipped has no bounds but still
    // needs its warning.
    if (!sweep.Drawn() && !sweep.Wild) continue;
    const std::string as = std::string("as ") + SlotName(slot);
    const std::string remedy =
        std::string("; 'wire3dd import --for ") + SlotName(slot) + "' sizes a model for the slot";
    const std::string where = "x " + std::to_string(sweep.Left) + " to " +
                              std::to_string(sweep.Right) + ", y " + std::to_string(sweep.Top) +
                              " to " + std::to_string(sweep.Bottom);
    if (sweep.Wild) {
      lines.emplace_back(as, "comes to the viewer's eye or far off the screen in a turn");
      lines.emplace_back("warning", as + " it shoots across the screen" + remedy);
      continue;
    }
    lines.emplace_back(as, where + " over a turn (the screen: x 0 to " + std::to_string(MaxX) +
                               ", y 0 to " + std::to_string(MaxY) + ")");
    if (!sweep.OnScreen()) {
      lines.emplace_back("warning", as + " it leaves the screen" + remedy);
    } else if (sweep.Width() < FewPixels && sweep.Height() < FewPixels) {
      // Both sides must be small, so a thin, tall model gets no warning. The bounds are inclusive,
      // hence the 1 added: x 316 to 322 differs by 6 but covers 7 pixels.
      lines.emplace_back("warning",
                         as + " it is at most " +
                             std::to_string(std::max(sweep.Width(), sweep.Height()) + 1) +
                             " pixels across" + remedy);
    }
  }
  return lines;
}
