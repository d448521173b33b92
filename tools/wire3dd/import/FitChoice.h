// The fit's last phase: of the wireframes its trials made, the one that looks most like the
// model in the demo's views (Looks.h), as a person choosing between drawings would, and then
// bettered edge by edge by the same measure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FitFeatures.h"
#include "Mesh.h"

// For each point of a model, its image in one of the model's mirror planes.
using PointMirror = std::vector<uint32_t>;
constexpr uint32_t NoMirror = UINT32_MAX;

// The wireframe of edges between the points, holding only the points they join.
Wireframe WireframeOf(const std::vector<Vec3>& points, const PointEdges& edges);

// The number of the wireframe (edges between the surface's points) whose pictures are most
// like the surface's: scored twice its IoU and once its F, plus its bonus, in small pictures,
// and the few best again in finer ones, where thin parts show as they are; the first of
// equals, so that the order of the wireframes decides ties. The surface must have faces and
// some wireframe an edge; each wireframe has a bonus.
size_t MostAlike(const Mesh& surface, const std::vector<PointEdges>& wireframes,
                 const std::vector<double>& bonus);

// The wireframe `start` bettered edge by edge by what each change adds to the looks (three
// times the IoU and once the F, in small pictures over the demo's views: the trials' lines lie
// near the model's already, and what they miss is the shapes they enclose). An edge whose
// loss costs nothing is dropped, and one whose end is a vertex of no other edge unless it adds
// clearly; then the edges of the pool, and the triangles they make (a loop fills where a line
// does not), that add most are taken one at a time while each still adds, making room within
// the limits by dropping the vertices or the edge that cost least; the two are repeated while
// anything changes. So the budget goes where the pictures show it, and the wireframe stops
// growing when edges no longer add. The result is kept only if it looks at least as alike at
// the screen's size. Ties go by the pool's order. Edges of `lines`, the model's own lines as
// a person draws them (a hole's rim, which the silhouette does not show), are never dropped.
// Where the model is its own mirror image (`mirrors`, each the image of every point, NoMirror
// where it has none), every edge goes and comes with its images, from a start made so, and
// the wireframe is as symmetric as the model unless that costs its looks more than a little.
// The surface must have faces.
PointEdges TradedForLooks(const Mesh& surface, const PointEdges& start, const PointEdges& pool,
                          const PointEdges& lines, const std::vector<PointMirror>& mirrors,
                          size_t maxVertices, size_t maxEdges);

// For a model without faces, which has no silhouette to compare with: the number of the
// wireframe nearest to its points, the first of equals.
size_t NearestToPoints(const std::vector<Vec3>& points, const std::vector<PointEdges>& wireframes);
