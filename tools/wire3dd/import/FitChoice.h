// The fit's last phase: of the wireframes its trials made, the one that looks most like the
// model in the demo's views (Looks.h), as a person choosing between drawings would.
#pragma once

#include <cstddef>
#include <vector>

#include "FitFeatures.h"
#include "Mesh.h"

// The wireframe of edges between the points, holding only the points they join.
Wireframe WireframeOf(const std::vector<Vec3>& points, const PointEdges& edges);

// The number of the wireframe (edges between the surface's points) whose pictures are most
// like the surface's: scored twice its IoU and once its F, plus its bonus, in small pictures,
// and the few best again in finer ones, where thin parts show as they are; the first of
// equals, so that the order of the wireframes decides ties. The surface must have faces and
// some wireframe an edge; each wireframe has a bonus.
size_t MostAlike(const Mesh& surface, const std::vector<PointEdges>& wireframes,
                 const std::vector<double>& bonus);

// For a model without faces, which has no silhouette to compare with: the number of the
// wireframe nearest to its points, the first of equals.
size_t NearestToPoints(const std::vector<Vec3>& points, const std::vector<PointEdges>& wireframes);
