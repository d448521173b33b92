// Fitting a model that is too large for an object file: its surface simplified, then the
// edges that show its shape best chosen within the file's limits.
#pragma once

#include <cstddef>
#include <string>

#include "Deviation.h"
#include "Mesh.h"
#include "Outline.h"

struct FitOptions {
  size_t MaxVertices = 40;
  size_t MaxEdges = 70;
  double FlatAngle = DefaultFlatAngle;
};

struct FitReport {
  size_t Parts = 0;       // pieces of the model that share no point
  size_t PartsKept = 0;   // of them, those with at least one edge in the wireframe
  ::Deviation Deviation;  // of the model's points from the fitted wireframe
};

// A wireframe of at most MaxVertices vertices and MaxEdges edges for a cleaned mesh (see
// CleanMesh), every vertex one of the mesh's own points.
//
// Several wireframes are made and the one that looks most like the model in the demo's views
// is kept (Looks.h, in small pictures), then bettered edge by edge with the edges of all of
// them: those that add nothing to its looks dropped, those that add most (and the loops they
// close) taken while they add (TradedForLooks in FitChoice.h), so that the budget goes where
// the pictures show it; where the model is its own mirror image across X, Y or Z, edges come
// and go with their images, so that a symmetric model gives a symmetric wireframe. Last, the
// model's own edges between the wireframe's vertices are added while the limits allow (the
// side lines of a round hole between its rims). The fit works on a copy of the points
// rounded to 1/4096 of the box's diagonal, so that a model moved or jittered far below a
// pixel fits alike. Two kinds are made. The feature lines' (FitFeatures.h):
// the creases and borders chained and simplified, so that a part made of flat faces is drawn
// by their outlines. The surface's: the faces simplified by quadric error collapses
// (meshoptimizer; its sloppy clustering where the collapses stop short), to several vertex
// counts around the limit, as a whole and, for a model of several parts, part by part with at
// least 8 vertices for each (and once with 16, for models of many small parts); from each
// simplified surface the edges are chosen one by one: first a loop of three edges for every
// part (the largest parts first, as many as the limits hold), then always the edge that
// brings the model's points nearest to the wireframe, weighted towards creases and
// silhouette edges. Edges between faces of one plane are never chosen. Line segments are
// clustered on a grid and compete with the surface's edges.
//
// A model of many small parts uses fewer edges than MaxEdges where its vertices run out
// first: each part is drawn by a few vertices, and a few vertices have few edges between
// them, a chain or a triangle; a spider's legs take a vertex an edge.
//
// False, with the reason, when nothing of the mesh can be drawn within the limits.
bool FitWireframe(const Mesh& clean, const FitOptions& options, Wireframe& fitted,
                  FitReport& report, std::string& error);
