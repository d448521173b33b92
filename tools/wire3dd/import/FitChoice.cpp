// Choosing the wireframe that looks most like the model.
#include "FitChoice.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "Deviation.h"
#include "Looks.h"
#include "Parallel.h"

namespace {

// The pictures in which the wireframes are compared: a quarter of the screen, and half of it
// for the few best of them.
constexpr int LooksWidth = 160, LooksHeight = 120;
constexpr size_t Finalists = 4;
// What each new edge of an addition must add to the looks for it to be taken, and what a
// dangling edge (one end on no other edge) may cost and still be dropped, out of 4 (three
// times the IoU and once the F): a loose end stays where it draws a thin part, a leg or a
// blade, whose line adds much. An edge whose loss is below NoLoss costs nothing: a few
// pixels, so that a jitter of the model far below a pixel decides no drop.
constexpr double AddedLooks = 0.002, DanglingLoss = 0.04, NoLoss = 0.0005;
// The rounds of dropping and adding, and the best-ranked additions tried in each.
constexpr int TradeRounds = 6;
constexpr size_t TriedAdditions = 16;
// Every this many of the views make the quick pictures in which the pool is ranked.
constexpr size_t QuickViewStep = 3;
// The most triangles of the pool's edges that are tried as one addition.
constexpr size_t MostTriangles = 1500;
// What a symmetric wireframe may cost of the looks of one that is not, out of 4.
constexpr double SymmetryLoss = 0.02;
// The trade weighs the IoU more than the choice does: the lines of the trials are near the
// model's already, and what is missing is the shapes they enclose.
constexpr double IouWeight = 3;

uint64_t EdgeKey(const std::array<uint32_t, 2>& e) {
  return (uint64_t{std::min(e[0], e[1])} << 32) | std::max(e[0], e[1]);
}

// The model's pictures in the views at a size, which wireframes are measured against.
LooksReference ReferenceAt(const Mesh& surface, const std::vector<LooksView>& views, int width,
                           int height) {
  LooksOptions options;
  options.Width = width;
  options.Height = height;
  return LooksReference(surface, views, options);
}

}  // namespace

Wireframe WireframeOf(const std::vector<Vec3>& points, const PointEdges& edges) {
  Wireframe wire;
  std::unordered_map<uint32_t, uint32_t> number;
  for (const auto& [a, b] : edges) {
    std::array<uint32_t, 2> edge{};
    for (size_t end = 0; end < 2; ++end) {
      const uint32_t point = end == 0 ? a : b;
      assert(point < points.size());
      const auto [at, added] =
          number.try_emplace(point, static_cast<uint32_t>(wire.Vertices.size()));
      if (added) wire.Vertices.push_back(points[point]);
      edge[end] = at->second;
    }
    wire.Edges.push_back(edge);
  }
  return wire;
}

size_t MostAlike(const Mesh& surface, const std::vector<PointEdges>& wireframes,
                 const std::vector<double>& bonus) {
  assert(surface.FaceCount() > 0);
  assert(bonus.size() == wireframes.size());
  assert(std::any_of(wireframes.begin(), wireframes.end(),
                     [](const PointEdges& edges) { return !edges.empty(); }));
  const std::vector<LooksView> views = DemoViews();
  // Scores are ranked sorted by their negation, then by number; their steps are coarse
  // enough that rounding never orders two equals.
  const auto ranked = [&](const LooksReference& looks, const std::vector<size_t>& which) {
    std::vector<double> scores(which.size());
    InParallel(which.size(), [&](size_t k, size_t) {
      const size_t i = which[k];
      if (wireframes[i].empty()) return;
      const LooksFigures figures = looks.Measure(WireframeOf(surface.Points, wireframes[i]));
      scores[k] = -std::round((2 * figures.IoU + figures.F + bonus[i]) * 1e6);
    });
    std::vector<std::pair<double, size_t>> scored;
    for (size_t k = 0; k < which.size(); ++k) {
      if (!wireframes[which[k]].empty()) scored.emplace_back(scores[k], which[k]);
    }
    std::sort(scored.begin(), scored.end());
    return scored;
  };
  std::vector<size_t> all(wireframes.size());
  std::iota(all.begin(), all.end(), 0);
  const std::vector<std::pair<double, size_t>> first =
      ranked(ReferenceAt(surface, views, LooksWidth, LooksHeight), all);
  std::vector<size_t> finalists;
  for (size_t k = 0; k < first.size() && k < Finalists; ++k) finalists.push_back(first[k].second);
  return ranked(ReferenceAt(surface, views, 2 * LooksWidth, 2 * LooksHeight), finalists)
      .front()
      .second;
}

PointEdges TradedForLooks(const Mesh& surface, const PointEdges& start, const PointEdges& pool,
                          const PointEdges& lines, const std::vector<PointMirror>& mirrors,
                          size_t maxVertices, size_t maxEdges) {
  assert(surface.FaceCount() > 0);
  assert(std::all_of(mirrors.begin(), mirrors.end(), [&](const PointMirror& mirror) {
    return mirror.size() == surface.Points.size();
  }));
  // The edges with all their mirror images, and the same of points: what is added or dropped
  // together, so that a symmetric wireframe stays so.
  const auto orbit = [&](PointEdges edges) {
    std::unordered_set<uint64_t> seen;
    for (const auto& e : edges) seen.insert(EdgeKey(e));
    for (size_t i = 0; i < edges.size(); ++i) {
      for (const PointMirror& mirror : mirrors) {
        const std::array<uint32_t, 2> image{mirror[edges[i][0]], mirror[edges[i][1]]};
        if (image[0] == NoMirror || image[1] == NoMirror || image[0] == image[1]) continue;
        if (seen.insert(EdgeKey(image)).second) edges.push_back(image);
      }
    }
    return edges;
  };
  const auto pointOrbit = [&](uint32_t p) {
    std::vector<uint32_t> points{p};
    for (size_t i = 0; i < points.size(); ++i) {
      for (const PointMirror& mirror : mirrors) {
        const uint32_t image = mirror[points[i]];
        if (image != NoMirror && std::find(points.begin(), points.end(), image) == points.end()) {
          points.push_back(image);
        }
      }
    }
    return points;
  };
  const auto minus = [](const PointEdges& edges, const PointEdges& gone) {
    std::unordered_set<uint64_t> out;
    for (const auto& e : gone) out.insert(EdgeKey(e));
    PointEdges left;
    for (const auto& e : edges) {
      if (!out.count(EdgeKey(e))) left.push_back(e);
    }
    return left;
  };
  std::unordered_set<uint64_t> kept;
  for (const auto& e : lines) kept.insert(EdgeKey(e));
  if (start.empty()) return start;
  const std::vector<LooksView> views = DemoViews();
  const auto scoreIn = [&](const LooksReference& looks, const PointEdges& edges) {
    if (edges.empty()) return 0.0;
    const LooksFigures figures = looks.Measure(WireframeOf(surface.Points, edges));
    return IouWeight * figures.IoU + figures.F;
  };
  const LooksReference looks = ReferenceAt(surface, views, LooksWidth, LooksHeight);
  const auto score = [&](const PointEdges& edges) { return scoreIn(looks, edges); };
  // The pool is ranked, and drops are first tried, in a third of the views.
  std::vector<LooksView> some;
  for (size_t v = 0; v < views.size(); v += QuickViewStep) some.push_back(views[v]);
  LooksOptions quickOptions;
  quickOptions.Width = LooksWidth;
  quickOptions.Height = LooksHeight;
  const LooksReference quick(surface, some, quickOptions);
  const auto quickScore = [&](const PointEdges& edges) { return scoreIn(quick, edges); };

  // What may be added: each edge of the pool, and each triangle of them, which closes a loop
  // that fills where one edge alone draws a line.
  std::vector<PointEdges> units;
  for (const auto& e : pool) units.push_back({e});
  {
    std::unordered_map<uint32_t, std::vector<uint32_t>> around;
    std::unordered_set<uint64_t> pooled;
    for (const auto& e : pool) {
      around[e[0]].push_back(e[1]);
      around[e[1]].push_back(e[0]);
      pooled.insert(EdgeKey(e));
    }
    for (const auto& e : pool) {
      for (const uint32_t c : around[e[0]]) {
        if (units.size() >= pool.size() + MostTriangles) break;
        if (c != e[1] && c > e[0] && c > e[1] && pooled.count(EdgeKey({e[1], c}))) {
          units.push_back({e, {e[1], c}, {c, e[0]}});
        }
      }
    }
  }

  // The start made symmetric: each edge with its images, while the limits hold.
  PointEdges current;
  if (mirrors.empty()) {
    current = start;
  } else {
    std::unordered_set<uint64_t> inStart;
    std::unordered_set<uint32_t> points;
    for (const auto& e : start) {
      PointEdges images;
      std::unordered_set<uint32_t> more = points;
      for (const auto& image : orbit({e})) {
        if (inStart.count(EdgeKey(image))) continue;
        images.push_back(image);
        more.insert({image[0], image[1]});
      }
      if (more.size() > maxVertices || current.size() + images.size() > maxEdges) continue;
      for (const auto& image : images) {
        inStart.insert(EdgeKey(image));
        current.push_back(image);
      }
      points = std::move(more);
    }
  }
  const PointEdges symmetricStart = current;
  double now = score(current), quickNow = quickScore(current);
  // Dropping (only dangling edges, or all), the last edges first; whether any went. The next
  // few edges are tried at once against the same wireframe, and the first of them that may go
  // goes: the trials after it, made against what is no longer the wireframe, are made again.
  struct DropTrial {
    bool Goes = false;
    PointEdges Without;
    double Quick = 0, Full = 0;
  };
  const size_t dropBatch = ParallelWorkers();
  const auto drop = [&](bool danglingOnly) {
    bool dropped = false;
    size_t left = current.size();  // the edges below this are still to be tried
    while (left > 0 && current.size() > 1) {
      std::unordered_map<uint32_t, int> degree;
      for (const auto& [a, b] : current) {
        ++degree[a];
        ++degree[b];
      }
      const size_t batch = std::min(left, dropBatch);
      std::vector<DropTrial> trials(batch);
      InParallel(batch, [&](size_t k, size_t) {
        const size_t i = left - 1 - k;
        if (i >= current.size()) return;
        const bool dangling = degree.at(current[i][0]) == 1 || degree.at(current[i][1]) == 1;
        if (danglingOnly && !dangling) return;
        const PointEdges gone = orbit({current[i]});
        if (std::any_of(gone.begin(), gone.end(),
                        [&](const auto& e) { return kept.count(EdgeKey(e)) > 0; })) {
          return;
        }
        PointEdges without = minus(current, gone);
        if (without.empty()) return;
        const double slack = dangling ? DanglingLoss : NoLoss;
        const double quickAfter = quickScore(without);
        if (quickAfter < quickNow - slack) return;
        const double after = score(without);
        if (after >= now - slack) trials[k] = {true, std::move(without), quickAfter, after};
      });
      const auto goes =
          std::find_if(trials.begin(), trials.end(), [](const DropTrial& t) { return t.Goes; });
      if (goes == trials.end()) {
        left -= batch;
        continue;
      }
      left -= static_cast<size_t>(goes - trials.begin()) + 1;
      current = std::move(goes->Without);
      now = goes->Full;
      quickNow = goes->Quick;
      dropped = true;
    }
    return dropped;
  };
  // A unit that took from the looks in one round is not ranked again: what the rounds change
  // is mostly where the last ones added.
  std::vector<bool> hopeful(units.size(), true);
  for (int round = 0; round < TradeRounds; ++round) {
    bool changed = drop(false);
    // Adding: the pool's edges ranked by what each adds, less what the room it needs costs,
    // the best tried in turn. Room is made by dropping the vertices (with their edges), or
    // the edge, whose loss costs least.
    std::unordered_set<uint64_t> inWire;
    std::unordered_set<uint32_t> used;
    const auto note = [&] {
      inWire.clear();
      used.clear();
      for (const auto& e : current) {
        inWire.insert(EdgeKey(e));
        used.insert({e[0], e[1]});
      }
    };
    note();
    std::vector<std::pair<double, uint32_t>> vertexLoss;  // cheapest first
    std::vector<std::pair<double, uint64_t>> edgeLoss;
    if (used.size() + 2 > maxVertices || current.size() >= maxEdges) {
      std::vector<uint32_t> points(used.begin(), used.end());
      std::sort(points.begin(), points.end());
      // Each loss is worked out apart and taken in the points' order; NaN where there is none.
      constexpr double NoneLost = std::numeric_limits<double>::quiet_NaN();
      std::vector<double> losses(points.size(), NoneLost);
      InParallel(points.size(), [&](size_t k, size_t) {
        PointEdges without;
        bool keep = false;
        const std::vector<uint32_t> images = pointOrbit(points[k]);
        for (const auto& e : current) {
          if (std::find(images.begin(), images.end(), e[0]) == images.end() &&
              std::find(images.begin(), images.end(), e[1]) == images.end()) {
            without.push_back(e);
          } else {
            keep = keep || kept.count(EdgeKey(e));
          }
        }
        if (!keep && !without.empty()) {
          losses[k] = std::round((quickNow - quickScore(without)) * 1e4) / 1e4;
        }
      });
      for (size_t k = 0; k < points.size(); ++k) {
        if (!std::isnan(losses[k])) vertexLoss.emplace_back(losses[k], points[k]);
      }
      std::stable_sort(vertexLoss.begin(), vertexLoss.end());
      losses.assign(current.size(), NoneLost);
      InParallel(current.size(), [&](size_t i, size_t) {
        if (kept.count(EdgeKey(current[i])) || current.size() < 2) return;
        const PointEdges without = minus(current, orbit({current[i]}));
        if (without.empty()) return;
        losses[i] = std::round((quickNow - quickScore(without)) * 1e4) / 1e4;
      });
      for (size_t i = 0; i < current.size(); ++i) {
        if (!std::isnan(losses[i])) edgeLoss.emplace_back(losses[i], EdgeKey(current[i]));
      }
      std::stable_sort(edgeLoss.begin(), edgeLoss.end());
    }
    // The wireframe with a unit's edges and the room they need; empty where no room can be
    // made.
    const auto withRoom = [&](const PointEdges& someUnit, bool& makesRoom) {
      const PointEdges unit = orbit(someUnit);
      makesRoom = false;
      PointEdges with = current;
      std::unordered_set<uint32_t> ends, fresh;
      for (const auto& e : unit) {
        if (!inWire.count(EdgeKey(e))) with.push_back(e);
        for (const uint32_t end : e) {
          ends.insert(end);
          if (!used.count(end)) fresh.insert(end);
        }
      }
      size_t vertices = used.size() + fresh.size();
      std::unordered_set<uint32_t> gone;
      for (const auto& [loss, p] : vertexLoss) {
        if (vertices <= maxVertices) break;
        if (ends.count(p) || !used.count(p) || gone.count(p)) continue;
        for (const uint32_t image : pointOrbit(p)) {
          if (used.count(image) && !ends.count(image) && gone.insert(image).second) --vertices;
        }
      }
      if (vertices > maxVertices) return PointEdges{};
      if (!gone.empty()) {
        makesRoom = true;
        std::erase_if(with, [&](const auto& w) { return gone.count(w[0]) || gone.count(w[1]); });
      }
      for (const auto& dropped : edgeLoss) {
        if (with.size() <= maxEdges) break;
        const uint64_t key = dropped.second;
        const auto at = std::find_if(with.begin(), with.end(), [&](const auto& w) {
          return EdgeKey(w) == key && !ends.count(w[0]) && !ends.count(w[1]);
        });
        if (at == with.end()) continue;
        with = minus(with, orbit({*at}));
        makesRoom = true;
      }
      if (with.size() > maxEdges) return PointEdges{};
      return with;
    };
    // Each edge of the wireframe that it did not have must add to the looks.
    const auto AddedEdges = [&](const PointEdges& with) {
      double added = 0;
      for (const auto& e : with) added += !inWire.count(EdgeKey(e));
      return std::max(1.0, added);
    };
    // Each unit is tried apart; what it gains is taken in the units' order.
    enum class Tried : uint8_t { Not, Gains, Hopeless };
    std::vector<Tried> tried(units.size(), Tried::Not);
    std::vector<double> gains(units.size());
    InParallel(units.size(), [&](size_t u, size_t) {
      if (!hopeful[u] || std::all_of(units[u].begin(), units[u].end(),
                                     [&](const auto& e) { return inWire.count(EdgeKey(e)) > 0; })) {
        return;
      }
      bool makesRoom = false;
      const PointEdges with = withRoom(units[u], makesRoom);
      if (with.empty()) return;
      const double gain = quickScore(with) - quickNow;
      if (gain > AddedLooks * AddedEdges(with)) {
        tried[u] = Tried::Gains;
        gains[u] = gain;
      } else if (gain <= 0) {
        tried[u] = Tried::Hopeless;
      }
    });
    std::vector<std::pair<double, size_t>> ranked;
    for (size_t u = 0; u < units.size(); ++u) {
      if (tried[u] == Tried::Gains) ranked.emplace_back(-std::round(gains[u] * 1e3), u);
      if (tried[u] == Tried::Hopeless) hopeful[u] = false;
    }
    std::sort(ranked.begin(), ranked.end());
    bool roomMade = false;
    for (size_t k = 0; k < ranked.size() && k < TriedAdditions; ++k) {
      bool makesRoom = false;
      PointEdges with = withRoom(units[ranked[k].second], makesRoom);
      // What room costs was found before the last change: it is made once a round.
      if (with.empty() || with.size() == current.size() || (makesRoom && roomMade)) continue;
      const double after = score(with);
      if (after > now + AddedLooks * AddedEdges(with)) {
        current = std::move(with);
        now = after;
        quickNow = quickScore(current);
        roomMade = roomMade || makesRoom;
        note();
        changed = true;
      }
    }
    if (!changed) break;
  }
  // The last additions may leave loose ends that add little.
  while (drop(true)) {}
  // Small pictures close gaps that the demo's screen shows: the trade is kept only if it
  // looks at least as alike at the screen's size.
  const LooksReference screen(surface, views);
  const double asStarted = scoreIn(screen, start), traded = scoreIn(screen, current);
  if (traded >= asStarted) return current;
  if (mirrors.empty()) return start;
  // A symmetric wireframe is kept where it costs little.
  const double symmetric = scoreIn(screen, symmetricStart);
  if (traded >= symmetric && traded >= asStarted - SymmetryLoss) return current;
  return symmetric >= asStarted - SymmetryLoss ? symmetricStart : start;
}

size_t NearestToPoints(const std::vector<Vec3>& points, const std::vector<PointEdges>& wireframes) {
  assert(!wireframes.empty());
  size_t best = 0;
  double nearest = 2;
  for (size_t i = 0; i < wireframes.size(); ++i) {
    if (wireframes[i].empty()) continue;
    const double mean = MeasureDeviation(points, WireframeOf(points, wireframes[i])).Mean;
    if (mean < nearest) {
      nearest = mean;
      best = i;
    }
  }
  return best;
}
