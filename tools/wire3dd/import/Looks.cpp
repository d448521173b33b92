// Pictures of a model and of its wireframe in the demo's projection, and how alike they are.
#include "Looks.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <unordered_map>

#include "Parallel.h"

namespace {

// Where the demo's eye sits on the Z axis, and the model units that span the screen.
constexpr double ViewDistance = 500;
constexpr double ViewWidth = 1000;
// A line of the model is hidden where the surface in front of it is nearer by more than this
// share of its distance from the eye.
constexpr float DepthSlack = 0.01f;

struct Screen {
  double X, Y;  // pixels, not rounded
  float Depth;  // the projection's factor, larger when nearer
};

struct Projector {
  int Width, Height;
  LooksView View;
  Vec3 Centre;
  double Scale;

  // The point in view space: centred, sized and turned.
  Vec3 ToView(const Vec3& p) const {
    const double x = (p[0] - Centre[0]) * Scale, y = (p[1] - Centre[1]) * Scale,
                 z = (p[2] - Centre[2]) * Scale;
    const LooksView& m = View;
    return {m[0] * x + m[1] * y + m[2] * z, m[3] * x + m[4] * y + m[5] * z,
            m[6] * x + m[7] * y + m[8] * z};
  }
  // As the demo projects: X = MaxX div 2 + f x MaxX / 1000, Y = MaxY div 2 - f y MaxY / 1000.
  Screen Project(const Vec3& v) const {
    const double f = ViewDistance / (ViewDistance - v[2]);
    const double maxX = Width - 1, maxY = Height - 1;
    return {static_cast<double>((Width - 1) / 2) + f * v[0] * maxX / ViewWidth,
            static_cast<double>((Height - 1) / 2) - f * v[1] * maxY / ViewWidth,
            static_cast<float>(f)};
  }
};

// Each picture is a row-major array of Width x Height bytes or floats.
struct Picture {
  int Width, Height;
  size_t Size() const { return static_cast<size_t>(Width) * static_cast<size_t>(Height); }
  bool Inside(long x, long y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
  size_t At(long x, long y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x);
  }
};

// The triangles of a face list, as fans.
std::vector<uint32_t> TrianglesOf(const Mesh& mesh) {
  std::vector<uint32_t> triangles;
  for (size_t face = 0; face < mesh.FaceCount(); ++face) {
    const std::span<const uint32_t> c = mesh.Face(face);
    for (size_t i = 1; i + 1 < c.size(); ++i)
      triangles.insert(triangles.end(), {c[0], c[i], c[i + 1]});
  }
  return triangles;
}

Vec3 Minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 CrossOf(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double DotOf(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// An edge between triangles, for the model's lines: the triangles on its sides (a second of
// UINT32_MAX for a border) and whether it is a crease or a border, shown from every side.
struct MeshEdge {
  uint32_t A, B;
  uint32_t Left, Right = UINT32_MAX;
  uint32_t Count = 1;
  bool Feature = false;
};

std::vector<MeshEdge> EdgesOf(const std::vector<uint32_t>& triangles,
                              const std::vector<Vec3>& normals, double creaseAngle) {
  std::vector<MeshEdge> edges;
  std::unordered_map<uint64_t, uint32_t> edgeOf;
  for (uint32_t t = 0; t < triangles.size() / 3; ++t) {
    for (int i = 0; i < 3; ++i) {
      const uint32_t a = triangles[3 * t + static_cast<uint32_t>(i)];
      const uint32_t b = triangles[3 * t + static_cast<uint32_t>((i + 1) % 3)];
      const uint64_t key = (uint64_t{std::min(a, b)} << 32) | std::max(a, b);
      const auto [at, added] = edgeOf.try_emplace(key, static_cast<uint32_t>(edges.size()));
      if (added) {
        edges.push_back({a, b, t});
      } else {
        MeshEdge& e = edges[at->second];
        if (e.Count++ == 1) e.Right = t;
      }
    }
  }
  const double cosine = std::cos(creaseAngle * std::numbers::pi / 180);
  for (MeshEdge& e : edges) {
    if (e.Count != 2) {
      e.Feature = true;
      continue;
    }
    const Vec3& n = normals[e.Left];
    const Vec3& m = normals[e.Right];
    const double lengths = std::sqrt(DotOf(n, n) * DotOf(m, m));
    e.Feature = lengths > 0 && DotOf(n, m) < cosine * lengths;
  }
  return edges;
}

// The pixels reached from the picture's border without crossing a set pixel, four-connected:
// filled a row's run at a time, each run seeding the runs it touches above and below.
std::vector<uint8_t> ReachedFromBorderIn(const Picture& picture, const std::vector<uint8_t>& wall) {
  std::vector<uint8_t> reached(picture.Size(), 0);
  const long w = picture.Width, h = picture.Height;
  std::vector<std::array<long, 2>> seeds;
  const auto open = [&](long x, long y) {
    const size_t at = picture.At(x, y);
    return !wall[at] && !reached[at];
  };
  for (long x = 0; x < w; ++x) {
    seeds.push_back({x, 0});
    seeds.push_back({x, h - 1});
  }
  for (long y = 0; y < h; ++y) {
    seeds.push_back({0, y});
    seeds.push_back({w - 1, y});
  }
  while (!seeds.empty()) {
    const auto [x, y] = seeds.back();
    seeds.pop_back();
    if (!open(x, y)) continue;
    long left = x, right = x;
    while (left > 0 && open(left - 1, y)) --left;
    while (right + 1 < w && open(right + 1, y)) ++right;
    std::fill_n(&reached[picture.At(left, y)], right - left + 1, 1);
    for (const long row : {y - 1, y + 1}) {
      if (row < 0 || row >= h) continue;
      for (long i = left; i <= right; ++i) {
        // One seed for each run of open pixels that the run touches.
        if (open(i, row) && (i == left || !open(i - 1, row))) seeds.push_back({i, row});
      }
    }
  }
  return reached;
}

// The squared distance of every pixel from the nearest set one, by separable parabolas
// (Felzenszwalb and Huttenlocher), compared with the radius: 1 where it is within it.
std::vector<uint8_t> WithinRadiusIn(const Picture& picture, const std::vector<uint8_t>& set,
                                    int radius) {
  // Far enough for any picture, and small enough that sums with it stay exact.
  constexpr double Far = 1e12, Beyond = std::numeric_limits<double>::infinity();
  const size_t w = static_cast<size_t>(picture.Width), h = static_cast<size_t>(picture.Height);
  std::vector<double> d(picture.Size());
  for (size_t i = 0; i < d.size(); ++i) d[i] = set[i] ? 0 : Far;
  const size_t longest = std::max(w, h);
  std::vector<double> f(longest), out(longest), z(longest + 1);
  std::vector<size_t> v(longest);
  // The lower envelope of the parabolas rooted at each sample, then read at every sample.
  const auto pass = [&](size_t n) {
    size_t k = 0;
    v[0] = 0;
    z[0] = -Beyond;
    z[1] = Beyond;
    const auto meet = [&](size_t q, size_t r) {
      const double dq = static_cast<double>(q), dr = static_cast<double>(r);
      return ((f[q] + dq * dq) - (f[r] + dr * dr)) / (2 * dq - 2 * dr);
    };
    for (size_t q = 1; q < n; ++q) {
      double s = meet(q, v[k]);
      while (s <= z[k]) s = meet(q, v[--k]);
      ++k;
      v[k] = q;
      z[k] = s;
      z[k + 1] = Beyond;
    }
    k = 0;
    for (size_t q = 0; q < n; ++q) {
      const double dq = static_cast<double>(q);
      while (z[k + 1] < dq) ++k;
      const double r = dq - static_cast<double>(v[k]);
      out[q] = r * r + f[v[k]];
    }
  };
  for (size_t x = 0; x < w; ++x) {
    for (size_t y = 0; y < h; ++y) f[y] = d[y * w + x];
    pass(h);
    for (size_t y = 0; y < h; ++y) d[y * w + x] = out[y];
  }
  for (size_t y = 0; y < h; ++y) {
    for (size_t x = 0; x < w; ++x) f[x] = d[y * w + x];
    pass(w);
    for (size_t x = 0; x < w; ++x) d[y * w + x] = out[x];
  }
  const double limit = static_cast<double>(radius) * radius;
  std::vector<uint8_t> within(picture.Size());
  for (size_t i = 0; i < d.size(); ++i) within[i] = d[i] <= limit;
  return within;
}

// The part of a picture around its set pixels, `margin` wider on every side where the picture
// allows; none for a picture with no pixel set.
struct Crop {
  long Left = 0, Top = 0, Right = -1, Bottom = -1;
  bool Empty() const { return Right < Left; }
  Picture Size() const {
    return {static_cast<int>(Right - Left + 1), static_cast<int>(Bottom - Top + 1)};
  }
};

Crop CropOf(const Picture& picture, const std::vector<uint8_t>& set, long margin) {
  Crop crop{picture.Width, picture.Height, -1, -1};
  for (long y = 0; y < picture.Height; ++y) {
    const uint8_t* row = &set[picture.At(0, y)];
    const void* any = std::memchr(row, 1, static_cast<size_t>(picture.Width));
    if (any == nullptr) continue;
    crop.Top = std::min(crop.Top, y);
    crop.Bottom = y;
    for (long x = 0; x < picture.Width; ++x) {
      if (row[x]) {
        crop.Left = std::min(crop.Left, x);
        crop.Right = std::max(crop.Right, x);
      }
    }
  }
  if (crop.Empty() || crop.Bottom < crop.Top) return {};
  crop.Left = std::max(0L, crop.Left - margin);
  crop.Top = std::max(0L, crop.Top - margin);
  crop.Right = std::min<long>(picture.Width - 1, crop.Right + margin);
  crop.Bottom = std::min<long>(picture.Height - 1, crop.Bottom + margin);
  return crop;
}

std::vector<uint8_t> Cut(const Picture& picture, const std::vector<uint8_t>& pixels,
                         const Crop& crop) {
  const Picture part = crop.Size();
  std::vector<uint8_t> cut(part.Size());
  for (long y = crop.Top; y <= crop.Bottom; ++y) {
    std::copy_n(&pixels[picture.At(crop.Left, y)], part.Width, &cut[part.At(0, y - crop.Top)]);
  }
  return cut;
}

void Paste(const Picture& picture, const std::vector<uint8_t>& cut, const Crop& crop,
           std::vector<uint8_t>& pixels) {
  const Picture part = crop.Size();
  for (long y = crop.Top; y <= crop.Bottom; ++y) {
    std::copy_n(&cut[part.At(0, y - crop.Top)], part.Width, &pixels[picture.At(crop.Left, y)]);
  }
}

// The same, worked out only around the walls: beyond a pixel's margin round them all is
// reached.
std::vector<uint8_t> ReachedFromBorder(const Picture& picture, const std::vector<uint8_t>& wall) {
  std::vector<uint8_t> reached(picture.Size(), 1);
  const Crop crop = CropOf(picture, wall, 1);
  if (crop.Empty()) return reached;
  Paste(picture, ReachedFromBorderIn(crop.Size(), Cut(picture, wall, crop)), crop, reached);
  return reached;
}

// The same, worked out only within the radius of the set pixels' bounds.
std::vector<uint8_t> WithinRadius(const Picture& picture, const std::vector<uint8_t>& set,
                                  int radius) {
  std::vector<uint8_t> within(picture.Size(), 0);
  const Crop crop = CropOf(picture, set, radius);
  if (crop.Empty()) return within;
  Paste(picture, WithinRadiusIn(crop.Size(), Cut(picture, set, crop), radius), crop, within);
  return within;
}

// The pixels of a set region that touch an unset one or the picture's edge.
std::vector<uint32_t> OutlineOfRegion(const Picture& picture, const std::vector<uint8_t>& region) {
  std::vector<uint32_t> outline;
  for (long y = 0; y < picture.Height; ++y) {
    for (long x = 0; x < picture.Width; ++x) {
      const size_t at = picture.At(x, y);
      if (!region[at]) continue;
      const bool edge = x == 0 || y == 0 || x + 1 == picture.Width || y + 1 == picture.Height ||
                        !region[at - 1] || !region[at + 1] ||
                        !region[at - static_cast<size_t>(picture.Width)] ||
                        !region[at + static_cast<size_t>(picture.Width)];
      if (edge) outline.push_back(static_cast<uint32_t>(at));
    }
  }
  return outline;
}

// The rotation about one axis by an angle in degrees, times a stretch.
LooksView Turned(int axis, double degrees, const Vec3& stretch) {
  const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  LooksView r{};
  if (axis == 0) r = {1, 0, 0, 0, c, -s, 0, s, c};
  if (axis == 1) r = {c, 0, s, 0, 1, 0, -s, 0, c};
  if (axis == 2) r = {c, -s, 0, s, c, 0, 0, 0, 1};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) r[3 * row + column] *= stretch[column];
  }
  return r;
}

LooksView Times(const LooksView& a, const LooksView& b) {
  LooksView r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) r[3 * i + j] += a[3 * i + k] * b[3 * k + j];
    }
  }
  return r;
}

}  // namespace

std::vector<LooksView> DemoViews() {
  std::vector<LooksView> views;
  for (int step = 0; step < 12; ++step) views.push_back(Turned(0, 30.0 * step, {1.5, 1.7, 1.5}));
  for (int step = 0; step < 12; ++step) views.push_back(Turned(1, 30.0 * step, {1, 1.5, 1}));
  for (const double tilt : {45.0, -45.0}) {
    for (const double turn : {0.0, 120.0, 240.0}) {
      views.push_back(Times(Turned(0, tilt, {1, 1, 1}), Turned(1, turn, {1, 1.5, 1})));
    }
  }
  return views;
}

LooksReference::LooksReference(const Mesh& clean, std::span<const LooksView> views,
                               const LooksOptions& options)
    : views_(views.begin(), views.end()), options_(options) {
  assert(options.Width >= 8 && options.Height >= 8);
  if (!clean.Points.empty()) {
    Vec3 low = clean.Points[0], high = low;
    for (const Vec3& p : clean.Points) {
      for (int i = 0; i < 3; ++i) {
        low[i] = std::min(low[i], p[i]);
        high[i] = std::max(high[i], p[i]);
      }
    }
    for (int i = 0; i < 3; ++i) centre_[i] = (low[i] + high[i]) / 2;
    double largest = 0;
    for (const Vec3& p : clean.Points)
      largest = std::max(largest, DotOf(Minus(p, centre_), Minus(p, centre_)));
    if (largest > 0) scale_ = ViewRadius / std::sqrt(largest);
  }
  radius_ =
      static_cast<int>(std::lround(options.Tolerance * std::hypot(options.Width, options.Height)));

  // The offsets within the radius, nearest first, so that a search round a pixel ends soon.
  for (int dy = -radius_; dy <= radius_; ++dy) {
    for (int dx = -radius_; dx <= radius_; ++dx) {
      if (dx * dx + dy * dy <= radius_ * radius_) disc_.push_back({dx, dy});
    }
  }
  std::stable_sort(disc_.begin(), disc_.end(), [](const auto& a, const auto& b) {
    return a[0] * a[0] + a[1] * a[1] < b[0] * b[0] + b[1] * b[1];
  });

  const Picture picture{options.Width, options.Height};
  std::vector<uint32_t> triangles = TrianglesOf(clean);
  std::vector<Vec3> normals(triangles.size() / 3);
  for (size_t t = 0; t < normals.size(); ++t) {
    const Vec3& a = clean.Points[triangles[3 * t]];
    normals[t] = CrossOf(Minus(clean.Points[triangles[3 * t + 1]], a),
                         Minus(clean.Points[triangles[3 * t + 2]], a));
  }
  // Only the points the triangles use are mapped in each view: a simplified surface over a
  // model's points uses few of them. They are numbered in their own order, so that the
  // triangles and edges keep theirs.
  std::vector<uint32_t> used(triangles.begin(), triangles.end());
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  std::vector<Vec3> points(used.size());
  {
    std::vector<uint32_t> number(clean.Points.size());
    for (uint32_t i = 0; i < used.size(); ++i) {
      number[used[i]] = i;
      points[i] = clean.Points[used[i]];
    }
    for (uint32_t& corner : triangles) corner = number[corner];
  }
  const std::vector<MeshEdge> edges = EdgesOf(triangles, normals, options.CreaseAngle);

  // The views are pictured apart, each worker in its own scratch.
  struct Scratch {
    std::vector<Vec3> InView;
    std::vector<Screen> OnScreen;
    std::vector<uint8_t> Facing;
    std::vector<float> Depth;
    std::vector<uint8_t> Mask, Lines;
  };
  std::vector<Scratch> scratches(ParallelWorkers());
  pictures_.resize(views_.size());
  InParallel(views_.size(), [&](size_t v, size_t worker) {
    Scratch& scratch = scratches[worker];
    if (scratch.Depth.empty()) {
      scratch.InView.resize(points.size());
      scratch.OnScreen.resize(points.size());
      scratch.Facing.resize(normals.size());
      scratch.Depth.resize(picture.Size());
      scratch.Mask.resize(picture.Size());
      scratch.Lines.resize(picture.Size());
    }
    std::vector<Vec3>& inView = scratch.InView;
    std::vector<Screen>& screen = scratch.OnScreen;
    std::vector<uint8_t>& facing = scratch.Facing;
    std::vector<float>& depth = scratch.Depth;
    std::vector<uint8_t>& mask = scratch.Mask;
    std::vector<uint8_t>& lines = scratch.Lines;
    const Projector projector{options.Width, options.Height, views_[v], centre_, scale_};
    for (size_t i = 0; i < points.size(); ++i) {
      inView[i] = projector.ToView(points[i]);
      screen[i] = projector.Project(inView[i]);
    }
    std::fill(depth.begin(), depth.end(), 0.0f);
    std::fill(mask.begin(), mask.end(), 0);
    std::fill(lines.begin(), lines.end(), 0);

    // The surface, nearest first wins.
    for (size_t t = 0; t < normals.size(); ++t) {
      const uint32_t* c = &triangles[3 * t];
      const Vec3 n = CrossOf(Minus(inView[c[1]], inView[c[0]]), Minus(inView[c[2]], inView[c[0]]));
      facing[t] = DotOf(n, Minus({0, 0, ViewDistance}, inView[c[0]])) > 0;
      const Screen& a = screen[c[0]];
      const Screen& b = screen[c[1]];
      const Screen& d = screen[c[2]];
      const double area = (b.X - a.X) * (d.Y - a.Y) - (b.Y - a.Y) * (d.X - a.X);
      if (area == 0 || !(a.Depth > 0 && b.Depth > 0 && d.Depth > 0)) continue;
      const long left = std::max(0L, static_cast<long>(std::ceil(std::min({a.X, b.X, d.X}))));
      const long right = std::min<long>(options.Width - 1,
                                        static_cast<long>(std::floor(std::max({a.X, b.X, d.X}))));
      const long top = std::max(0L, static_cast<long>(std::ceil(std::min({a.Y, b.Y, d.Y}))));
      const long bottom = std::min<long>(options.Height - 1,
                                         static_cast<long>(std::floor(std::max({a.Y, b.Y, d.Y}))));
      for (long y = top; y <= bottom; ++y) {
        for (long x = left; x <= right; ++x) {
          const double px = static_cast<double>(x), py = static_cast<double>(y);
          const double wa = ((b.X - px) * (d.Y - py) - (b.Y - py) * (d.X - px)) / area;
          const double wb = ((d.X - px) * (a.Y - py) - (d.Y - py) * (a.X - px)) / area;
          const double wd = 1 - wa - wb;
          if (wa < 0 || wb < 0 || wd < 0) continue;
          const float f = static_cast<float>(wa * a.Depth + wb * b.Depth + wd * d.Depth);
          const size_t at = picture.At(x, y);
          mask[at] = 1;
          depth[at] = std::max(depth[at], f);
        }
      }
    }
    // A triangle too thin to cover a pixel's centre still shows as its corners.
    for (size_t t = 0; t < triangles.size(); ++t) {
      const Screen& s = screen[triangles[t]];
      const long x = std::lround(s.X), y = std::lround(s.Y);
      if (picture.Inside(x, y) && s.Depth > 0) {
        const size_t at = picture.At(x, y);
        mask[at] = 1;
        depth[at] = std::max(depth[at], s.Depth);
      }
    }

    // The creases, borders and contours where nothing nearer hides them.
    for (const MeshEdge& e : edges) {
      const bool contour = e.Count == 2 && facing[e.Left] != facing[e.Right];
      if (!e.Feature && !contour) continue;
      const Screen& a = screen[e.A];
      const Screen& b = screen[e.B];
      if (!(a.Depth > 0 && b.Depth > 0)) continue;
      const double steps = std::ceil(std::max(std::fabs(b.X - a.X), std::fabs(b.Y - a.Y)));
      for (double i = 0; i <= steps; ++i) {
        const double t = steps > 0 ? i / steps : 0;
        const long x = std::lround(a.X + t * (b.X - a.X)), y = std::lround(a.Y + t * (b.Y - a.Y));
        if (!picture.Inside(x, y)) continue;
        const size_t at = picture.At(x, y);
        const float f = static_cast<float>(a.Depth + t * (b.Depth - a.Depth));
        if (depth[at] == 0 || f >= depth[at] * (1 - DepthSlack)) lines[at] = 1;
      }
    }
    for (const uint32_t at : OutlineOfRegion(picture, mask)) lines[at] = 1;

    ViewPictures pictures;
    const std::vector<uint8_t> outside = ReachedFromBorder(picture, mask);
    pictures.Filled.resize(picture.Size());
    for (size_t i = 0; i < outside.size(); ++i) {
      pictures.Filled[i] = !outside[i];
      pictures.FilledCount += pictures.Filled[i];
    }
    pictures.Outline = OutlineOfRegion(picture, pictures.Filled);
    pictures.NearLines = WithinRadius(picture, lines, radius_);
    pictures_[v] = std::move(pictures);
  });
}

LooksFigures LooksReference::Measure(const Wireframe& wire) const {
  const Picture picture{options_.Width, options_.Height};
  std::vector<uint8_t> drawing(picture.Size());
  std::vector<std::array<long, 2>> points(wire.Vertices.size());
  double iouSum = 0;
  size_t drawn = 0, drawnNear = 0, outline = 0, outlineNear = 0;
  for (size_t v = 0; v < views_.size(); ++v) {
    const ViewPictures& model = pictures_[v];
    const Projector projector{options_.Width, options_.Height, views_[v], centre_, scale_};
    for (size_t i = 0; i < wire.Vertices.size(); ++i) {
      const Screen s = projector.Project(projector.ToView(wire.Vertices[i]));
      points[i] = {std::lround(s.X), std::lround(s.Y)};
    }
    // Each edge as the demo's lines step: one pixel a column or a row, whichever is longer.
    // Only the part of the picture round the drawing is worked: beyond it nothing is filled.
    Crop crop{picture.Width, picture.Height, -1, -1};
    for (const auto& [from, to] : wire.Edges) {
      const long x0 = points[from][0], y0 = points[from][1];
      const long dx = points[to][0] - x0, dy = points[to][1] - y0;
      const long steps = std::max(std::labs(dx), std::labs(dy));
      // Step i is at x0 + (2 dx i + steps) / (2 steps) rounded toward zero (-steps for a dx
      // below 0), worked out as a running quotient and remainder of the magnitude: the
      // numerator keeps its sign all along, and grows by at most the divisor a step.
      const long divisor = 2 * steps, stepX = dx >= 0 ? 1 : -1, stepY = dy >= 0 ? 1 : -1;
      long x = x0, y = y0, restX = steps, restY = steps;
      for (long i = 0; i <= steps; ++i) {
        if (i > 0) {
          restX += 2 * std::labs(dx);
          restY += 2 * std::labs(dy);
          if (restX >= divisor) {
            restX -= divisor;
            x += stepX;
          }
          if (restY >= divisor) {
            restY -= divisor;
            y += stepY;
          }
        }
        if (!picture.Inside(x, y)) continue;
        drawing[picture.At(x, y)] = 1;
        crop.Left = std::min(crop.Left, x);
        crop.Right = std::max(crop.Right, x);
        crop.Top = std::min(crop.Top, y);
        crop.Bottom = std::max(crop.Bottom, y);
      }
    }
    size_t both = 0, either = model.FilledCount;
    if (!crop.Empty()) {
      crop.Left = std::max(0L, crop.Left - 1);
      crop.Top = std::max(0L, crop.Top - 1);
      crop.Right = std::min<long>(picture.Width - 1, crop.Right + 1);
      crop.Bottom = std::min<long>(picture.Height - 1, crop.Bottom + 1);
      const Picture part = crop.Size();
      const std::vector<uint8_t> outside = ReachedFromBorderIn(part, Cut(picture, drawing, crop));
      // Every picture holds 0 or 1 a pixel, so the counts are sums of their products, which
      // run without a branch.
      for (long y = crop.Top; y <= crop.Bottom; ++y) {
        const size_t row = picture.At(crop.Left, y);
        const uint8_t* out = &outside[part.At(0, y - crop.Top)];
        const uint8_t* filledModel = &model.Filled[row];
        const uint8_t* draw = &drawing[row];
        const uint8_t* near = &model.NearLines[row];
        uint32_t rowBoth = 0, rowEither = 0, rowDrawn = 0, rowNear = 0;
        for (long x = 0; x <= crop.Right - crop.Left; ++x) {
          const uint32_t filled = 1u ^ out[x];
          rowBoth += filled & filledModel[x];
          rowEither += filled & (1u ^ filledModel[x]);
          rowDrawn += draw[x];
          rowNear += draw[x] & near[x];
        }
        both += rowBoth;
        either += rowEither;
        drawn += rowDrawn;
        drawnNear += rowNear;
      }
    }
    iouSum += either > 0 ? static_cast<double>(both) / static_cast<double>(either) : 1;
    // The outline is a thin line of pixels: looking round each of them for a drawn one costs
    // less than the drawing's distances everywhere.
    outline += model.Outline.size();
    for (const uint32_t at : model.Outline) {
      const long x = static_cast<long>(at % static_cast<uint32_t>(picture.Width));
      const long y = static_cast<long>(at / static_cast<uint32_t>(picture.Width));
      if (x < crop.Left - radius_ || x > crop.Right + radius_ || y < crop.Top - radius_ ||
          y > crop.Bottom + radius_) {
        continue;
      }
      for (const auto& [dx, dy] : disc_) {
        if (picture.Inside(x + dx, y + dy) && drawing[picture.At(x + dx, y + dy)]) {
          ++outlineNear;
          break;
        }
      }
    }
    for (long y = crop.Top; y <= crop.Bottom; ++y) {
      std::fill_n(&drawing[picture.At(crop.Left, y)], crop.Right - crop.Left + 1, 0);
    }
  }
  LooksFigures figures;
  figures.IoU = views_.empty() ? 0 : iouSum / static_cast<double>(views_.size());
  figures.Precision = drawn > 0 ? static_cast<double>(drawnNear) / static_cast<double>(drawn) : 0;
  figures.Recall =
      outline > 0 ? static_cast<double>(outlineNear) / static_cast<double>(outline) : 0;
  const double sum = figures.Precision + figures.Recall;
  figures.F = sum > 0 ? 2 * figures.Precision * figures.Recall / sum : 0;
  return figures;
}

LooksFigures MeasureLooks(const Mesh& clean, const Wireframe& wire) {
  const std::vector<LooksView> views = DemoViews();
  return LooksReference(clean, views).Measure(wire);
}
