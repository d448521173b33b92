// The fit's first phase: the lines a person draws of a model, as a graph of edges between
// its points, and wireframes made of them within the limits: its creases and borders, so that
// a part made of flat and folded faces is drawn by their outlines, never by a chord across a
// face, and a round hole is a small polygon; and the contour generators that outline a smooth
// shape as it turns.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "Mesh.h"

// Edges between the model's points, by their indices.
using PointEdges = std::vector<std::array<uint32_t, 2>>;

// The edges between faces at more than creaseAngle degrees, the borders (edges of one face)
// and the line segments of a cleaned mesh, each once.
PointEdges FeatureLines(const Mesh& clean, double creaseAngle);

// The contour generator of a surface seen along `direction` from far: the edges between a
// face turned towards the viewer and one turned away, and the borders. Seen so, they outline
// the surface's silhouette.
PointEdges ContourEdges(const Mesh& surface, const Vec3& direction);

// The graph of the edges reduced vertex by vertex, the cheapest first, until it keeps at most
// a share of maxVertices vertices and maxEdges edges, for each share in turn (falling): a
// vertex between two edges goes when the line between its neighbours passes nearest to it
// (a polygon of many sides keeps its widest corners), a corner of three or more joins its
// straightest two edges and drops the others (so a box keeps its corners longest), and the
// end of one edge goes with the edge, the shortest first. Ties go by the point's index. One
// wireframe for each share that leaves any edge.
std::vector<PointEdges> DecimatedWireframes(const Mesh& clean, const PointEdges& edges,
                                            size_t maxVertices, size_t maxEdges,
                                            std::span<const double> shares);

// The flat regions of a cleaned mesh: faces joined across edges where their planes differ by
// at most flatAngle degrees, as the outlines leave them undrawn.
class FlatRegions {
 public:
  FlatRegions(const Mesh& clean, double flatAngle);
  // Whether the segment between the two points runs inside one flat region rather than along
  // its outline: a chord a person would not draw.
  bool Chord(uint32_t a, uint32_t b) const;

 private:
  std::vector<std::vector<uint32_t>> regionsOf_;  // per point, the regions it lies on, sorted
  std::vector<uint64_t> outline_;                 // the outline's edges, as sorted pair keys
};

// The edges less the chords of flat regions.
PointEdges WithoutFlatChords(const FlatRegions& regions, const PointEdges& edges);
